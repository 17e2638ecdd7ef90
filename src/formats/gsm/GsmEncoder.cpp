// GSM 06.10 encoder: pre-processing, LPC analysis, short-term analysis filtering, long-term
// prediction and regular-pulse excitation coding, in the standard's order and arithmetic.
#include <cstring>

#include "formats/gsm/Gsm610.h"
#include "formats/gsm/GsmArith.h"
#include "formats/gsm/GsmCommon.h"

namespace tv::gsm {

namespace {

constexpr int16_t kA[8] = {20480, 20480, 20480, 20480, 13964, 15360, 8534, 9036};
constexpr int16_t kB[8] = {0, 0, 2048, -2560, 94, -1792, -341, -1144};
constexpr int16_t kMIC[8] = {-32, -32, -16, -16, -8, -8, -4, -4};
constexpr int16_t kMAC[8] = {31, 31, 15, 15, 7, 7, 3, 3};
constexpr int16_t kDLB[4] = {6554, 16384, 26214, 32767};
constexpr int16_t kH[11] = {-134, -374, 0, 2054, 5741, 8192, 5741, 2054, 0, -374, -134};
constexpr int16_t kNRFAC[8] = {29128, 26215, 23832, 21846, 20165, 18725, 17476, 16384};

// Autocorrelation of the frame at lags 0 … 8, with the frame scaled down first so the sums fit;
// s is left rescaled, having lost the bits the scaling dropped, as the standard leaves it.
void autocorrelation(int16_t s[160], int32_t L_ACF[9]) {
  int16_t smax = 0;
  for (int k = 0; k < 160; ++k) {
    const int16_t temp = abs_s(s[k]);
    if (temp > smax) smax = temp;
  }
  const int scalauto = smax == 0 ? 0 : 4 - norm(int32_t{smax} * 65536);
  if (scalauto > 0) {
    const int16_t temp = static_cast<int16_t>(16384 >> (scalauto - 1));
    for (int k = 0; k < 160; ++k) s[k] = mult_r(s[k], temp);
  }
  // After the scaling |s| ≤ 2^11, so 160 doubled products stay below 2^31: plain sums are exact.
  for (int k = 0; k <= 8; ++k) {
    int32_t sum = 0;
    for (int i = k; i < 160; ++i) sum += int32_t{s[i]} * s[i - k];
    L_ACF[k] = sum * 2;
  }
  if (scalauto > 0)
    for (int k = 0; k < 160; ++k) s[k] = static_cast<int16_t>(s[k] * (1 << scalauto));
}

// Schur recursion: reflection coefficients from the autocorrelation.
void reflectionCoefficients(const int32_t L_ACF[9], int16_t r[8]) {
  if (L_ACF[0] == 0) {
    for (int i = 0; i < 8; ++i) r[i] = 0;
    return;
  }
  const int temp = norm(L_ACF[0]);
  int16_t ACF[9], P[9], K[9];
  for (int k = 0; k <= 8; ++k) ACF[k] = static_cast<int16_t>(shl(L_ACF[k], temp) >> 16);
  for (int i = 1; i <= 7; ++i) K[9 - i] = ACF[i];
  for (int i = 0; i <= 8; ++i) P[i] = ACF[i];
  for (int n = 1; n <= 8; ++n) {
    if (P[0] < abs_s(P[1])) {
      for (int i = n; i <= 8; ++i) r[i - 1] = 0;
      return;
    }
    int16_t rn = div_s(abs_s(P[1]), P[0]);
    if (P[1] > 0) rn = static_cast<int16_t>(-rn);
    r[n - 1] = rn;
    if (n == 8) return;
    P[0] = add(P[0], mult_r(P[1], rn));
    for (int m = 1; m <= 8 - n; ++m) {
      P[m] = add(P[m + 1], mult_r(K[9 - m], rn));
      K[9 - m] = add(K[9 - m], mult_r(P[m + 1], rn));
    }
  }
}

// Reflection coefficients to log-area ratios, quantised and coded.
void codeLars(const int16_t r[8], int16_t LARc[8]) {
  for (int i = 0; i < 8; ++i) {
    int16_t temp = abs_s(r[i]);
    if (temp < 22118)
      temp = static_cast<int16_t>(temp >> 1);
    else if (temp < 31130)
      temp = sub(temp, 11059);
    else
      temp = static_cast<int16_t>(sub(temp, 26112) * 4);
    const int16_t LAR = r[i] < 0 ? static_cast<int16_t>(-temp) : temp;
    int16_t q = mult(kA[i], LAR);
    q = add(q, kB[i]);
    q = add(q, 256);
    q = static_cast<int16_t>(q >> 9);
    if (q > kMAC[i]) q = kMAC[i];
    if (q < kMIC[i]) q = kMIC[i];
    LARc[i] = sub(q, kMIC[i]);
  }
}

// Lattice analysis filter over samples [start, end) of s, in place.
void shortTermAnalysis(const int16_t rp[8], int16_t u[8], int16_t* s, int start, int end) {
  for (int k = start; k < end; ++k) {
    int16_t di = s[k];
    int16_t sav = di;
    for (int i = 0; i < 8; ++i) {
      const int16_t temp = add(u[i], mult_r(rp[i], di));
      di = add(di, mult_r(rp[i], u[i]));
      u[i] = sav;
      sav = temp;
    }
    s[k] = di;
  }
}

// Long-term predictor lag and gain code for a sub-frame d against the past residual dp[-120…-1].
void ltpParameters(const int16_t* d, const int16_t* dp, int16_t& Nc, int16_t& bc) {
  int16_t dmax = 0;
  for (int k = 0; k < 40; ++k) {
    const int16_t temp = abs_s(d[k]);
    if (temp > dmax) dmax = temp;
  }
  int temp = 0;
  int scal = 0;
  if (dmax != 0) temp = norm(int32_t{dmax} * 65536);
  scal = temp > 6 ? 0 : 6 - temp;
  int16_t wt[40];
  for (int k = 0; k < 40; ++k) wt[k] = static_cast<int16_t>(d[k] >> scal);

  int32_t L_max = 0;
  Nc = 40;
  // |wt| ≤ 2^9 after the scaling, so 40 doubled products with dp stay below 2^31: plain sums are
  // exact, and this search is where the encoder spends most of its time.
  for (int lambda = 40; lambda <= 120; ++lambda) {
    const int16_t* past = dp - lambda;
    int32_t sum = 0;
    for (int k = 0; k < 40; ++k) sum += int32_t{wt[k]} * past[k];
    const int32_t L_result = sum * 2;
    if (L_result > L_max) {
      Nc = static_cast<int16_t>(lambda);
      L_max = L_result;
    }
  }
  L_max >>= 6 - scal;

  int32_t L_power = 0;
  for (int k = 0; k < 40; ++k) {
    const int16_t w = static_cast<int16_t>(dp[k - Nc] >> 3);
    L_power = L_add(L_power, L_mult(w, w));
  }
  if (L_max <= 0) {
    bc = 0;
    return;
  }
  if (L_max >= L_power) {
    bc = 3;
    return;
  }
  const int n = norm(L_power);
  const int16_t R = static_cast<int16_t>(shl(L_max, n) >> 16);
  const int16_t S = static_cast<int16_t>(shl(L_power, n) >> 16);
  for (bc = 0; bc <= 2; ++bc)
    if (R <= mult(S, kDLB[bc])) break;
}

// Weighting filter, grid selection and APCM quantisation of the long-term residual e; returns
// the decoded excitation ep.
void rpeEncode(const int16_t e[40], int16_t& Mc, int16_t& xmaxc, int16_t xMc[13], int16_t ep[40]) {
  int16_t wt[50] = {};
  for (int k = 0; k < 40; ++k) wt[k + 5] = e[k];
  int16_t x[40];
  for (int k = 0; k < 40; ++k) {
    int32_t L_result = 4096;  // rounding
    for (int i = 0; i < 11; ++i) L_result += int32_t{wt[k + i]} * kH[i];
    x[k] = sat16(L_result >> 13);
  }

  int32_t EM = 0;
  Mc = 0;
  for (int m = 0; m < 4; ++m) {
    int32_t L_result = 0;
    for (int i = 0; i < 13; ++i) {
      const int16_t t = static_cast<int16_t>(x[m + 3 * i] >> 2);
      L_result = L_add(L_result, L_mult(t, t));
    }
    if (L_result > EM) {
      Mc = static_cast<int16_t>(m);
      EM = L_result;
    }
  }
  int16_t xM[13];
  for (int i = 0; i < 13; ++i) xM[i] = x[Mc + 3 * i];

  int16_t xmax = 0;
  for (int i = 0; i < 13; ++i) {
    const int16_t t = abs_s(xM[i]);
    if (t > xmax) xmax = t;
  }
  int16_t exp = 0;
  int16_t temp = static_cast<int16_t>(xmax >> 9);
  bool itest = false;
  for (int i = 0; i <= 5; ++i) {
    itest = itest || temp <= 0;
    temp = static_cast<int16_t>(temp >> 1);
    if (!itest) ++exp;
  }
  xmaxc = add(static_cast<int16_t>(xmax >> (exp + 5)), static_cast<int16_t>(exp * 8));

  int16_t mant;
  apcmExponentMantissa(xmaxc, exp, mant);
  const int temp1 = 6 - exp;
  const int16_t temp2 = kNRFAC[mant];
  for (int i = 0; i < 13; ++i) {
    int16_t t = static_cast<int16_t>(xM[i] * (1 << temp1));
    t = mult(t, temp2);
    t = static_cast<int16_t>(t >> 12);
    xMc[i] = static_cast<int16_t>(t + 4);
  }
  int16_t xMp[13];
  apcmInverse(xMc, exp, mant, xMp);
  rpeGridPositioning(Mc, xMp, ep);
}

}  // namespace

void Encoder::reset() {
  z1_ = 0;
  L_z2_ = 0;
  mp_ = 0;
  std::memset(LARpp_, 0, sizeof LARpp_);
  std::memset(u_, 0, sizeof u_);
  std::memset(dp_, 0, sizeof dp_);
}

void Encoder::preprocess(const int16_t in[160], int16_t s[160]) {
  for (int k = 0; k < 160; ++k) {
    // Down-scaling to the 13 bits the codec works on, then offset compensation (a high-pass
    // filter computed as a 31 × 16-bit multiplication) and pre-emphasis.
    const int16_t SO = static_cast<int16_t>((in[k] >> 3) * 4);
    const int16_t s1 = static_cast<int16_t>(SO - z1_);
    z1_ = SO;
    int32_t L_s2 = int32_t{s1} * 32768;
    const int32_t msp = L_z2_ >> 15;
    const int32_t lsp = L_z2_ - msp * 32768;
    L_s2 += mult_r(static_cast<int16_t>(lsp), 32735);
    const int32_t L_temp = msp * 32735;
    L_z2_ = L_add(L_temp, L_s2);
    const int16_t sof = static_cast<int16_t>(L_add(L_z2_, 16384) >> 15);
    s[k] = add(sof, mult_r(mp_, -28180));
    mp_ = sof;
  }
}

void Encoder::subframe(int j, const int16_t* d, FrameParams& p) {
  int16_t* dp = dp_ + 120;  // dp[-120 … -1] is the past, dp[0 … 39] the sub-frame being made
  ltpParameters(d, dp, p.Nc[j], p.bc[j]);
  const int16_t bp = kQLB[p.bc[j]];
  int16_t dpp[40], e[40], ep[40];
  for (int k = 0; k < 40; ++k) {
    dpp[k] = mult_r(bp, dp[k - p.Nc[j]]);
    e[k] = sub(d[k], dpp[k]);
  }
  rpeEncode(e, p.Mc[j], p.xmaxc[j], p.xMc[j], ep);
  for (int k = 0; k < 40; ++k) dp[k] = add(ep[k], dpp[k]);
  std::memmove(dp_, dp_ + 40, 120 * sizeof(int16_t));
}

void Encoder::encode(const int16_t in[160], FrameParams& p) {
  int16_t s[160];
  preprocess(in, s);
  int32_t L_ACF[9];
  autocorrelation(s, L_ACF);
  int16_t r[8];
  reflectionCoefficients(L_ACF, r);
  codeLars(r, p.LARc);

  int16_t LARpp[8];
  decodeLars(p.LARc, LARpp);
  for (int seg = 0; seg < 4; ++seg) {
    int16_t rp[8];
    interpolatedCoefficients(seg, LARpp_, LARpp, rp);
    shortTermAnalysis(rp, u_, s, kLarSegments[seg].start, kLarSegments[seg].end);
  }
  std::memcpy(LARpp_, LARpp, sizeof LARpp_);

  for (int j = 0; j < 4; ++j) subframe(j, s + 40 * j, p);
}

void Encoder::encode(const int16_t in[160], uint8_t out[kFrameBytes]) {
  FrameParams p;
  encode(in, p);
  packFrame(p, out);
}

}  // namespace tv::gsm
