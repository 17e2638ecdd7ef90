#include "effects/OnePoleFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Int.h"

namespace tv {

int32_t onePoleCoefficient(double hz, int32_t rate) {
  if (rate <= 0 || !(hz > 0)) return 0;
  const double k = (1 - std::exp(-2 * std::numbers::pi * hz / rate)) * 256;
  return static_cast<int32_t>(std::clamp(k, 0.0, 256.0));
}

OnePoleFilter::OnePoleFilter(SourceRef wrapped, Kind kind, double hz)
    : FilterSource(std::move(wrapped)), kind_(kind), k_(onePoleCoefficient(hz, sampleRate)), acc_(channels, 0) {
  if (peakBound <= 0x100000) peakBound *= 2;
}

void OnePoleFilter::read(int32_t* buffer, int32_t count) {
  input->read(buffer, count);
  const size_t ch = channels;
  const int64_t k = k_;
  for (size_t c = 0; c < ch; ++c) {
    int64_t a = acc_[c];
    for (size_t i = c; i < static_cast<size_t>(std::max(count, 0)) * ch; i += ch) {
      const int64_t x = buffer[i];
      if (kind_ == Kind::HighPass) {
        const int64_t y = x - (a >> 8);
        a += y * k;
        buffer[i] = saturate32(y);
      } else {
        a += (x - (a >> 8)) * k;
        buffer[i] = saturate32(a >> 8);
      }
    }
    acc_[c] = a;
  }
}

void OnePoleFilter::seek(int32_t frame) {
  input->seek(frame);
  std::fill(acc_.begin(), acc_.end(), 0);
}

}  // namespace tv
