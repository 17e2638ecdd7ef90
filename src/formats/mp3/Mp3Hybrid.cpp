#include "formats/mp3/Mp3Hybrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/mp3/Mp3Requantize.h"
#include "formats/mp3/Mp3Simd.h"
#include "formats/mp3/Mp3Tables.h"

namespace tv::mp3 {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The 36-point IMDCT of 18 lines is an 18-point DCT-IV, y[n] = Σ X[k]·cos(π/18·(n+½)(k+½)), unfolded
// by its symmetries; likewise the 12-point IMDCT of a short window is a 6-point DCT-IV. Rows are
// padded to a multiple of four so the inner loops vectorise.
struct ImdctTables {
  alignas(16) float longCos[18][20];
  alignas(16) float shortCos[6][8];
  float window[4][36];  // block types 0 (normal), 1 (start), 3 (stop); index 2 unused
  float shortWindow[12];
  float aliasCs[8], aliasCa[8];
  // The fast 18-point DCT-IV (imdctLong4): input scales 1 / (2 cos(π(2k+1)/72)), the odd half's
  // scales 1 / (2 cos(π(2k+1)/36)), and the 9-point DCT-II's cosines cos(π m (2k+1) / 18).
  float dct4Scale[18];
  float oddScale[9];
  float dct9[9][4];
  float longWindow[4][36];  // window[t], with the sign the unfolding of the DCT-IV gives each output
  ImdctTables() {
    std::memset(longCos, 0, sizeof longCos);
    std::memset(shortCos, 0, sizeof shortCos);
    for (int k = 0; k < 18; ++k)
      for (int n = 0; n < 18; ++n) longCos[k][n] = static_cast<float>(std::cos(kPi / 18 * (n + 0.5) * (k + 0.5)));
    for (int k = 0; k < 6; ++k)
      for (int n = 0; n < 6; ++n) shortCos[k][n] = static_cast<float>(std::cos(kPi / 6 * (n + 0.5) * (k + 0.5)));
    for (int i = 0; i < 36; ++i) {
      const float normal = static_cast<float>(std::sin(kPi / 36 * (i + 0.5)));
      window[0][i] = normal;
      window[1][i] = i < 18 ? normal : i < 24 ? 1.0f : i < 30 ? static_cast<float>(std::sin(kPi / 12 * (i - 18 + 0.5))) : 0.0f;
      window[3][i] = i < 6 ? 0.0f : i < 12 ? static_cast<float>(std::sin(kPi / 12 * (i - 6 + 0.5))) : i < 18 ? 1.0f : normal;
      window[2][i] = 0.0f;
    }
    for (int i = 0; i < 12; ++i) shortWindow[i] = static_cast<float>(std::sin(kPi / 12 * (i + 0.5)));
    for (int k = 0; k < 18; ++k) dct4Scale[k] = static_cast<float>(0.5 / std::cos(kPi * (2 * k + 1) / 72));
    for (int k = 0; k < 9; ++k) oddScale[k] = static_cast<float>(0.5 / std::cos(kPi * (2 * k + 1) / 36));
    for (int m = 0; m < 9; ++m)
      for (int k = 0; k < 4; ++k) dct9[m][k] = static_cast<float>(std::cos(kPi * m * (2 * k + 1) / 18));
    for (int type = 0; type < 4; ++type)
      for (int i = 0; i < 36; ++i) longWindow[type][i] = i < 9 ? window[type][i] : -window[type][i];
    static constexpr double kAliasCoefficients[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; ++i) {
      const double root = std::sqrt(1.0 + kAliasCoefficients[i] * kAliasCoefficients[i]);
      aliasCs[i] = static_cast<float>(1.0 / root);
      aliasCa[i] = static_cast<float>(kAliasCoefficients[i] / root);
    }
  }
};

const ImdctTables& imdctTables() {
  static const ImdctTables t;
  return t;
}

// 36 windowed IMDCT outputs of one long sub-band.
void imdctLong(const float* in, const float* window, float* z) {
  const ImdctTables& t = imdctTables();
  // Five four-lane accumulators cover the 18 (padded to 20) DCT-IV outputs; kept in registers.
  Float4 a0 = splat4(0.0f), a1 = a0, a2 = a0, a3 = a0, a4 = a0;
  for (int k = 0; k < 18; ++k) {
    const Float4 x = splat4(in[k]);
    const float* c = t.longCos[k];
    a0 += x * load4(c);
    a1 += x * load4(c + 4);
    a2 += x * load4(c + 8);
    a3 += x * load4(c + 12);
    a4 += x * load4(c + 16);
  }
  alignas(16) float y[20];
  store4(y, a0);
  store4(y + 4, a1);
  store4(y + 8, a2);
  store4(y + 12, a3);
  store4(y + 16, a4);
  for (int i = 0; i < 9; ++i) z[i] = y[i + 9] * window[i];
  for (int i = 9; i < 27; ++i) z[i] = -y[26 - i] * window[i];
  for (int i = 27; i < 36; ++i) z[i] = -y[i - 27] * window[i];
}

// The 9-point DCT-II, E[m] = Σ a[k]·cos(π m (2k+1) / 18), of four sub-bands at once: inputs k and
// 8 - k share their cosines up to the sign (-1)^m, and a[4] meets cos(π m / 2).
inline void dct9(const Float4* a, Float4* e, const ImdctTables& t) {
  Float4 p[4], q[4];
  for (int k = 0; k < 4; ++k) {
    p[k] = a[k] + a[8 - k];
    q[k] = a[k] - a[8 - k];
  }
  e[0] = p[0] + p[1] + p[2] + p[3] + a[4];
  for (int m = 1; m < 9; ++m) {
    const Float4* v = (m & 1) ? q : p;
    Float4 sum = v[0] * splat4(t.dct9[m][0]) + v[1] * splat4(t.dct9[m][1]) + v[2] * splat4(t.dct9[m][2]) +
                 v[3] * splat4(t.dct9[m][3]);
    if (!(m & 1)) sum = m % 4 == 0 ? sum + a[4] : sum - a[4];  // cos(π m / 2): 0 for odd m
    e[m] = sum;
  }
}

// 36 windowed IMDCT outputs of four long sub-bands at once, lane j holding sub-band j of the group:
// in[k] holds line k of each. The DCT-IV y[n] = Σ X[k]·cos(π/72 (2n+1)(2k+1)) is c[n] + c[n+1] with
// c the DCT-II of X[k] / (2 cos(π(2k+1)/72)) (c[18] = 0); that DCT-II splits into the 9-point
// DCT-IIs of the sums and of the scaled differences of its mirrored inputs.
void imdctLong4(const Float4* in, const float* window, Float4* z) {
  const ImdctTables& t = imdctTables();
  Float4 u[18];
  for (int k = 0; k < 18; ++k) u[k] = in[k] * splat4(t.dct4Scale[k]);
  Float4 a[9], b[9], ea[9], eb[10];
  for (int k = 0; k < 9; ++k) {
    a[k] = u[k] + u[17 - k];
    b[k] = (u[k] - u[17 - k]) * splat4(t.oddScale[k]);
  }
  dct9(a, ea, t);
  dct9(b, eb, t);
  eb[9] = splat4(0.0f);
  Float4 c[19];
  for (int m = 0; m < 9; ++m) {
    c[2 * m] = ea[m];
    c[2 * m + 1] = eb[m] + eb[m + 1];
  }
  c[18] = splat4(0.0f);
  Float4 y[18];
  for (int n = 0; n < 18; ++n) y[n] = c[n] + c[n + 1];
  // Unfolded as in imdctLong; the signs are in the window.
  for (int i = 0; i < 9; ++i) z[i] = y[i + 9] * splat4(window[i]);
  for (int i = 9; i < 27; ++i) z[i] = y[26 - i] * splat4(window[i]);
  for (int i = 27; i < 36; ++i) z[i] = y[i - 27] * splat4(window[i]);
}

// Line k of sub-bands 4g … 4g+3 as four lanes.
void gatherGroup(const float* xr, Float4* lines) {
  for (int k = 0; k < 16; k += 4) {
    const Float4 r0 = load4(xr + k), r1 = load4(xr + 18 + k), r2 = load4(xr + 36 + k), r3 = load4(xr + 54 + k);
    const Float4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5), t1 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
    const Float4 t2 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5), t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
    lines[k] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    lines[k + 1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    lines[k + 2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    lines[k + 3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  }
  for (int k = 16; k < 18; ++k) lines[k] = Float4{xr[k], xr[18 + k], xr[36 + k], xr[54 + k]};
}

// Three short windows of one sub-band (input ordered window by window, 6 lines each), overlapped
// into 36 outputs.
void imdctShort(const float* in, float* z) {
  const ImdctTables& t = imdctTables();
  std::fill(z, z + 36, 0.0f);
  for (int w = 0; w < 3; ++w) {
    alignas(16) float y[8] = {};
    for (int k = 0; k < 6; ++k) {
      const float x = in[w * 6 + k];
      const float* c = t.shortCos[k];
      for (int n = 0; n < 8; ++n) y[n] += x * c[n];
    }
    float* zw = z + 6 + 6 * w;
    for (int i = 0; i < 3; ++i) zw[i] += y[i + 3] * t.shortWindow[i];
    for (int i = 3; i < 9; ++i) zw[i] -= y[8 - i] * t.shortWindow[i];
    for (int i = 9; i < 12; ++i) zw[i] -= y[i - 9] * t.shortWindow[i];
  }
}

// Short blocks are stored band by band, each band window by window; the IMDCT wants each sub-band's
// 18 lines as three windows of 6 consecutive frequencies.
void reorderShort(const FrameHeader& h, int firstBand, float* xr) {
  const BandTable& bands = kBandTables[h.rateIndex];
  float tmp[576];
  const int start = bands.shortBounds[firstBand] * 3;
  for (int band = firstBand; band < 13; ++band) {
    const int lo = bands.shortBounds[band];
    const int width = bands.shortBounds[band + 1] - lo;
    for (int w = 0; w < 3; ++w) {
      const float* src = xr + lo * 3 + w * width;
      for (int j = 0; j < width; ++j) {
        const int line = lo + j;  // frequency within the window
        tmp[(line / 6) * 18 + w * 6 + line % 6] = src[j];
      }
    }
  }
  std::copy(tmp + start, tmp + 576, xr + start);
}

void antialias(float* xr, int boundaries) {
  const ImdctTables& t = imdctTables();
  for (int sb = 1; sb <= boundaries; ++sb) {
    float* lo = xr + 18 * sb;
    for (int i = 0; i < 8; ++i) {
      const float bu = lo[-1 - i];
      const float bd = lo[i];
      lo[-1 - i] = bu * t.aliasCs[i] - bd * t.aliasCa[i];
      lo[i] = bd * t.aliasCs[i] + bu * t.aliasCa[i];
    }
  }
}

}  // namespace

void HybridFilter::reset() { std::memset(overlap_, 0, sizeof overlap_); }

void HybridFilter::process(const FrameHeader& h, const GranuleInfo& g, float* xr, int nonzero, float out[18][32]) {
  const ImdctTables& t = imdctTables();
  const bool shortBlocks = g.shortBlocks();
  const bool mixed = shortBlocks && g.mixedBlock;
  int longSubbands = shortBlocks ? (mixed ? 2 : 0) : 32;

  int active;  // sub-bands that may carry signal after alias reduction
  if (shortBlocks) {
    reorderShort(h, mixed ? mixedLayout(h).firstShort : 0, xr);
    int last = 575;
    while (last >= 0 && xr[last] == 0.0f) --last;
    active = (last + 18) / 18;
  } else {
    active = std::min(32, (nonzero + 17) / 18 + 1);
  }
  antialias(xr, std::max(0, std::min(longSubbands, active) - 1));
  if (mixed && active < 2) active = 2;

  // Frequency inversion: odd samples of odd sub-bands change sign.
  const Float4 inversion = {1.0f, -1.0f, 1.0f, -1.0f};
  for (int sb = 0; sb < 32; sb += 4) {
    if (sb >= active) {
      // Nothing but the previous granule's tail.
      for (int i = 0; i < 18; ++i) {
        const Float4 prev = load4(&overlap_[i][sb]);
        store4(&out[i][sb], (i & 1) ? prev * inversion : prev);
        store4(&overlap_[i][sb], splat4(0.0f));
      }
    } else if (sb + 4 <= longSubbands) {
      Float4 lines[18], z[36];
      gatherGroup(xr + 18 * sb, lines);
      imdctLong4(lines, t.longWindow[g.blockType], z);
      for (int i = 0; i < 18; ++i) {
        const Float4 sum = z[i] + load4(&overlap_[i][sb]);
        store4(&out[i][sb], (i & 1) ? sum * inversion : sum);
        store4(&overlap_[i][sb], z[i + 18]);
      }
    } else {
      float z[36];
      for (int band = sb; band < sb + 4; ++band) {
        if (band < longSubbands)
          imdctLong(xr + 18 * band, t.window[mixed ? 0 : g.blockType], z);
        else
          imdctShort(xr + 18 * band, z);
        const float sign = (band & 1) ? -1.0f : 1.0f;
        for (int i = 0; i < 18; ++i) {
          const float sum = z[i] + overlap_[i][band];
          out[i][band] = (i & 1) ? sum * sign : sum;
          overlap_[i][band] = z[i + 18];
        }
      }
    }
  }
}

}  // namespace tv::mp3
