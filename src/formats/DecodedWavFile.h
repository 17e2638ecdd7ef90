// The WAV file a system decoder fills (the DirectShow graph, the DSS, VoiceIt and RealAudio
// libraries): a header in the layout of the program's codec WAV files ("RIFF", "WAVE", "fmt "
// with the whole format record and no pad byte, "data"; 46 bytes for PCM), the audio appended as
// the decoder delivers it, and both sizes rewritten at the end from the bytes appended. Sizes
// that do not fit 32 bits are written as 0xFFFFFFFF, which the WAV reader takes as "to the end of
// the file".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/File.h"
#include "formats/WavFormat.h"

namespace tv {

constexpr uint32_t kWavSizeUnknown = 0xFFFFFFFF;

// RIFF and data sizes for `dataBytes` of audio after a record with `cbSize` extra bytes.
struct WavSizes {
  uint32_t riff;
  uint32_t data;
};
WavSizes finalWavSizes(uint16_t cbSize, int64_t dataBytes);

class DecodedWavFile {
 public:
  // Creates (or empties) the file; no header yet.
  bool create(const std::string& path);
  // Writes the header at the start of the file, keeping what was appended after it. The record's
  // extra bytes are bounded by the format buffer.
  bool writeHeader(const WavFormat& format, uint32_t riffSize, uint32_t dataSize);
  bool hasHeader() const { return headerBytes_ != 0; }
  // Appends audio after the header; false (and failed()) when the file would not take it.
  bool append(const void* data, size_t bytes);
  int64_t dataBytes() const { return dataBytes_; }
  // Rewrites the header with the final sizes and closes the file; false when any write failed
  // or no header was ever written.
  bool finish();
  bool failed() const { return failed_; }
  bool isOpen() const { return file_.isOpen(); }

 private:
  File file_;
  WavFormat format_;
  size_t headerBytes_ = 0;
  int64_t dataBytes_ = 0;
  bool failed_ = false;
};

}  // namespace tv
