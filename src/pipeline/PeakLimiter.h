// Look-ahead peak limiter: the stage the copy loop inserts in front of a writer whose format cannot
// hold what the source may deliver, so that what the file receives stays within [−c − 16, c] for
// the writer's ceiling c (524272 for 16-bit files: exactly the range [−524288, +524272]). Peaks are
// measured as sampleReach(), so a window whose samples all fit passes unchanged.
//
// Audio moves through three windows of W = rate / 35 frames (oldest, middle, newest). Each window's
// gain is unity when its peak fits under the ceiling, else ceiling / peak. The window being output
// (the oldest) ramps linearly from the current gain to a target that never exceeds its own gain nor
// the next window's, so every frame stays under the ceiling; a final clamp guards the rounding.
// Output is time-aligned with the input: position, length and seek are in the stage's own frames.
#pragma once
#include <cstdint>
#include <vector>

#include "store/SampleStream.h"

namespace tv {

class PeakLimiter final : public FilterSource {
 public:
  PeakLimiter(SourceRef wrapped, int32_t limit);

  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return position_; }
  int32_t length() override { return input->length(); }
  void seek(int32_t frame) override;

  // Gain (8.24) that brings a window whose largest reach is `peak` under `ceiling`.
  static int32_t windowGain(int64_t peak, int32_t ceiling);
  int32_t windowFrames() const { return window_; }

 private:
  void prime();
  void readWindow(int slot);
  void shiftWindows();
  void rampTo(int64_t target);

  int32_t ceiling_;
  int32_t window_;
  std::vector<int32_t> buffers_[3];
  int order_[3] = {0, 1, 2};  // buffer slot of the oldest, middle and newest window
  int32_t gains_[3] = {};     // gains of the oldest, middle and newest window
  int32_t previousGain_ = 0;  // gain of the window output before the oldest
  int64_t gain_ = 0;          // current gain, 8.24
  int64_t step_ = 0;
  int32_t offset_ = 0;        // frames of the oldest window already output
  int32_t position_ = 0;
  bool primed_ = false;
};

}  // namespace tv
