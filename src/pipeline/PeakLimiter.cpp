#include "pipeline/PeakLimiter.h"

#include <algorithm>
#include <cstring>

#include "core/Int.h"
#include "dsp/Gain.h"
#include "store/Sound.h"

namespace tv {

namespace {
constexpr int32_t kMaxCeiling = 0x3FFFFF;
}

PeakLimiter::PeakLimiter(SourceRef wrapped, int32_t limit) : FilterSource(std::move(wrapped)) {
  ceiling_ = std::clamp(limit, 1, kMaxCeiling);
  peakBound = ceiling_;
  window_ = std::clamp(sampleRate / 35, 20, 8192);
  for (auto& b : buffers_) b.assign(static_cast<size_t>(window_) * channels, 0);
  position_ = input->position();
}

int32_t PeakLimiter::windowGain(int64_t peak, int32_t ceiling) {
  if (peak <= ceiling) return UNITY_GAIN;
  int64_t g = (int64_t{ceiling} * 512 / ((peak + 64) >> 6)) * 512;
  return static_cast<int32_t>(std::min<int64_t>(g, UNITY_GAIN));
}

void PeakLimiter::readWindow(int slot) {
  std::vector<int32_t>& b = buffers_[order_[slot]];
  input->read(b.data(), window_);
  // The reach grows with the distance from zero on either side, so the window's largest and
  // smallest samples carry its peak; a 32-bit scan for them vectorises where a 64-bit running
  // reach does not (the 32-bit Windows build spent most of a pass-through here).
  int32_t hi = 0;
  int32_t lo = 0;
  for (int32_t v : b) {
    hi = std::max(hi, v);
    lo = std::min(lo, v);
  }
  const int64_t peak = std::max<int64_t>({0, sampleReach(hi), sampleReach(lo)});
  gains_[slot] = windowGain(peak, ceiling_);
}

void PeakLimiter::rampTo(int64_t target) {
  // The remainder is taken at once and the rest spread evenly, so the window ends on the target.
  int64_t change = target - gain_;
  gain_ += change % window_;
  step_ = change / window_;
}

void PeakLimiter::prime() {
  if (input->position() != position_) input->seek(position_);
  for (int slot = 0; slot < 3; ++slot) readWindow(slot);
  gain_ = gains_[0];
  previousGain_ = gains_[0];
  rampTo(std::min(gains_[0], gains_[1]));
  offset_ = 0;
  primed_ = true;
}

void PeakLimiter::shiftWindows() {
  previousGain_ = gains_[0];
  int recycled = order_[0];
  order_[0] = order_[1];
  order_[1] = order_[2];
  order_[2] = recycled;
  gains_[0] = gains_[1];
  gains_[1] = gains_[2];
  readWindow(2);
  int64_t average = (int64_t{previousGain_} + gains_[0] + gains_[1] + gains_[2]) >> 2;
  rampTo(std::min<int64_t>({average, gains_[0], gains_[1]}));
  offset_ = 0;
}

void PeakLimiter::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  if (!primed_) prime();
  const int ch = channels;
  position_ = saturate32(int64_t{position_} + count);
  while (count > 0) {
    if (offset_ == window_) shiftWindows();
    int32_t n = std::min(count, window_ - offset_);
    const int32_t* src = buffers_[order_[0]].data() + static_cast<size_t>(offset_) * ch;
    if (gain_ == UNITY_GAIN && step_ == 0) {
      std::memcpy(buffer, src, sizeof(int32_t) * static_cast<size_t>(n) * ch);
    } else {
      for (int32_t i = 0; i < n; ++i) {
        const int32_t g = static_cast<int32_t>(std::clamp<int64_t>(gain_, 0, UNITY_GAIN));
        for (int c = 0; c < ch; ++c) {
          int32_t v = gainMultiply(src[i * ch + c], g);
          buffer[i * ch + c] = std::clamp(v, -ceiling_ - 16, ceiling_);
        }
        gain_ += step_;
      }
    }
    buffer += static_cast<size_t>(n) * ch;
    offset_ += n;
    count -= n;
  }
}

void PeakLimiter::seek(int32_t frame) {
  position_ = frame;
  primed_ = false;
}

}  // namespace tv
