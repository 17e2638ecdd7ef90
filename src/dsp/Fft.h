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
  // The same transforms without the bit-reversal permutation, for convolution: forwardScrambled
  // leaves X in bit-reversed order, inverseScrambled takes its input in that order and returns x
  // in natural order (unscaled: N·x, for callers that fold 1/N into a kernel). Products of two
  // scrambled spectra are the scrambled product.
  void forwardScrambled(double* re, double* im) const;
  void inverseScrambled(double* re, double* im, bool scaled = true) const;
  // 0.54 − 0.46 cos(2πi/N), i = 0 … N − 1.
  const std::vector<double>& window() const { return window_; }
  // cos and sin of 2πi/N, i = 0 … N − 1.
  double cosine(size_t i) const { return cos_[i]; }
  double sine(size_t i) const { return sin_[i]; }

 private:
  void transform(double* re, double* im, bool inverse) const;
  void passes(double* re, double* im, bool inverse) const;  // the butterflies, from bit-reversed order
  void scale(double* re, double* im) const;

  size_t n_ = 0;
  int bits_ = 0;
  std::vector<uint32_t> reversed_;          // bit-reversed index of every i
  std::vector<double> cos_, sin_;           // 2πi/N
  std::vector<double> twRe_, twIm_;         // stage of half-length m at [m, 2m): e^(−2πi j/2m)
  std::vector<double> twImInv_;             // the conjugate twiddles of the inverse
  std::vector<double> window_;
};

}  // namespace tv
