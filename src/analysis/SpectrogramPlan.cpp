/*
 * Turns a sample rate and a selection into a transform size, a bin count and a frame count, and
 * walks the frame starts one at a time. planSpectrogram fills every field of the plan. FrameStarts
 * then reads only start, length and frames from it.
 */
#include "analysis/SpectrogramPlan.h"

#include <algorithm>

namespace tv {

int spectrogramOrder(int32_t rate) {
  int m = 5;
  while (m < 16 && (int64_t{1} << m) * 30 < int64_t{rate}) ++m;
  return m;
}

bool isLongSelection(int32_t length, int32_t rate) { return int64_t{length} > int64_t{rate} * 10; }

SpectrogramPlan planSpectrogram(int32_t rate, int32_t start, int32_t length, int64_t maxBytes) {
  SpectrogramPlan plan;
  plan.rate = rate;
  plan.order = spectrogramOrder(rate);
  plan.size = 1 << plan.order;
  plan.bins = plan.size / 2;
  plan.start = start;
  plan.length = std::max<int32_t>(length, 0);
  // L / B is divided before multiplying, so any selection shorter than B gives 0 and is raised to
  // one frame.
  plan.fullFrames = std::max<int64_t>(1, int64_t{plan.length} / plan.bins * 4);
  const int64_t bytesPerFrame = int64_t{plan.bins} * 2;
  // A frame costs B × 2 bytes, so with B = 1024 the default 256 MiB cap allows 131072 frames. The
  // clamp keeps one frame even when it alone exceeds maxBytes.
  plan.frames = std::clamp<int64_t>(maxBytes / bytesPerFrame, 1, plan.fullFrames);
  return plan;
}

FrameStarts::FrameStarts(const SpectrogramPlan& plan)
    : position_(plan.start),
      step_(plan.length / plan.frames),
      remainderStep_(plan.length % plan.frames),
      frames_(plan.frames) {}

void FrameStarts::next() {
  position_ += step_;
  remainder_ += remainderStep_;
  if (remainder_ >= frames_) {
    remainder_ -= frames_;
    ++position_;
  }
}

}  // namespace tv
