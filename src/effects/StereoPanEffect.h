// Stereo Pan and its channel-mixing filter. The filter has two output channels; each output is
// the sum over the input channels of input × gain (gain multiply), with gains given as dB bytes
// through the dB table (−127 is silence). Stereo Pan's direct gains are sqrt(1 − c) × 1.4142 and
// sqrt(c) × 1.4142 (c = position / 100) in whole decibels; the cross gains are 0 dB, so at 50
// both outputs carry left plus right.
#pragma once
#include <cstdint>
#include <vector>

#include "effects/RangeEffect.h"

namespace tv {

class MixMatrixFilter final : public FilterSource {
 public:
  // Rows of dB bytes, one per output channel; a row shorter than the input's channel count gives
  // silence for the missing channels.
  MixMatrixFilter(SourceRef input, const std::vector<int>& leftRow, const std::vector<int>& rightRow);
  void read(int32_t* buffer, int32_t count) override;

 private:
  std::vector<int32_t> left_, right_;  // 8.24, one per input channel
  std::vector<int32_t> in_;
};

// The two direct gains of a pan position (clamped to 0 … 100), as dB bytes.
int panLeftDb(int32_t position);
int panRightDb(int32_t position);

class StereoPanEffect final : public RangeEffect {
 public:
  explicit StereoPanEffect(int32_t position);
  std::string name() const override { return "Panorama Stéréo"; }
  std::string undoLabel() const override { return "Stereo Pan"; }
  // A source without two channels gives an unusable stream (the commands check first).
  SourceRef build(SourceRef source) override;

 private:
  int32_t position_;
};

}  // namespace tv
