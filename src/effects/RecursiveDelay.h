// Echo and Reverb: delay lines that hold their own outputs, so every repeat feeds the next.
//
// Echo: a ring of max(20, D × channels) values (D = the delay in frames) and a feedback factor
// gE = gain × 512 div 100; per interleaved value y = x + (ring[w] × gE >> 9), ring[w] = y.
// Reverb: a ring of N = max(128, T × channels) values with four taps at trunc(N × 0.7413),
// trunc(N × 0.5581), trunc(N × 0.3823), trunc(N × 0.211) ahead of the write slot and five gains
// (0.4, 0.1, 0.3, 0.07, 0.13) × L, L = level × 512 div 100, the fifth on the write slot itself:
// the taps read outputs 0.2587 N, 0.4419 N, 0.6177 N, 0.789 N and N values old. Reverb taps cross
// channels in stereo (their offsets need not be multiples of the channel count).
//
// Products and sums are 64-bit and the outputs saturate at ±2^27 (256 × full scale): at gain 99
// an echo can grow a tone 85-fold and a reverb at level 100 up to 170-fold, which must clip and
// never wrap. The reverb's feedback is high-passed at 5 Hz (a one-pole DC blocker per channel on
// what enters the ring): with a loop gain of 509/512 any offset in the input would otherwise be
// amplified 170 times. Seeking clears the ring, so a render starts clean wherever it starts.
#pragma once
#include <cstdint>
#include <vector>

#include "effects/RangeEffect.h"

namespace tv {

constexpr int32_t kDelayOutputLimit = 1 << 27;

class EchoFilter final : public FilterSource {
 public:
  // `delayFrames` ≥ 1, gain in percent (taken as 0 … 99).
  EchoFilter(SourceRef input, int32_t delayFrames, int32_t gainPercent);
  void read(int32_t* buffer, int32_t count) override;
  void seek(int32_t frame) override;

 private:
  std::vector<int32_t> ring_;
  size_t w_ = 0;
  int64_t gE_;
};

class ReverbFilter final : public FilterSource {
 public:
  // `timeFrames` ≥ 0, level in percent (taken as 0 … 100).
  ReverbFilter(SourceRef input, int32_t timeFrames, int32_t levelPercent);
  void read(int32_t* buffer, int32_t count) override;
  void seek(int32_t frame) override;

  size_t ringLength() const { return ring_.size(); }

 private:
  std::vector<int32_t> ring_;
  size_t w_ = 0, t_[4] = {};
  int64_t g_[5] = {};
  // DC blocker on the feedback, per channel: previous input and output.
  std::vector<double> prevIn_, prevOut_;
  double pole_ = 1.0;
  size_t channel_ = 0;  // channel of the next interleaved value
};

class EchoEffect final : public RangeEffect {
 public:
  EchoEffect(int32_t timeMs, int32_t gainPercent) : timeMs_(timeMs), gain_(gainPercent) {}
  std::string name() const override { return "Echo"; }
  // A time of 0 or less leaves the source as it is; a gain of 100 or more is taken as 99.
  SourceRef build(SourceRef source) override;

 private:
  int32_t timeMs_, gain_;
};

class ReverbEffect final : public RangeEffect {
 public:
  ReverbEffect(int32_t timeMs, int32_t levelPercent) : timeMs_(timeMs), level_(levelPercent) {}
  std::string name() const override { return "Réverbération"; }
  std::string undoLabel() const override { return "Reverb"; }
  // Level 0 leaves the source as it is.
  SourceRef build(SourceRef source) override;

 private:
  int32_t timeMs_, level_;
};

}  // namespace tv
