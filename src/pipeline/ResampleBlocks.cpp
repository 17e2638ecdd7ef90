#include "pipeline/ResampleBlocks.h"

#include <algorithm>

namespace tv {

namespace {

size_t blockSize(int32_t taps) {
  size_t n = 4096;
  while (n < 4 * static_cast<size_t>(taps)) n *= 2;
  return n;
}

}  // namespace

bool ResampleBlocks::suits(const ResampleTable& table, int channels) {
  // Every phase costs an inverse transform per block: past a few phases the dot product wins.
  return (channels == 1 || channels == 2) && table.phases <= 4 && table.taps >= 64;
}

ResampleBlocks::ResampleBlocks(const ResampleTable& table)
    : n_(blockSize(table.taps)), taps_(table.taps), phases_(table.phases),
      fold_(table.phases == 1 && table.step == 2), fft_(n_), half_(n_ / 2),
      gRe_(static_cast<size_t>(phases_) * n_), gIm_(gRe_.size()), re_(n_), im_(n_) {
  // The output at input index i is Σ row[k] x[i − half + k]: the convolution of x with the row
  // reversed, read taps − 1 − half = half places later (at() adds taps − 1 from the block's start).
  const double scale = 1.0 / static_cast<double>(n_);
  for (int32_t j = 0; j < phases_; ++j) {
    double* gr = gRe_.data() + static_cast<size_t>(j) * n_;
    double* gi = gIm_.data() + static_cast<size_t>(j) * n_;
    const double* row = table.row(j);
    for (int32_t m = 0; m < taps_; ++m) gr[m] = row[taps_ - 1 - m] * scale;
    fft_.forwardScrambled(gr, gi);
  }
  if (fold_) {
    zRe_.resize(n_ / 2), zIm_.resize(n_ / 2);
  } else {
    zRe_.resize(static_cast<size_t>(phases_) * n_), zIm_.resize(zRe_.size());
  }
}

void ResampleBlocks::compute(const float* x, int channels) {
  if (channels == 2) {
    for (size_t i = 0; i < n_; ++i) re_[i] = x[2 * i], im_[i] = x[2 * i + 1];
  } else {
    for (size_t i = 0; i < n_; ++i) re_[i] = x[i];
    std::fill(im_.begin(), im_.end(), 0.0);
  }
  fft_.forwardScrambled(re_.data(), im_.data());
  if (fold_) {
    // Scrambled order keeps X[k] and X[k + n/2] side by side (2r and 2r + 1), and the folded pair
    // sits at r of the half-size scrambled order: the even samples of the product's inverse.
    const double* gr = gRe_.data();
    const double* gi = gIm_.data();
    for (size_t r = 0; r < n_ / 2; ++r) {
      const size_t a = 2 * r, b = a + 1;
      zRe_[r] = (re_[a] * gr[a] - im_[a] * gi[a]) + (re_[b] * gr[b] - im_[b] * gi[b]);
      zIm_[r] = (re_[a] * gi[a] + im_[a] * gr[a]) + (re_[b] * gi[b] + im_[b] * gr[b]);
    }
    half_.inverseScrambled(zRe_.data(), zIm_.data(), false);
    return;
  }
  for (int32_t j = 0; j < phases_; ++j) {
    const size_t o = static_cast<size_t>(j) * n_;
    const double* gr = gRe_.data() + o;
    const double* gi = gIm_.data() + o;
    double* zr = zRe_.data() + o;
    double* zi = zIm_.data() + o;
    for (size_t k = 0; k < n_; ++k) {
      zr[k] = re_[k] * gr[k] - im_[k] * gi[k];
      zi[k] = re_[k] * gi[k] + im_[k] * gr[k];
    }
    fft_.inverseScrambled(zr, zi, false);
  }
}

}  // namespace tv
