#include "pipeline/PeakLimiter.h"

#include <algorithm>
#include <cstring>
#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "core/Int.h"
#include "dsp/Gain.h"
#include "store/Sound.h"

namespace tv {

namespace {

constexpr int32_t kMaxCeiling = 0x3FFFFF;

// The reach grows with the distance from zero on either side, so a window's largest and smallest
// samples carry its peak; a 32-bit scan for them vectorises where a 64-bit running reach does not.
struct Extremes {
  int32_t hi = 0, lo = 0;
};

Extremes extremesOf(const int32_t* v, size_t n) {
  Extremes e;
  for (size_t i = 0; i < n; ++i) {
    e.hi = std::max(e.hi, v[i]);
    e.lo = std::min(e.lo, v[i]);
  }
  return e;
}

#if defined(__i386__) || defined(__x86_64__)
// Four samples at a time with SSE2 (which has no 32-bit minimum or maximum: a compare and a
// select); the 32-bit Windows build assumes no SSE2, so it is chosen at run time there.
__attribute__((target("sse2"))) Extremes extremesOfSse2(const int32_t* v, size_t n) {
  __m128i hi = _mm_setzero_si128(), lo = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
    const __m128i above = _mm_cmpgt_epi32(x, hi), below = _mm_cmplt_epi32(x, lo);
    hi = _mm_or_si128(_mm_and_si128(above, x), _mm_andnot_si128(above, hi));
    lo = _mm_or_si128(_mm_and_si128(below, x), _mm_andnot_si128(below, lo));
  }
  alignas(16) int32_t his[4], los[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(his), hi);
  _mm_store_si128(reinterpret_cast<__m128i*>(los), lo);
  Extremes e = extremesOf(v + i, n - i);
  for (int k = 0; k < 4; ++k) {
    e.hi = std::max(e.hi, his[k]);
    e.lo = std::min(e.lo, los[k]);
  }
  return e;
}

Extremes scan(const int32_t* v, size_t n) {
#if defined(__SSE2__)
  return extremesOfSse2(v, n);
#else
  static const bool sse2 = __builtin_cpu_supports("sse2");
  return sse2 ? extremesOfSse2(v, n) : extremesOf(v, n);
#endif
}
#else
Extremes scan(const int32_t* v, size_t n) { return extremesOf(v, n); }
#endif

}  // namespace

PeakLimiter::PeakLimiter(SourceRef wrapped, int32_t limit) : FilterSource(std::move(wrapped)) {
  ceiling_ = std::clamp(limit, 1, kMaxCeiling);
  peakBound = ceiling_;
  window_ = std::clamp(sampleRate / 35, 20, 8192);
  for (auto& b : buffers_) b.assign(static_cast<size_t>(window_) * channels, 0);
  position_ = input->position();
}

int32_t PeakLimiter::windowGain(int64_t peak, int32_t ceiling) {
  if (peak <= ceiling) return UNITY_GAIN;
  int64_t g = (int64_t{ceiling} * 512 / ((peak + 64) >> 6)) * 512;
  return static_cast<int32_t>(std::min<int64_t>(g, UNITY_GAIN));
}

void PeakLimiter::readWindow(int slot) {
  std::vector<int32_t>& b = buffers_[order_[slot]];
  input->read(b.data(), window_);
  const Extremes e = scan(b.data(), b.size());
  const int64_t peak = std::max<int64_t>({0, sampleReach(e.hi), sampleReach(e.lo)});
  gains_[slot] = windowGain(peak, ceiling_);
}

void PeakLimiter::rampTo(int64_t target) {
  // The remainder is taken at once and the rest spread evenly, so the window ends on the target.
  int64_t change = target - gain_;
  gain_ += change % window_;
  step_ = change / window_;
}

void PeakLimiter::prime() {
  if (input->position() != position_) input->seek(position_);
  for (int slot = 0; slot < 3; ++slot) readWindow(slot);
  gain_ = gains_[0];
  previousGain_ = gains_[0];
  rampTo(std::min(gains_[0], gains_[1]));
  offset_ = 0;
  primed_ = true;
}

void PeakLimiter::shiftWindows() {
  previousGain_ = gains_[0];
  int recycled = order_[0];
  order_[0] = order_[1];
  order_[1] = order_[2];
  order_[2] = recycled;
  gains_[0] = gains_[1];
  gains_[1] = gains_[2];
  readWindow(2);
  int64_t average = (int64_t{previousGain_} + gains_[0] + gains_[1] + gains_[2]) >> 2;
  rampTo(std::min<int64_t>({average, gains_[0], gains_[1]}));
  offset_ = 0;
}

void PeakLimiter::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  if (!primed_) prime();
  const int ch = channels;
  position_ = saturate32(int64_t{position_} + count);
  while (count > 0) {
    if (offset_ == window_) shiftWindows();
    int32_t n = std::min(count, window_ - offset_);
    const int32_t* src = buffers_[order_[0]].data() + static_cast<size_t>(offset_) * ch;
    if (gain_ == UNITY_GAIN && step_ == 0) {
      std::memcpy(buffer, src, sizeof(int32_t) * static_cast<size_t>(n) * ch);
    } else {
      for (int32_t i = 0; i < n; ++i) {
        const int32_t g = static_cast<int32_t>(std::clamp<int64_t>(gain_, 0, UNITY_GAIN));
        for (int c = 0; c < ch; ++c) {
          int32_t v = gainMultiply(src[i * ch + c], g);
          buffer[i * ch + c] = std::clamp(v, -ceiling_ - 16, ceiling_);
        }
        gain_ += step_;
      }
    }
    buffer += static_cast<size_t>(n) * ch;
    offset_ += n;
    count -= n;
  }
}

void PeakLimiter::seek(int32_t frame) {
  position_ = frame;
  primed_ = false;
}

}  // namespace tv
