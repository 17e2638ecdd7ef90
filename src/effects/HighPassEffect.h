// "Filtre Passe-Haut": a second-order high-pass (Q ≈ 0.707) at `LowCutFreq` Hz.
//
// The recursion runs in double precision: with poles near z = 1 a fixed-point recursion keeps a
// truncation bias that it amplifies into a DC level which never decays, while this one settles to
// zero after the input stops at every cut-off. The cut-off is kept between 10 Hz and 0.45 × rate,
// since above half the rate the design is unstable.
#pragma once
#include <cstdint>

#include "effects/RangeEffect.h"

namespace tv {

struct BiquadCoefficients {
  double b0, b1, b2, a1, a2;
};
// The design for cut-off `hz` at `rate` (rate ≤ 0 counts as 44100, the cut-off clamped as above).
BiquadCoefficients highPassDesign(double hz, int32_t rate);

class HighPassFilter final : public FilterSource {
 public:
  HighPassFilter(SourceRef wrapped, double hz);
  void read(int32_t* buffer, int32_t count) override;
  void seek(int32_t frame) override;

 private:
  struct State {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  BiquadCoefficients c_;
  State states_[256];
};

class HighPassEffect final : public RangeEffect {
 public:
  explicit HighPassEffect(int32_t hz) : hz_(hz) {}
  std::string name() const override { return "Coupure Basse Fréquence"; }
  std::string undoLabel() const override { return "Filtre Passe-Haut"; }
  SourceRef build(SourceRef source) override { return makeSource<HighPassFilter>(source, hz_); }

 private:
  int32_t hz_;
};

}  // namespace tv
