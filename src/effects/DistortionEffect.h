// Distortion: a three-segment odd-symmetric waveshaper. Below t1 = L × degree the slope is
// 1 + 1.5 × degree, up to t2 = L it is 1 − degree / 2, above it 1 − degree, with offsets that keep
// the curve continuous (L is the level: 10^(dB/20) × 131072). "Effet Radio de MA" and "Effet
// Téléphone" are one-pole band limits followed by the shaper.
#pragma once
#include <cstdint>

#include "effects/RangeEffect.h"

namespace tv {

struct DistortionShape {
  int32_t t1, t2;      // thresholds, sample units
  int32_t g1, g2, g3;  // slopes, 8.24
  int32_t o1, o2;      // offsets, sample units
};
// Degree 0 … 1 and level −20 … +3 dB; other values (NaN included) are brought into range.
DistortionShape distortionShape(double degree, double levelDb);
int32_t shapeSample(const DistortionShape& s, int32_t x);

class DistortionFilter final : public FilterSource {
 public:
  DistortionFilter(SourceRef wrapped, const DistortionShape& shape);
  void read(int32_t* buffer, int32_t count) override;

 private:
  DistortionShape s_;
};

class DistortionEffect final : public RangeEffect {
 public:
  // degree in thousandths (the stored text × 1000), level in dB.
  DistortionEffect(int32_t degreeMilli, int32_t levelDb) : degree_(degreeMilli), level_(levelDb) {}
  std::string name() const override { return "Distorsion"; }
  SourceRef build(SourceRef source) override;

 private:
  int32_t degree_, level_;
};

// Band limits and shaping of the two fixed effects.
struct BandShapeSettings {
  double highPassHz, lowPassHz, degree, levelDb;
};
constexpr BandShapeSettings kAmRadio = {100, 5000, 0.2, -8};
constexpr BandShapeSettings kTelephone = {450, 2700, 0.3, -8};

class BandShapeEffect final : public RangeEffect {
 public:
  BandShapeEffect(std::string label, const BandShapeSettings& s) : label_(std::move(label)), s_(s) {}
  std::string name() const override { return label_; }
  SourceRef build(SourceRef source) override;

 private:
  std::string label_;
  BandShapeSettings s_;
};

}  // namespace tv
