// Radix-2 complex FFT of size 2^k on split real and imaginary arrays, with the Hamming window the
// analysis and noise-reduction code applies before transforming. Tables (bit reversal, twiddles,
// window) are built once per object; transforms are const, so one object serves several threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tv {

class Fft {
 public:
  // size must be a power of two from 2 to 2^24; anything else gives an unusable object (size() 0).
  explicit Fft(size_t size);

  size_t size() const { return n_; }
  // X[k] = Σ x[j] e^(−2πi jk/N), in place, unscaled.
  void forward(double* re, double* im) const;
  // x[j] = (1/N) Σ X[k] e^(+2πi jk/N), in place: inverse(forward(x)) = x.
  void inverse(double* re, double* im) const;
  // 0.54 − 0.46 cos(2πi/N), i = 0 … N − 1.
  const std::vector<double>& window() const { return window_; }
  // cos and sin of 2πi/N, i = 0 … N − 1.
  double cosine(size_t i) const { return cos_[i]; }
  double sine(size_t i) const { return sin_[i]; }

 private:
  void transform(double* re, double* im, double sign) const;

  size_t n_ = 0;
  std::vector<uint32_t> reversed_;          // bit-reversed index of every i
  std::vector<double> cos_, sin_;           // 2πi/N
  std::vector<double> twRe_, twIm_;         // stage of half-length m at [m, 2m): e^(−2πi j/2m)
  std::vector<double> window_;
};

}  // namespace tv
