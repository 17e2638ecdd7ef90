/*
 * Builds the waveshaper from a degree and a level, then applies it sample by sample.
 * distortionShape precomputes thresholds, slopes and offsets, so shapeSample only compares,
 * multiplies and adds. The band-shape effects put a one-pole high-pass and then a one-pole
 * low-pass in front of the same shaper.
 */
#include "effects/DistortionEffect.h"

#include <algorithm>
#include <cmath>

#include "core/Int.h"
#include "dsp/Gain.h"
#include "effects/OnePoleFilter.h"

namespace tv {

DistortionShape distortionShape(double d, double db) {
  // NaN or infinite input falls back to degree 0.5 and level −3 dB.
  d = std::isfinite(d) ? std::clamp(d, 0.0, 1.0) : 0.5;
  db = std::isfinite(db) ? std::clamp(db, -20.0, 3.0) : -3.0;
  const double unit = 16777216.0;
  DistortionShape s{};
  // At 0 dB the level is 131072; other levels are scaled by 10^(dB/20) and truncated.
  const int32_t level = static_cast<int32_t>(std::pow(10.0, db / 20) * 131072);
  s.t1 = static_cast<int32_t>(level * d);
  s.t2 = level;
  s.g1 = static_cast<int32_t>((4 - 3 * (1 - d / 2)) * unit);
  s.g2 = static_cast<int32_t>((1 - d / 2) * unit);
  s.g3 = static_cast<int32_t>((1 - d) * unit);
  // The offsets make the segments meet: at x = t1, g1·t1 equals g2·t1 + o1. For kAmRadio (0.2, −8
  // dB) the level is about 52180, t1 about 10436, the slopes are 1.3, 0.9 and 0.8, and o1 is about
  // 4174.
  s.o1 = gainMultiply(s.t1, s.g1) - gainMultiply(s.t1, s.g2);
  s.o2 = s.o1 - gainMultiply(s.t2, s.g3) + gainMultiply(s.t2, s.g2);
  return s;
}

int32_t shapeSample(const DistortionShape& s, int32_t x) {
  if (x >= 0) {
    if (x < s.t1) return gainMultiply(x, s.g1);
    if (x < s.t2) return saturate32(int64_t{gainMultiply(x, s.g2)} + s.o1);
    return saturate32(int64_t{gainMultiply(x, s.g3)} + s.o2);
  }
  // The negative side mirrors the positive one with −t and −o, which makes the curve odd.
  if (x > -s.t1) return gainMultiply(x, s.g1);
  if (x > -s.t2) return saturate32(int64_t{gainMultiply(x, s.g2)} - s.o1);
  return saturate32(int64_t{gainMultiply(x, s.g3)} - s.o2);
}

DistortionFilter::DistortionFilter(SourceRef wrapped, const DistortionShape& shape) : FilterSource(std::move(wrapped)), s_(shape) {
  // The curve never falls (every slope ≥ 0) and is odd, so the largest output is the curve at the
  // input's bound (one more for the rounding of the negative side); the copy loop then inserts no
  // limiter when the shaped level fits.
  peakBound = saturate32(int64_t{shapeSample(s_, peakBound)} + 1);
}

void DistortionFilter::read(int32_t* buffer, int32_t count) {
  input->read(buffer, count);
  // A negative count shapes nothing.
  const size_t n = static_cast<size_t>(std::max(count, 0)) * channels;
  for (size_t i = 0; i < n; ++i) buffer[i] = shapeSample(s_, buffer[i]);
}

SourceRef DistortionEffect::build(SourceRef source) {
  // degree_ is in thousandths, so 200 becomes 0.2; level_ is passed as is and clamped inside.
  return makeSource<DistortionFilter>(source, distortionShape(degree_ / 1000.0, level_));
}

SourceRef BandShapeEffect::build(SourceRef source) {
  SourceRef s = makeSource<OnePoleFilter>(source, OnePoleFilter::Kind::HighPass, s_.highPassHz);
  s = makeSource<OnePoleFilter>(s, OnePoleFilter::Kind::LowPass, s_.lowPassHz);
  return makeSource<DistortionFilter>(s, distortionShape(s_.degree, s_.levelDb));
}

}  // namespace tv
