/*
 * Builds the Phaser, Flanger and Chorus sources: each filter stores every input value in a ring
 * sized for the longest delay and adds an interpolated value read behind the write slot, at an
 * offset that a SineLfo moves once per frame. Phaser is a ModDelayFilter with depth and modulation
 * zero, so its delay stays at the base; ChorusEffect makes a mono source stereo before building a
 * ChorusFilter. The write slot and sine phase carry over between reads; only seek clears them.
 */
#include "effects/ModulatedDelay.h"

#include <algorithm>
#include <cmath>

#include "core/Int.h"
#include "pipeline/Pump.h"

namespace tv {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kMaxModulationHz = 20.0;

// (1 − f) × a + f × b scaled by g, truncated toward zero, added to x.
inline int32_t mixDelayed(int32_t x, double g, double f, int32_t a, int32_t b) {
  const double v = g * ((1.0 - f) * a + f * b);
  // The 64-bit sum cannot overflow, and saturate32 brings it back into int32.
  return saturate32(int64_t{x} + static_cast<int64_t>(v));
}

// Splits a delay in frames into its integer part, kept within 0 … maxIndex, and its fraction.
inline int32_t splitDelay(double d, int32_t maxIndex, double* fraction) {
  int32_t i = static_cast<int32_t>(d);
  double f = d - i;
  // Clamping also zeroes the fraction, so a clamped delay reads exactly one frame: d = 12.7 with
  // maxIndex 10 gives i = 10, f = 0.
  if (i < 0) i = 0, f = 0;
  if (i > maxIndex) i = maxIndex, f = 0;
  *fraction = f;
  return i;
}

}  // namespace

ModDelayShape modDelayShape(int32_t rate, int32_t timeMs, int32_t depthPercent) {
  ModDelayShape s;
  const int64_t t = std::clamp(timeMs, 0, 1000);
  // Example: 44100 Hz and 20 ms give 882 frames; a 50 % depth then gives 441 frames.
  s.baseFrames = static_cast<int32_t>(t * std::max(rate, 0) / 1000);
  s.depthFrames = static_cast<int32_t>(int64_t{s.baseFrames} * std::clamp(depthPercent, 0, 100) / 100);
  return s;
}

double safeModulationHz(double hz) {
  if (!std::isfinite(hz)) return 0;
  return std::clamp(hz, 0.0, kMaxModulationHz);
}

ModDelayFilter::ModDelayFilter(SourceRef in, int32_t timeMs, int32_t depthPercent, int32_t gainPercent, double hz)
    : FilterSource(std::move(in)) {
  const ModDelayShape s = modDelayShape(sampleRate, timeMs, depthPercent);
  base_ = s.baseFrames;
  depth_ = s.depthFrames;
  maxIndex_ = s.baseFrames + s.depthFrames;
  gain_ = std::clamp(gainPercent, 0, 100) * 0.01;
  // Phase step in radians per frame; the rate counts as at least 1, so a zero rate cannot divide
  // by zero.
  const double step = kTwoPi * safeModulationHz(hz) / std::max(sampleRate, 1);
  lfo_ = SineLfo(step);
  // With no step or no depth the delay never moves, so read skips the sine and keeps the base
  // delay.
  moving_ = step != 0 && depth_ != 0;
  // Two spare frames: the current value sits at offset 0 and interpolation reads one frame beyond
  // maxIndex_ (slot b).
  ring_.assign(static_cast<size_t>(maxIndex_ + 2) * channels, 0);
  // The dry signal plus one delayed copy at a gain of at most 1 can reach twice the input's bound.
  peakBound = saturate32(int64_t{peakBound} * 2);
}

void ModDelayFilter::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  input->read(buffer, count);
  const ptrdiff_t M = static_cast<ptrdiff_t>(ring_.size()), C = channels;
  int32_t* ring = ring_.data();
  ptrdiff_t w = static_cast<ptrdiff_t>(w_);
  double f = 0;
  int32_t i = splitDelay(base_, maxIndex_, &f);
  for (int32_t n = 0; n < count; ++n) {
    if (moving_) i = splitDelay(lfo_.next() * depth_ + base_, maxIndex_, &f);
    int32_t* frame = buffer + static_cast<ptrdiff_t>(n) * C;
    for (ptrdiff_t c = 0; c < C; ++c) {
      ring[w] = frame[c];
      // a is the same channel i frames back and b one frame further; both wrap at the ring size M.
      ptrdiff_t a = w - static_cast<ptrdiff_t>(i) * C;
      if (a < 0) a += M;
      ptrdiff_t b = a - C;
      if (b < 0) b += M;
      frame[c] = mixDelayed(frame[c], gain_, f, ring[a], ring[b]);
      if (++w == M) w = 0;
    }
  }
  w_ = static_cast<size_t>(w);
}

void ModDelayFilter::seek(int32_t frame) {
  std::fill(ring_.begin(), ring_.end(), 0);
  lfo_.reset();
  input->seek(frame);
}

ChorusFilter::ChorusFilter(SourceRef in, int32_t timeMs, int32_t depthPercent, int32_t gainPercent, double hz)
    : FilterSource(std::move(in)) {
  // Only a ready source is marked invalid, so an earlier failure status is kept.
  if (channels != 2 && status == kSourceReady) status = kSourceInvalidFormat;
  const ModDelayShape s = modDelayShape(sampleRate, timeMs, depthPercent);
  base_ = s.baseFrames;
  depth_ = s.depthFrames;
  maxIndex_ = s.baseFrames + s.depthFrames;
  g1_ = std::clamp(gainPercent, 0, 100) * 0.01;
  g2_ = g1_ / 2;
  const double m = safeModulationHz(hz) / std::max(sampleRate, 1);
  // Steps of 2π × 0.75 and 2π × 1.25 times the modulation frequency per frame.
  lfo1_ = SineLfo(4.71238898038469 * m);
  lfo2_ = SineLfo(7.85398163397448279 * m);
  ring_.assign(static_cast<size_t>(maxIndex_ + 2) * channels, 0);
  // Dry plus at most 1 + 0.5 of delayed signal bounds the output by 2.5 times the input's bound.
  peakBound = saturate32(int64_t{peakBound} * 5 / 2);
}

void ChorusFilter::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  input->read(buffer, count);
  if (channels != 2) return;
  const ptrdiff_t M = static_cast<ptrdiff_t>(ring_.size());
  int32_t* ring = ring_.data();
  ptrdiff_t w = static_cast<ptrdiff_t>(w_);
  // The value of the channel at slot `w`, `i` frames (+ f) ago.
  auto delayed = [&](ptrdiff_t slot, int32_t i, double f) {
    ptrdiff_t a = slot - 2 * static_cast<ptrdiff_t>(i);
    if (a < 0) a += M;
    ptrdiff_t b = a - 2;
    if (b < 0) b += M;
    return (1.0 - f) * ring[a] + f * ring[b];
  };
  const double g1 = g1_, g2 = g2_;
  for (int32_t n = 0; n < count; ++n) {
    const double s1 = lfo1_.next(), s2 = lfo2_.next();
    double f1, f2;
    const int32_t i1 = splitDelay(s1 * depth_ + base_, maxIndex_, &f1);
    const int32_t i2 = splitDelay(s2 * depth_ + base_, maxIndex_, &f2);
    int32_t* frame = buffer + 2 * static_cast<ptrdiff_t>(n);
    // The ring length is even and w starts at 0 and advances by 2, so left is always even and a
    // frame's pair never straddles the wrap.
    const ptrdiff_t left = w, right = w + 1 == M ? 0 : w + 1;
    ring[left] = frame[0];
    ring[right] = frame[1];
    // The l1 and r1 values are taken at d1, l2 and r2 at d2; the left output weights d1 by g1, the
    // right weights d2 by g1.
    const double l1 = delayed(left, i1, f1), l2 = delayed(left, i2, f2);
    const double r1 = delayed(right, i1, f1), r2 = delayed(right, i2, f2);
    frame[0] = saturate32(int64_t{frame[0]} + static_cast<int64_t>(g1 * l1) + static_cast<int64_t>(g2 * l2));
    frame[1] = saturate32(int64_t{frame[1]} + static_cast<int64_t>(g2 * r1) + static_cast<int64_t>(g1 * r2));
    w = right + 1 == M ? 0 : right + 1;
  }
  w_ = static_cast<size_t>(w);
}

void ChorusFilter::seek(int32_t frame) {
  std::fill(ring_.begin(), ring_.end(), 0);
  lfo1_.reset();
  lfo2_.reset();
  input->seek(frame);
}

SourceRef PhaserEffect::build(SourceRef source) {
  return makeSource<ModDelayFilter>(source, timeMs_, 0, gain_, 0.0);
}

SourceRef FlangerEffect::build(SourceRef source) {
  return makeSource<ModDelayFilter>(source, timeMs_, depth_, gain_, mod_);
}

SourceRef ChorusEffect::build(SourceRef source) {
  // The channel count is checked again after conversion, so any result other than two channels
  // yields a failed source.
  if (source->channels == 1) convertChannels(source, 2);
  if (source->channels != 2) return failedSource(kSourceInvalidFormat);
  return makeSource<ChorusFilter>(source, timeMs_, depth_, gain_, mod_);
}

}  // namespace tv
