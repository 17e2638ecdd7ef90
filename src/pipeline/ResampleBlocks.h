// A conversion with few phases (2:1, 3:2, 1:2 …) computed a block at a time by fast convolution:
// every row of the table is convolved with a block of input through the FFT, and each output is
// then read at its input index and phase. Per output this costs a few dozen operations where the
// direct dot product costs one multiply-add per tap (hundreds for a long filter).
//
// Stereo frames travel as one complex signal (left real, right imaginary): the rows are real, so
// the two channels come apart again in the result. For 2:1, where every other input index is
// needed, the spectrum is folded in half before the inverse transform, which then has half the
// size. The arithmetic is in double precision, so rounding sits far below the direct path's.
#pragma once
#include <cstdint>
#include <vector>

#include "dsp/Fft.h"
#include "pipeline/Resampler.h"

namespace tv {

class ResampleBlocks {
 public:
  // Whether the block path serves this table and channel count better than the dot product.
  static bool suits(const ResampleTable& table, int channels);

  explicit ResampleBlocks(const ResampleTable& table);

  // Frames of input a block reads, and how far past the block's first index it answers.
  int64_t frames() const { return static_cast<int64_t>(n_); }
  int64_t reach() const { return static_cast<int64_t>(n_) - taps_; }

  // `x` holds frames() interleaved frames from input index first − half on.
  void compute(const float* x, int channels);
  // The output of `phase` at input index first + d (0 ≤ d ≤ reach()), channel c (0 or 1).
  // Halving: the outputs at d, d + 2, d + 4 … stand side by side from here on (channel 0 in the
  // first array, channel 1 in the second).
  bool halving() const { return fold_; }
  const double* halvingRun(int64_t d, int c) const { return (c ? zIm_ : zRe_).data() + (d + taps_ - 1) / 2; }
  double at(int32_t phase, int64_t d, int c) const {
    const size_t i = static_cast<size_t>(d + taps_ - 1);
    if (fold_) return (c ? zIm_ : zRe_)[i / 2];
    return (c ? zIm_ : zRe_)[static_cast<size_t>(phase) * n_ + i];
  }

 private:
  size_t n_;
  int32_t taps_, phases_;
  bool fold_;  // one phase, step 2: only even indices are read
  Fft fft_, half_;
  std::vector<double> gRe_, gIm_;  // the reversed rows' spectra, scrambled, scaled by 1/n
  std::vector<double> re_, im_;    // the input block's spectrum
  std::vector<double> zRe_, zIm_;  // the results, per phase
};

}  // namespace tv
