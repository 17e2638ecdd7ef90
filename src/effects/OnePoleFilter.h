// One-pole low- and high-pass filters in integers: coefficient k = trunc((1 − e^(−2πf/rate)) × 256)
// (unity 256) and one accumulator per channel holding the low-passed value × 256. Building blocks
// of the radio and telephone effects and of the noise gate's band split, and effects of their own
// on the command line.
#pragma once
#include <cstdint>
#include <vector>

#include "effects/RangeEffect.h"

namespace tv {

// 0 when the rate is not positive or the frequency is not above 0; at most 256.
int32_t onePoleCoefficient(double hz, int32_t rate);

class OnePoleFilter final : public FilterSource {
 public:
  enum class Kind { LowPass, HighPass };
  OnePoleFilter(SourceRef wrapped, Kind kind, double hz);
  void read(int32_t* buffer, int32_t count) override;
  void seek(int32_t frame) override;
  int32_t coefficient() const { return k_; }

 private:
  Kind kind_;
  int32_t k_;
  std::vector<int64_t> acc_;
};

class OnePoleEffect final : public RangeEffect {
 public:
  OnePoleEffect(OnePoleFilter::Kind kind, int32_t hz) : kind_(kind), hz_(hz) {}
  std::string name() const override {
    return kind_ == OnePoleFilter::Kind::LowPass ? "Filtre Passe-Bas du Premier Ordre" : "Filtre Passe-Haut du Premier Ordre";
  }
  SourceRef build(SourceRef source) override { return makeSource<OnePoleFilter>(source, kind_, hz_); }

 private:
  OnePoleFilter::Kind kind_;
  int32_t hz_;
};

}  // namespace tv
