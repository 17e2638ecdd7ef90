#include "dsp/Fft.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace tv {

Fft::Fft(size_t size) {
  if (size < 2 || size > (size_t{1} << 24) || (size & (size - 1)) != 0) return;
  n_ = size;
  int bits = 0;
  while ((size_t{1} << bits) < n_) ++bits;
  reversed_.resize(n_);
  for (size_t i = 0; i < n_; ++i) {
    uint32_t r = 0;
    for (int b = 0; b < bits; ++b)
      if (i & (size_t{1} << b)) r |= uint32_t{1} << (bits - 1 - b);
    reversed_[i] = r;
  }
  cos_.resize(n_);
  sin_.resize(n_);
  window_.resize(n_);
  const double step = 2 * std::numbers::pi / static_cast<double>(n_);
  for (size_t i = 0; i < n_; ++i) {
    cos_[i] = std::cos(step * static_cast<double>(i));
    sin_[i] = std::sin(step * static_cast<double>(i));
    window_[i] = 0.54 - 0.46 * cos_[i];
  }
  // Each stage's twiddles stored contiguously, so the butterfly loop reads them in order.
  bits_ = bits;
  twRe_.assign(2 * n_, 0.0);
  twIm_.assign(2 * n_, 0.0);
  for (size_t m = 1; m < n_; m <<= 1) {
    const size_t stride = n_ / (2 * m);
    for (size_t j = 0; j < m; ++j) {
      twRe_[m + j] = cos_[j * stride];
      twIm_[m + j] = -sin_[j * stride];
    }
  }
  twImInv_ = twIm_;
  for (double& v : twImInv_) v = -v;
}

namespace {

// One pass of two radix-2 stages (half-lengths m and 2m) over groups of 4m points: half the
// passes over memory of plain radix-2. `wi1`/`wi2` are the imaginary twiddles for the direction
// (negated for the inverse), and `rot` is −1 for the forward transform (the ×(−i) between the two
// quarter groups) and +1 for the inverse.
// Two lanes of doubles (SSE2 registers on x86; plain pairs of doubles elsewhere).
typedef double Lanes __attribute__((vector_size(16)));

inline Lanes load(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store(double* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

inline void radix4Pass(double* re, double* im, size_t n, size_t m, const double* wr1, const double* wi1, const double* wr2,
                       const double* wi2, double rot) {
  if (m == 1) {  // every twiddle is 1
    for (size_t g = 0; g < n; g += 4) {
      double* r = re + g;
      double* i = im + g;
      const double a1r = r[0] + r[1], a1i = i[0] + i[1], b1r = r[0] - r[1], b1i = i[0] - i[1];
      const double c1r = r[2] + r[3], c1i = i[2] + i[3], d1r = r[2] - r[3], d1i = i[2] - i[3];
      const double tdr2 = -rot * d1i, tdi2 = rot * d1r;
      r[0] = a1r + c1r, i[0] = a1i + c1i, r[2] = a1r - c1r, i[2] = a1i - c1i;
      r[1] = b1r + tdr2, i[1] = b1i + tdi2, r[3] = b1r - tdr2, i[3] = b1i - tdi2;
    }
    return;
  }
  const Lanes rotv = {rot, rot};
  for (size_t g = 0; g < n; g += 4 * m) {
    double* ar = re + g;
    double* ai = im + g;
    double* br = ar + m;
    double* bi = ai + m;
    double* cr = ar + 2 * m;
    double* ci = ai + 2 * m;
    double* dr = ar + 3 * m;
    double* di = ai + 3 * m;
    for (size_t j = 0; j < m; j += 2) {  // m is even here: two butterflies per step
      const Lanes c1 = load(wr1 + j), s1 = load(wi1 + j), c2 = load(wr2 + j), s2 = load(wi2 + j);
      const Lanes xar = load(ar + j), xai = load(ai + j), xbr = load(br + j), xbi = load(bi + j);
      const Lanes xcr = load(cr + j), xci = load(ci + j), xdr = load(dr + j), xdi = load(di + j);
      // first stage: (a, b) and (c, d) with W(2m)^j
      const Lanes tbr = xbr * c1 - xbi * s1, tbi = xbr * s1 + xbi * c1;
      const Lanes tdr = xdr * c1 - xdi * s1, tdi = xdr * s1 + xdi * c1;
      const Lanes a1r = xar + tbr, a1i = xai + tbi, b1r = xar - tbr, b1i = xai - tbi;
      const Lanes c1r = xcr + tdr, c1i = xci + tdi, d1r = xcr - tdr, d1i = xci - tdi;
      // second stage: (a, c) with W(4m)^j, (b, d) with W(4m)^(j+m) = W(4m)^j × (∓i)
      const Lanes tcr = c1r * c2 - c1i * s2, tci = c1r * s2 + c1i * c2;
      const Lanes ur = d1r * c2 - d1i * s2, ui = d1r * s2 + d1i * c2;
      const Lanes tdr2 = -rotv * ui, tdi2 = rotv * ur;  // (ur + i·ui) × (rot·i)
      store(ar + j, a1r + tcr), store(ai + j, a1i + tci);
      store(cr + j, a1r - tcr), store(ci + j, a1i - tci);
      store(br + j, b1r + tdr2), store(bi + j, b1i + tdi2);
      store(dr + j, b1r - tdr2), store(di + j, b1i - tdi2);
    }
  }
}

// The decimation-in-frequency counterpart of radix4Pass (its transpose): stage 2m, then stage m,
// taking natural order towards bit-reversed order.
inline void radix4PassDif(double* re, double* im, size_t n, size_t m, const double* wr1, const double* wi1, const double* wr2,
                          const double* wi2, double rot) {
  if (m == 1) {
    for (size_t g = 0; g < n; g += 4) {
      double* r = re + g;
      double* i = im + g;
      const double a1r = r[0] + r[2], a1i = i[0] + i[2], c1r = r[0] - r[2], c1i = i[0] - i[2];
      const double b1r = r[1] + r[3], b1i = i[1] + i[3], ur = r[1] - r[3], ui = i[1] - i[3];
      const double d1r = -rot * ui, d1i = rot * ur;
      r[0] = a1r + b1r, i[0] = a1i + b1i, r[1] = a1r - b1r, i[1] = a1i - b1i;
      r[2] = c1r + d1r, i[2] = c1i + d1i, r[3] = c1r - d1r, i[3] = c1i - d1i;
    }
    return;
  }
  const Lanes rotv = {rot, rot};
  for (size_t g = 0; g < n; g += 4 * m) {
    double* ar = re + g;
    double* ai = im + g;
    double* br = ar + m;
    double* bi = ai + m;
    double* cr = ar + 2 * m;
    double* ci = ai + 2 * m;
    double* dr = ar + 3 * m;
    double* di = ai + 3 * m;
    for (size_t j = 0; j < m; j += 2) {
      const Lanes c1 = load(wr1 + j), s1 = load(wi1 + j), c2 = load(wr2 + j), s2 = load(wi2 + j);
      const Lanes xar = load(ar + j), xai = load(ai + j), xbr = load(br + j), xbi = load(bi + j);
      const Lanes xcr = load(cr + j), xci = load(ci + j), xdr = load(dr + j), xdi = load(di + j);
      // stage 2m: (a, c) with W(4m)^j, (b, d) with W(4m)^j × (∓i)
      const Lanes a1r = xar + xcr, a1i = xai + xci, er = xar - xcr, ei = xai - xci;
      const Lanes b1r = xbr + xdr, b1i = xbi + xdi, fr = xbr - xdr, fi = xbi - xdi;
      const Lanes c1r = er * c2 - ei * s2, c1i = er * s2 + ei * c2;
      const Lanes ur = fr * c2 - fi * s2, ui = fr * s2 + fi * c2;
      const Lanes d1r = -rotv * ui, d1i = rotv * ur;
      // stage m: (a1, b1) and (c1, d1) with W(2m)^j
      const Lanes pr = a1r - b1r, pi = a1i - b1i, qr = c1r - d1r, qi = c1i - d1i;
      store(ar + j, a1r + b1r), store(ai + j, a1i + b1i);
      store(br + j, pr * c1 - pi * s1), store(bi + j, pr * s1 + pi * c1);
      store(cr + j, c1r + d1r), store(ci + j, c1i + d1i);
      store(dr + j, qr * c1 - qi * s1), store(di + j, qr * s1 + qi * c1);
    }
  }
}

}  // namespace

void Fft::forwardScrambled(double* re, double* im) const {
  if (!n_) return;
  size_t m = n_ / 4;
  for (; m >= 1 && 4 * m <= n_; m >>= 2) {
    radix4PassDif(re, im, n_, m, twRe_.data() + m, twIm_.data() + m, twRe_.data() + 2 * m, twIm_.data() + 2 * m, -1.0);
    if (m == 1) break;
  }
  if (bits_ & 1) {  // the last stage, of half-length 1
    for (size_t g = 0; g < n_; g += 2) {
      const double tr = re[g + 1], ti = im[g + 1];
      re[g + 1] = re[g] - tr, im[g + 1] = im[g] - ti;
      re[g] += tr, im[g] += ti;
    }
  }
}

void Fft::inverseScrambled(double* re, double* im, bool scaled) const {
  if (!n_) return;
  passes(re, im, true);
  if (scaled) scale(re, im);
}

void Fft::transform(double* re, double* im, bool inverse) const {
  for (size_t i = 0; i < n_; ++i) {
    const size_t r = reversed_[i];
    if (r > i) {
      std::swap(re[i], re[r]);
      std::swap(im[i], im[r]);
    }
  }
  passes(re, im, inverse);
}

void Fft::passes(double* re, double* im, bool inverse) const {
  const std::vector<double>& twIm = inverse ? twImInv_ : twIm_;
  size_t m = 1;
  if (bits_ & 1) {  // an odd number of stages: one radix-2 pass first (its twiddle is 1)
    for (size_t g = 0; g < n_; g += 2) {
      const double tr = re[g + 1], ti = im[g + 1];
      re[g + 1] = re[g] - tr, im[g + 1] = im[g] - ti;
      re[g] += tr, im[g] += ti;
    }
    m = 2;
  }
  const double rot = inverse ? 1.0 : -1.0;
  for (; m < n_; m <<= 2)
    radix4Pass(re, im, n_, m, twRe_.data() + m, twIm.data() + m, twRe_.data() + 2 * m, twIm.data() + 2 * m, rot);
}

void Fft::forward(double* re, double* im) const {
  if (n_) transform(re, im, false);
}

void Fft::inverse(double* re, double* im) const {
  if (!n_) return;
  transform(re, im, true);
  scale(re, im);
}

void Fft::scale(double* re, double* im) const {
  const double scale = 1.0 / static_cast<double>(n_);
  for (size_t i = 0; i < n_; ++i) {
    re[i] *= scale;
    im[i] *= scale;
  }
}

}  // namespace tv
