// Phaser, Flanger and Chorus: a delay line of inputs (no feedback) read at a delay that a sine
// moves around a base, with linear interpolation between the two neighbouring frames.
//
// ModDelayFilter (Phaser, Flanger): D = min(time, 1000) × rate div 1000 frames, depth
// F = D × min(depth, 100) div 100 frames, a ring of (D + F + 2) × channels values, mix g = gain %.
// Per frame: d = sin(φ) × F + D, φ += 2π × mod / rate, i = trunc(d), f = d − i; for each channel
// the input is stored first, then y = x + trunc(g × ((1 − f) × line[i] + f × line[i + 1]))
// (line[k]: that channel's input k frames ago). Phaser is the same line without modulation.
//
// ChorusFilter: two such delays, their sines at 0.75 and 1.25 times the modulation frequency;
// left = x + g1 × left at d1 + g2 × left at d2, right = x + g2 × right at d1 + g1 × right at d2,
// g2 = g1 / 2. Its input must be stereo: ChorusEffect first makes a mono source stereo.
//
// The modulation frequency is clamped to 0 … 20 Hz and must be finite; the delay's integer part
// is kept within 0 … D + F whatever the arithmetic gives. Seeking clears the line and restarts the
// sines at phase 0, so a render is the same wherever it was sought from.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/RangeEffect.h"

namespace tv {

struct ModDelayShape {
  int32_t baseFrames = 0;  // D
  int32_t depthFrames = 0; // F
};
// D and F for a time in ms (below 0 taken as 0, above 1000 as 1000) and a depth in percent.
ModDelayShape modDelayShape(int32_t rate, int32_t timeMs, int32_t depthPercent);
// A modulation frequency made safe: NaN and infinities give 0, the rest is clamped to 0 … 20 Hz.
double safeModulationHz(double hz);

// sin(φ) for φ = 0, ω, 2ω, … (wrapped at 2π): a rotation per step, reseeded from the exact sine
// every 1024 steps so it never drifts (the line needs a sine per frame; the library's costs more
// than the rest of the frame).
class SineLfo {
 public:
  explicit SineLfo(double step = 0) : step_(step), cosStep_(std::cos(step)), sinStep_(std::sin(step)) { reset(); }
  void reset() {
    phase_ = 0;
    seed();
  }
  // The sine at the current phase; the phase then advances by one step.
  double next() {
    const double s = sin_;
    phase_ += step_;
    if (phase_ >= kTwoPi) phase_ -= kTwoPi;
    if (++count_ == 1024) {
      seed();
    } else {
      const double c = cos_;
      cos_ = c * cosStep_ - s * sinStep_;
      sin_ = s * cosStep_ + c * sinStep_;
    }
    return s;
  }

 private:
  static constexpr double kTwoPi = 6.283185307179586;
  void seed() {
    sin_ = std::sin(phase_);
    cos_ = std::cos(phase_);
    count_ = 0;
  }
  double step_, cosStep_, sinStep_, phase_ = 0, sin_ = 0, cos_ = 1;
  int count_ = 0;
};

class ModDelayFilter final : public FilterSource {
 public:
  ModDelayFilter(SourceRef input, int32_t timeMs, int32_t depthPercent, int32_t gainPercent, double modulationHz);
  void read(int32_t* buffer, int32_t count) override;
  void seek(int32_t frame) override;

 private:
  std::vector<int32_t> ring_;
  size_t w_ = 0;
  double base_, depth_, gain_;
  SineLfo lfo_;
  bool moving_;
  int32_t maxIndex_;
};

class ChorusFilter final : public FilterSource {
 public:
  // `input` must have two channels (kSourceInvalidFormat otherwise).
  ChorusFilter(SourceRef input, int32_t timeMs, int32_t depthPercent, int32_t gainPercent, double modulationHz);
  void read(int32_t* buffer, int32_t count) override;
  void seek(int32_t frame) override;

 private:
  std::vector<int32_t> ring_;
  size_t w_ = 0;
  double base_, depth_, g1_, g2_;
  SineLfo lfo1_, lfo2_;
  int32_t maxIndex_;
};

class PhaserEffect final : public RangeEffect {
 public:
  PhaserEffect(int32_t timeMs, int32_t gainPercent) : timeMs_(timeMs), gain_(gainPercent) {}
  std::string name() const override { return "Phaser"; }
  std::string undoLabel() const override { return "Retardateur de Phase"; }
  SourceRef build(SourceRef source) override;

 private:
  int32_t timeMs_, gain_;
};

class FlangerEffect final : public RangeEffect {
 public:
  FlangerEffect(int32_t timeMs, int32_t depthPercent, int32_t gainPercent, double modulationHz)
      : timeMs_(timeMs), depth_(depthPercent), gain_(gainPercent), mod_(modulationHz) {}
  std::string name() const override { return "Flanger"; }
  SourceRef build(SourceRef source) override;

 private:
  int32_t timeMs_, depth_, gain_;
  double mod_;
};

class ChorusEffect final : public RangeEffect {
 public:
  ChorusEffect(int32_t timeMs, int32_t depthPercent, int32_t gainPercent, double modulationHz)
      : timeMs_(timeMs), depth_(depthPercent), gain_(gainPercent), mod_(modulationHz) {}
  std::string name() const override { return "Chorus"; }
  std::string undoLabel() const override { return "Choeur"; }
  // Always two channels out: a mono source is duplicated first.
  SourceRef build(SourceRef source) override;

 private:
  int32_t timeMs_, depth_, gain_;
  double mod_;
};

}  // namespace tv
