// A conversion stream between a compressed WAV format and 16-bit PCM, as the system's Audio
// Compression Manager offers it. The buffering, error recovery and seeking around it are portable
// (CodecWavSource, CodecWavSink) and tested with a fake codec; the ACM implementation lives in
// formats/win32/.
#pragma once
#include <cstdint>
#include <memory>

#include "formats/WavFormat.h"

namespace tv {

class IWavCodec {
 public:
  enum Flags : int { kBlockAlign = 1, kStart = 2, kEnd = 4 };
  virtual ~IWavCodec() = default;
  // Input bytes needed to fill `destBytes` of output (0 when the codec cannot tell).
  virtual uint32_t sourceBytesFor(uint32_t destBytes) = 0;
  // Output bytes that `sourceBytes` of input can produce at most.
  virtual uint32_t destBytesFor(uint32_t sourceBytes) = 0;
  // Converts; false on a conversion error. *used input bytes were taken, *produced output bytes made.
  virtual bool convert(const uint8_t* src, uint32_t srcLen, uint8_t* dst, uint32_t dstLen, int flags, uint32_t* used,
                       uint32_t* produced) = 0;
};

// The system's decoder from `format` to 16-bit PCM of the same rate and channels, or null.
std::unique_ptr<IWavCodec> openWavDecoder(const WavFormat& format);
// The system's encoder from 16-bit PCM (rate and channels of `format`) to `format`, or null.
std::unique_ptr<IWavCodec> openWavEncoder(const WavFormat& format);

}  // namespace tv
