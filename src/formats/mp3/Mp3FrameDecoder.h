// Decodes layer III frames one after the other into PCM, keeping what spans frames: the bit
// reservoir (main data may begin in earlier frames), the scale factors granule 1 may reuse, the
// IMDCT overlap and the synthesis filter state.
#pragma once
#include <cstdint>
#include <vector>

#include "formats/mp3/Mp3Header.h"
#include "formats/mp3/Mp3Hybrid.h"
#include "formats/mp3/Mp3SideInfo.h"
#include "formats/mp3/Mp3Synthesis.h"

namespace tv::mp3 {

class FrameDecoder {
 public:
  static constexpr int kChannelStride = 1152;

  // Samples come out multiplied by `scale` (1: full scale is ±1).
  explicit FrameDecoder(float scale = 1.0f);

  // Decodes the frame `frame` (header.frameBytes bytes, header included) into
  // header.samplesPerFrame samples per channel, channel c's at pcm + c × kChannelStride. A mono
  // frame fills both channels when two are wanted; a stereo frame gives its left channel when one is
  // wanted.
  // Returns false when the frame could not be decoded (damaged side information, or main data
  // starting in bytes that were never seen): it then yields silence, and its bytes still join the
  // reservoir for the frames that follow.
  bool decode(const FrameHeader& header, const uint8_t* frame, float* pcm, int outputChannels);

  // Takes the frame's main data into the reservoir without decoding it (for seeking).
  void skip(const FrameHeader& header, const uint8_t* frame);

  // Forgets everything (the start of a stream).
  void reset();

 private:
  bool decodeGranules(const FrameHeader& h, const SideInfo& side, int64_t startByte, float* pcm, int outputChannels);
  void appendMainData(const FrameHeader& h, const uint8_t* frame);
  void silence(const FrameHeader& h, float* pcm, int outputChannels);

  std::vector<uint8_t> reservoir_;  // main data of recent frames, then kBitReaderPadding zeros
  int reservoirBytes_ = 0;
  Scalefactors factors_[2];
  HybridFilter hybrid_[2];
  SynthesisFilter synthesis_[2];  // constructed with the output scale
  alignas(16) int32_t values_[576];
  alignas(16) float xr_[2][576];
  alignas(16) float subbands_[18][32];
};

}  // namespace tv::mp3
