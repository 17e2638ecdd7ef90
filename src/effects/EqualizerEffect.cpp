#include "effects/EqualizerEffect.h"

#include <algorithm>
#include <cmath>

#include "core/Int.h"

namespace tv {

EqFilter::EqFilter(SourceRef wrapped, const EqCoefficients& h) : FilterSource(std::move(wrapped)), fft_(kFftSize) {
  // Kernel centred at index 2047 (linear phase); the output of circular convolution at index m
  // (m ≥ 4094) is then centred on input index m − 2047.
  kernelRe_.assign(kFftSize, 0.0);
  kernelIm_.assign(kFftSize, 0.0);
  double gainSum = 0;
  for (int32_t k = -kHalfTaps; k <= kHalfTaps; ++k) {
    const double c = h[static_cast<size_t>(std::abs(k))] / 32768.0;
    kernelRe_[static_cast<size_t>(kHalfTaps + k)] = c;
    gainSum += std::abs(c);
  }
  // Scrambled order on both sides of the product saves the two bit-reversal passes per block; the
  // inverse's 1/N goes into the kernel.
  fft_.forwardScrambled(kernelRe_.data(), kernelIm_.data());
  for (size_t i = 0; i < kFftSize; ++i) {
    kernelRe_[i] /= static_cast<double>(kFftSize);
    kernelIm_[i] /= static_cast<double>(kFftSize);
  }
  // The largest output any input within peakBound can give (rounding included), saturated.
  const double bound = std::ceil(gainSum * static_cast<double>(peakBound)) + 1;
  clampTo_ = bound >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(bound);
  peakBound = clampTo_;
  history_.assign(channels, std::vector<double>(kFftSize, 0.0));
  re_.assign(kFftSize, 0.0);
  im_.assign(kFftSize, 0.0);
  in_.assign(static_cast<size_t>(kHop) * channels, 0);
  out_.assign(static_cast<size_t>(kHop) * channels, 0);
  position_ = input->position();
}

void EqFilter::prime() {
  // The first block needs 2047 frames behind the first output frame and 2047 ahead of it.
  input->seek(saturate32(int64_t{position_} - kHalfTaps));
  std::vector<int32_t> lead(static_cast<size_t>(2 * kHalfTaps) * channels);
  input->read(lead.data(), 2 * kHalfTaps);
  const size_t ch = channels;
  for (size_t c = 0; c < ch; ++c) {
    std::vector<double>& h = history_[c];
    for (size_t i = 0; i < static_cast<size_t>(2 * kHalfTaps); ++i) h[i] = lead[i * ch + c];
  }
  offset_ = kHop;
  primed_ = true;
}

void EqFilter::nextBlock() {
  const size_t ch = channels;
  const size_t lead = 2 * kHalfTaps;
  input->read(in_.data(), kHop);
  for (size_t c = 0; c < ch; ++c) {
    double* h = history_[c].data();
    for (size_t i = 0; i < static_cast<size_t>(kHop); ++i) h[lead + i] = in_[i * ch + c];
  }
  const double limit = clampTo_;
  for (size_t c = 0; c < ch; c += 2) {
    const bool pair = c + 1 < ch;
    std::copy(history_[c].begin(), history_[c].end(), re_.begin());
    if (pair)
      std::copy(history_[c + 1].begin(), history_[c + 1].end(), im_.begin());
    else
      std::fill(im_.begin(), im_.end(), 0.0);
    fft_.forwardScrambled(re_.data(), im_.data());
    for (size_t i = 0; i < kFftSize; ++i) {
      const double a = re_[i], b = im_[i], kr = kernelRe_[i], ki = kernelIm_[i];
      re_[i] = a * kr - b * ki;
      im_[i] = a * ki + b * kr;
    }
    fft_.inverseScrambled(re_.data(), im_.data(), false);
    for (size_t i = 0; i < static_cast<size_t>(kHop); ++i) {
      out_[i * ch + c] = static_cast<int32_t>(std::nearbyint(std::clamp(re_[lead + i], -limit, limit)));
      if (pair) out_[i * ch + c + 1] = static_cast<int32_t>(std::nearbyint(std::clamp(im_[lead + i], -limit, limit)));
    }
  }
  // The last 4094 frames of input are the next block's lead.
  for (size_t c = 0; c < ch; ++c) std::copy(history_[c].end() - static_cast<ptrdiff_t>(lead), history_[c].end(), history_[c].begin());
  offset_ = 0;
}

void EqFilter::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  if (!primed_) prime();
  const size_t ch = channels;
  position_ = saturate32(int64_t{position_} + count);
  while (count > 0) {
    if (offset_ == kHop) nextBlock();
    const int32_t n = std::min(count, kHop - offset_);
    std::copy_n(out_.data() + static_cast<size_t>(offset_) * ch, static_cast<size_t>(n) * ch, buffer);
    buffer += static_cast<size_t>(n) * ch;
    offset_ += n;
    count -= n;
  }
}

void EqFilter::seek(int32_t frame) {
  position_ = frame;
  primed_ = false;
}

SourceRef EqualizerEffect::build(SourceRef source) {
  const EqCoefficients h = eqCoefficients(eqResponse(points_, source->sampleRate));
  const bool flat = h[0] == 32768 && std::all_of(h.begin() + 1, h.end(), [](int32_t v) { return v == 0; });
  if (flat) return source;  // unity at every frequency: the input itself, bit for bit
  return makeSource<EqFilter>(source, h);
}

}  // namespace tv
