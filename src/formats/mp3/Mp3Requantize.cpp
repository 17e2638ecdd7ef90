#include "formats/mp3/Mp3Requantize.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/mp3/Mp3Tables.h"

namespace tv::mp3 {

namespace {

constexpr int kMaxQuantised = 8206;  // 15 + 2^13 - 1: the largest value an escape can code
constexpr int kGainOffset = 600;     // gains run from about -600 to +45 quarter steps

struct RequantTables {
  float pow43[kMaxQuantised + 1];
  float pow2Quarter[kGainOffset + 64];
  RequantTables() {
    for (int i = 0; i <= kMaxQuantised; ++i) pow43[i] = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
    for (int e = 0; e < kGainOffset + 64; ++e) pow2Quarter[e] = static_cast<float>(std::exp2((e - kGainOffset) / 4.0));
  }
};

const RequantTables& tables() {
  static const RequantTables t;
  return t;
}

inline float gainFor(const RequantTables& t, int quarterSteps) {
  const int index = std::clamp(quarterSteps + kGainOffset, 0, kGainOffset + 63);
  return t.pow2Quarter[index];
}

// Escape values are at most 15 + 2^13 - 1, so |v| always indexes the table.
inline void scaleRun(const float* pow43, const int32_t* values, float* xr, int begin, int end, float gain) {
  for (int i = begin; i < end; ++i) {
    const int32_t v = values[i];
    const uint32_t sign = static_cast<uint32_t>(v) & 0x80000000u;
    // |v| by arithmetic: signs are as good as random, and a branch on them mispredicts half the time.
    const int32_t mask = v >> 31;
    const float x = pow43[(v ^ mask) - mask] * gain;
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits ^= sign;  // the sign of v, without a branch
    std::memcpy(&xr[i], &bits, sizeof bits);
  }
}

}  // namespace

MixedLayout mixedLayout(const FrameHeader& h) {
  // The long part of a mixed block covers the first 36 lines (two sub-bands).
  const BandTable& bands = kBandTables[h.rateIndex];
  MixedLayout m{0, 0};
  while (m.longBands < 22 && bands.longBounds[m.longBands + 1] <= 36) ++m.longBands;
  while (m.firstShort < 13 && bands.shortBounds[m.firstShort] * 3 < 36) ++m.firstShort;
  return m;
}

MixedLayout bandLayout(const FrameHeader& h, const GranuleInfo& g) {
  if (!g.shortBlocks()) return {22, 13};
  return g.mixedBlock ? mixedLayout(h) : MixedLayout{0, 0};
}

void requantize(const FrameHeader& h, const GranuleInfo& g, const Scalefactors& sf, const int32_t* values, int nonzero,
                float* xr) {
  const BandTable& bands = kBandTables[h.rateIndex];
  const RequantTables& t = tables();
  const int base = g.globalGain - 210;
  const int shift = 2 * (1 + g.scalefacScale);  // scale-factor step in quarter powers of two
  // Lines past `nonzero` are zero; a mixed block may also leave a gap between its parts.
  std::fill(xr + (g.shortBlocks() && g.mixedBlock ? 0 : std::max(nonzero, 0)), xr + 576, 0.0f);

  const auto [longBands, firstShort] = bandLayout(h, g);
  for (int band = 0; band < longBands; ++band) {
    const int begin = bands.longBounds[band];
    if (begin >= nonzero) return;
    const int end = std::min<int>(bands.longBounds[band + 1], nonzero);
    const int factor = sf.longBand[band] + (g.preflag ? kPretab[band] : 0);
    scaleRun(t.pow43, values, xr, begin, end, gainFor(t, base - shift * factor));
  }
  for (int band = firstShort; band < 13; ++band) {
    const int width = bands.shortBounds[band + 1] - bands.shortBounds[band];
    const int bandStart = bands.shortBounds[band] * 3;
    if (bandStart >= nonzero) return;
    for (int w = 0; w < 3; ++w) {
      const int begin = bandStart + w * width;
      const int end = std::min(begin + width, nonzero);
      if (begin >= end) break;
      scaleRun(t.pow43, values, xr, begin, end, gainFor(t, base - 8 * g.subblockGain[w] - shift * sf.shortBand[band][w]));
    }
  }
}

}  // namespace tv::mp3
