#include "analysis/Spectrum.h"

#include <cmath>
#include <vector>

#include "analysis/WindowedTransform.h"

namespace tv {

namespace {

// The squared magnitudes at which the rounded level steps up: level ≥ d exactly when
// 20 × log10(m / 92682) ≥ d − ½ (from d = 1 up; rounding half away from zero puts −½ … ½ at 0, so
// from d = 0 down the bound itself still rounds to d − 1). A level is found from the binary
// exponent of m² (one octave spans about 3 dB) and a step or two up the table, with no logarithm.
struct LevelSteps {
  static constexpr int kLowExponent = -64, kHighExponent = 128;
  double bound[256];  // index d + 127 for d = −126 … 127; bound[0] unused, bound[255] = ∞
  int8_t below[kHighExponent - kLowExponent + 1];  // the level of 2^e: a start for the walk up
  LevelSteps() {
    for (int d = -126; d <= 127; ++d)
      bound[d + 127] = kMagnitudeReference * kMagnitudeReference * std::pow(10.0, (d - 0.5) / 10.0);
    bound[0] = 0;
    bound[255] = HUGE_VAL;
    for (int e = kLowExponent; e <= kHighExponent; ++e) below[e - kLowExponent] = static_cast<int8_t>(search(std::ldexp(1.0, e)));
  }
  static bool reaches(double squared, int d, double bound) { return d >= 1 ? squared >= bound : squared > bound; }
  int search(double squared) const {
    int lo = -127, hi = 127;
    while (lo < hi) {
      const int d = (lo + hi + 1) / 2;
      if (reaches(squared, d, bound[d + 127]))
        lo = d;
      else
        hi = d - 1;
    }
    return lo;
  }
  int level(double squared) const {
    int e = 0;
    // squared in [2^(e−1), 2^e). A product that underflowed only in the x87 registers of the 32-bit
    // build arrives here as 0 once it is a double: that is silence too.
    if (std::frexp(squared, &e) == 0) return -127;
    --e;
    if (e < kLowExponent) return -127;
    if (e > kHighExponent) return 127;
    int d = below[e - kLowExponent];
    while (d < 127 && reaches(squared, d + 1, bound[d + 128])) ++d;
    return d;
  }
};
const LevelSteps levelSteps;

}  // namespace

int squaredMagnitudeToDb(double squared) {
  if (!(squared > 0)) return kSpectrumFloorDb;
  return levelSteps.level(squared);
}

int magnitudeToDb(double magnitude) {
  if (!(magnitude > 0)) return kSpectrumFloorDb;
  return squaredMagnitudeToDb(magnitude * magnitude);
}

int32_t spectrumBinHz(int bin, int32_t rate) {
  return static_cast<int32_t>(int64_t{bin} * rate / kSpectrumPoints);
}

Spectrum spectrumOfFrames(const int32_t* frames, int channels, int32_t rate) {
  Spectrum spectrum;
  spectrum.rate = rate;
  spectrum.channels = channels == 2 ? 2 : 1;
  std::vector<double> squared[2];
  for (auto& s : squared) s.resize(kSpectrumBins);
  windowedSquaredMagnitudes(frames, spectrum.channels, kSpectrumPoints, squared[0].data(), squared[1].data());
  for (int c = 0; c < spectrum.channels; ++c)
    for (int k = 0; k < kSpectrumBins; ++k) spectrum.levels[c][k] = static_cast<int8_t>(squaredMagnitudeToDb(squared[c][k]));
  return spectrum;
}

Spectrum spectrumAt(SampleSource& source, int32_t position) {
  const int channels = source.channels == 2 ? 2 : 1;
  std::vector<int32_t> frames(size_t{kSpectrumPoints} * source.channels);
  source.seek(position);
  source.read(frames.data(), kSpectrumPoints);
  if (source.channels > 2) {  // the first two channels only
    std::vector<int32_t> two(size_t{kSpectrumPoints} * 2);
    for (int i = 0; i < kSpectrumPoints; ++i)
      for (int c = 0; c < 2; ++c) two[i * 2 + c] = frames[static_cast<size_t>(i) * source.channels + c];
    frames.swap(two);
  }
  return spectrumOfFrames(frames.data(), channels, source.sampleRate);
}

}  // namespace tv
