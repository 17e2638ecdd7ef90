#include "effects/VstFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tv {

namespace {

constexpr float kLargest = 1073741824.0f;  // 2^30

// Branch-free, so the conversion loops below vectorise: NaN becomes silence, values beyond ±2^30
// (infinities included) stop there, the rest truncate toward zero.
inline int32_t sampleFromFloat(float v) {
  float scaled = v == v ? v * kVstFromFloat : 0.0f;
  scaled = std::min(std::max(scaled, -kLargest), kLargest);
  return static_cast<int32_t>(scaled);
}

// One lane of interleaved samples to floats, and floats back into one lane.
void laneToFloat(const int32_t* block, int ch, int lane, float* to, int32_t n) {
  for (int32_t i = 0; i < n; ++i) to[i] = static_cast<float>(block[size_t(i) * ch + lane]) * kVstToFloat;
}

void floatToLane(const float* from, int32_t* block, int ch, int lane, int32_t n) {
  for (int32_t i = 0; i < n; ++i) block[size_t(i) * ch + lane] = sampleFromFloat(from[i]);
}

// Stereo, the usual case, four frames at a time where the processor has SSE2 (the same roundings as
// the scalar conversions: to nearest into float, truncation back).
void stereoToFloat(const int32_t* block, float* left, float* right, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 k = _mm_set1_ps(kVstToFloat);
  for (; i + 4 <= n; i += 4) {
    const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 2 * i)));
    const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 2 * i + 4)));
    const __m128i l = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i r = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    _mm_storeu_ps(left + i, _mm_mul_ps(_mm_cvtepi32_ps(l), k));
    _mm_storeu_ps(right + i, _mm_mul_ps(_mm_cvtepi32_ps(r), k));
  }
#endif
  for (; i < n; ++i) {
    left[i] = static_cast<float>(block[2 * i]) * kVstToFloat;
    right[i] = static_cast<float>(block[2 * i + 1]) * kVstToFloat;
  }
}

void floatToStereo(const float* left, const float* right, int32_t* block, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 k = _mm_set1_ps(kVstFromFloat);
  const __m128 high = _mm_set1_ps(kLargest);
  const __m128 low = _mm_set1_ps(-kLargest);
  auto convert = [&](__m128 v) {
    const __m128 scaled = _mm_and_ps(_mm_mul_ps(v, k), _mm_cmpord_ps(v, v));  // NaN: 0
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, low), high));
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i l = convert(_mm_loadu_ps(left + i));
    const __m128i r = convert(_mm_loadu_ps(right + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 2 * i), _mm_unpacklo_epi32(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block + 2 * i + 4), _mm_unpackhi_epi32(l, r));
  }
#endif
  for (; i < n; ++i) {
    block[2 * i] = sampleFromFloat(left[i]);
    block[2 * i + 1] = sampleFromFloat(right[i]);
  }
}

}  // namespace

int32_t vstSampleFromFloat(float v) { return sampleFromFloat(v); }

VstFilter::VstFilter(SourceRef input, std::shared_ptr<VstPlugin> plugin)
    : FilterSource(std::move(input)), plugin_(std::move(plugin)) {
  if (plugin_) peakBound = 1 << 30;
}

VstFilter::~VstFilter() {
  if (plugin_) plugin_->stop();
}

bool VstFilter::startOnce() {
  if (started_ != 0) return started_ > 0;
  started_ = -1;
  if (!plugin_->usable() || !plugin_->canReplace()) return false;
  if (plugin_->start(static_cast<float>(sampleRate), kVstBlockFrames) != VstCall::Done) return false;
  lanes_ = std::max({plugin_->inputs(), plugin_->outputs(), int32_t{channels}});
  inStore_.assign(size_t(lanes_) * kVstBlockFrames, 0.0f);
  outStore_.assign(size_t(lanes_) * kVstBlockFrames, 0.0f);
  for (int32_t l = 0; l < lanes_; ++l) {
    in_.push_back(&inStore_[size_t(l) * kVstBlockFrames]);
    out_.push_back(&outStore_[size_t(l) * kVstBlockFrames]);
  }
  started_ = 1;
  return true;
}

void VstFilter::fail(int32_t* out, int32_t frames) {
  std::memset(out, 0, sizeof(int32_t) * size_t(frames) * channels);
  status = kSourceReadError;
}

void VstFilter::read(int32_t* out, int32_t frames) {
  if (!plugin_) {
    input->read(out, frames);
    return;
  }
  if (status != kSourceReady || !startOnce()) {
    input->read(out, frames);  // the position moves on as for any source
    fail(out, frames);
    return;
  }
  const int ch = channels;
  const int32_t lastOutput = std::max(plugin_->outputs(), 1) - 1;
  for (int32_t done = 0; done < frames;) {
    const int32_t n = std::min(frames - done, kVstBlockFrames);
    int32_t* block = out + size_t(done) * ch;
    input->read(block, n);
    if (ch == 2) stereoToFloat(block, in_[0], in_[1], n);
    for (int32_t l = 0; l < lanes_; ++l) {
      float* in = in_[l];
      if (l >= ch)
        std::fill(in, in + n, 0.0f);
      else if (ch != 2)
        laneToFloat(block, ch, l, in, n);
      std::fill(out_[l], out_[l] + n, 0.0f);
    }
    if (plugin_->process(in_.data(), out_.data(), n) != VstCall::Done) {
      fail(out, frames);
      return;
    }
    if (ch == 2) {
      floatToStereo(out_[0], out_[std::min(1, lastOutput)], block, n);
    } else {
      for (int c = 0; c < ch; ++c) floatToLane(out_[std::min(c, lastOutput)], block, ch, c, n);
    }
    done += n;
  }
}

}  // namespace tv
