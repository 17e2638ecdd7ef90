/*
 * Builds the bit-reversal, cosine, sine, Hamming-window and per-stage twiddle tables once in the
 * constructor. Forward and inverse share one in-place transform that permutes the arrays into
 * bit-reversed order and then runs log2 N butterfly stages. The inverse flips the sign of the
 * twiddles' imaginary parts and divides by N afterwards. A rejected size leaves n_ at 0, and both
 * transforms then return without touching the arrays.
 */
#include "dsp/Fft.h"

#include <cmath>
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
  twRe_.assign(n_, 0.0);
  twIm_.assign(n_, 0.0);
  // For N = 8 the stages fill indexes 1, then 2–3, then 4–7, taking every 4th, 2nd and 1st cosine;
  // index 0 stays unused.
  for (size_t m = 1; m < n_; m <<= 1) {
    const size_t stride = n_ / (2 * m);
    for (size_t j = 0; j < m; ++j) {
      twRe_[m + j] = cos_[j * stride];
      twIm_[m + j] = -sin_[j * stride];
    }
  }
}

void Fft::transform(double* re, double* im, double sign) const {
  for (size_t i = 0; i < n_; ++i) {
    const size_t r = reversed_[i];
    // Swapping only when r > i exchanges each pair once; a second swap at r would undo the first.
    if (r > i) {
      std::swap(re[i], re[r]);
      std::swap(im[i], im[r]);
    }
  }
  for (size_t m = 1; m < n_; m <<= 1) {
    const double* wr = twRe_.data() + m;
    const double* wi = twIm_.data() + m;
    for (size_t g = 0; g < n_; g += 2 * m) {
      double* ar = re + g;
      double* ai = im + g;
      double* br = ar + m;
      double* bi = ai + m;
      for (size_t j = 0; j < m; ++j) {
        const double c = wr[j], s = sign * wi[j];
        const double tr = br[j] * c - bi[j] * s;
        const double ti = br[j] * s + bi[j] * c;
        br[j] = ar[j] - tr;
        bi[j] = ai[j] - ti;
        ar[j] += tr;
        ai[j] += ti;
      }
    }
  }
}

void Fft::forward(double* re, double* im) const {
  if (n_) transform(re, im, 1.0);
}

void Fft::inverse(double* re, double* im) const {
  if (!n_) return;
  transform(re, im, -1.0);
  const double scale = 1.0 / static_cast<double>(n_);
  for (size_t i = 0; i < n_; ++i) {
    re[i] *= scale;
    im[i] *= scale;
  }
}

}  // namespace tv
