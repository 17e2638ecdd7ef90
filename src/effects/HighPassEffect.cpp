/*
 * Designs a second-order high-pass biquad and runs it on each channel in double precision,
 * clamping every output to ±kBound; seek clears every channel's history so filtering restarts from
 * silence at the new frame.
 */
#include "effects/HighPassEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tv {

namespace {
constexpr int32_t kBound = 0x3FFFFF;
}

BiquadCoefficients highPassDesign(double hz, int32_t rate) {
  const double r = rate > 0 ? rate : 44100;
  if (!(hz > 0)) hz = 10;  // NaN too
  hz = std::clamp(hz, 10.0, 0.45 * r);
  const double w = 2 * std::numbers::pi * hz / r;
  const double alpha = std::sin(w) * 0.7072135785007072;
  // Normalised by a0 = 1 + alpha, so the returned a1 and a2 enter the recursion with a minus sign.
  const double n = 1 / (1 + alpha);
  const double cw = std::cos(w);
  return {n * (1 + cw) / 2, -n * (1 + cw), n * (1 + cw) / 2, n * (-2 * cw), n * (1 - alpha)};
}

HighPassFilter::HighPassFilter(SourceRef wrapped, double hz) : FilterSource(std::move(wrapped)) {
  c_ = highPassDesign(hz, sampleRate);
  peakBound = kBound;
}

void HighPassFilter::read(int32_t* buffer, int32_t count) {
  input->read(buffer, count);
  const size_t ch = channels;
  const BiquadCoefficients c = c_;
  for (size_t k = 0; k < ch; ++k) {
    State s = states_[k];
    // Channel k's samples sit at k, k + ch, …; a negative count runs no iterations.
    for (size_t i = k; i < static_cast<size_t>(std::max(count, 0)) * ch; i += ch) {
      const double x = buffer[i];
      // b2 equals b0 in this design, so b0 × (x + x2) stands for b0·x + b2·x2.
      double y = c.b0 * (x + s.x2) + c.b1 * s.x1 - c.a1 * s.y1 - c.a2 * s.y2;
      if (std::abs(y) < 1e-30) y = 0;  // no denormals on the way to silence
      s.x2 = s.x1, s.x1 = x, s.y2 = s.y1, s.y1 = y;
      buffer[i] = static_cast<int32_t>(std::nearbyint(std::clamp(y, double{-kBound}, double{kBound})));
    }
    states_[k] = s;
  }
}

void HighPassFilter::seek(int32_t frame) {
  input->seek(frame);
  for (State& s : states_) s = State{};
}

}  // namespace tv
