// Joint stereo decoding of ISO/IEC 11172-3 (middle/side, intensity with tan(is_pos·π/12)) and of
// 13818-3 (intensity positions as powers of 2^-1/4 or 2^-1/2).
#include <algorithm>
#include <cmath>

#include "formats/mp3/Mp3Requantize.h"
#include "formats/mp3/Mp3Tables.h"

namespace tv::mp3 {

namespace {

constexpr float kInvSqrt2 = 0.70710678118654752f;

struct IntensityTables {
  float mpeg1[7][2];       // [is_pos] → left, right factors
  float lsf[2][32][2];     // [intensity scale][is_pos]
  IntensityTables() {
    const double pi = 3.14159265358979323846;
    for (int p = 0; p < 7; ++p) {
      const double s = std::sin(p * pi / 12), c = std::cos(p * pi / 12);
      mpeg1[p][0] = static_cast<float>(s / (s + c));
      mpeg1[p][1] = static_cast<float>(c / (s + c));
    }
    for (int scale = 0; scale < 2; ++scale) {
      const double io = std::exp2(-(1 + scale) / 4.0);
      for (int p = 0; p < 32; ++p) {
        if (p & 1) {
          lsf[scale][p][0] = static_cast<float>(std::pow(io, (p + 1) / 2));
          lsf[scale][p][1] = 1.0f;
        } else {
          lsf[scale][p][0] = 1.0f;
          lsf[scale][p][1] = static_cast<float>(std::pow(io, p / 2));
        }
      }
    }
  }
};

const IntensityTables& intensityTables() {
  static const IntensityTables t;
  return t;
}

void midSide(float* left, float* right, int begin, int end) {
  for (int i = begin; i < end; ++i) {
    const float m = left[i], s = right[i];
    left[i] = (m + s) * kInvSqrt2;
    right[i] = (m - s) * kInvSqrt2;
  }
}

// Applies intensity position `pos` (or, when it is the band's "not intensity" value, the plain
// middle/side or left/right coding) to lines [begin, end).
void intensityRun(const FrameHeader& h, const Scalefactors& sf, int pos, int illegal, float* left, float* right,
                  int begin, int end) {
  const bool lsf = h.lowSamplingFrequency();
  if (pos == illegal || (!lsf && pos >= 7)) {
    if (h.msStereo()) midSide(left, right, begin, end);
    return;
  }
  const IntensityTables& t = intensityTables();
  const float* k = lsf ? t.lsf[sf.intensityScale][pos & 31] : t.mpeg1[pos];
  for (int i = begin; i < end; ++i) {
    const float v = left[i];
    left[i] = v * k[0];
    right[i] = v * k[1];
  }
}

bool anyNonZero(const float* x, int begin, int end) {
  for (int i = begin; i < end; ++i)
    if (x[i] != 0.0f) return true;
  return false;
}

}  // namespace

void decodeJointStereo(const FrameHeader& h, const GranuleInfo& g, const Scalefactors& sf, float* left, float* right,
                       int& nzLeft, int& nzRight) {
  const bool ms = h.msStereo();
  const bool intensity = h.intensityStereo();
  if (!ms && !intensity) return;
  const int limit = std::max(nzLeft, nzRight);
  if (!intensity) {
    midSide(left, right, 0, limit);
    nzLeft = nzRight = limit;
    return;
  }

  const BandTable& bands = kBandTables[h.rateIndex];
  const auto [longBands, firstShort] = bandLayout(h, g);

  // Short part: per window, intensity coding starts above the highest band in which the right
  // channel still has a non-zero line.
  bool shortPartHasRight = false;
  if (firstShort < 13) {
    for (int w = 0; w < 3; ++w) {
      int start = firstShort;
      for (int band = 12; band >= firstShort; --band) {
        const int width = bands.shortBounds[band + 1] - bands.shortBounds[band];
        const int begin = bands.shortBounds[band] * 3 + w * width;
        if (anyNonZero(right, begin, begin + width)) {
          start = band + 1;
          shortPartHasRight = true;
          break;
        }
      }
      for (int band = firstShort; band < 13; ++band) {
        const int width = bands.shortBounds[band + 1] - bands.shortBounds[band];
        const int begin = bands.shortBounds[band] * 3 + w * width;
        if (band < start) {
          if (ms) midSide(left, right, begin, begin + width);
        } else {
          // The last band has no factor of its own and takes the one below it.
          const int src = band == 12 ? 11 : band;
          intensityRun(h, sf, sf.shortBand[src][w], sf.shortIllegal[src], left, right, begin, begin + width);
        }
      }
    }
  }

  // Long part (a whole long-block granule, or the low bands of a mixed block): intensity coding
  // starts at the first band at or above the right channel's last non-zero line, unless the right
  // channel still has data in the short part above.
  if (longBands > 0) {
    int start = 0;
    if (shortPartHasRight) {
      start = longBands;
    } else {
      int lastNonZero = std::min(nzRight, static_cast<int>(bands.longBounds[longBands]));
      while (lastNonZero > 0 && right[lastNonZero - 1] == 0.0f) --lastNonZero;
      while (start < longBands && bands.longBounds[start] < lastNonZero) ++start;
    }
    const int end = g.shortBlocks() ? longBands : 22;
    for (int band = 0; band < end; ++band) {
      const int begin = bands.longBounds[band];
      const int stop = bands.longBounds[band + 1];
      if (band < start) {
        if (ms) midSide(left, right, begin, std::min(stop, limit));
      } else {
        if (begin >= nzLeft) break;  // both channels are silent from here
        const int src = band == 21 ? 20 : band;
        intensityRun(h, sf, sf.longBand[src], sf.longIllegal[src], left, right, begin, stop);
      }
    }
  }
  if (g.shortBlocks()) {
    nzLeft = nzRight = 576;
  } else {
    nzLeft = nzRight = std::max(limit, nzLeft);
  }
}

}  // namespace tv::mp3
