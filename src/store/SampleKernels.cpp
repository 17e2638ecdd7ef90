#include "store/SampleKernels.h"

#include <algorithm>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define TV_KERNELS_X86 1
#endif

namespace tv {

namespace {

void foldPlain(const int32_t* s, size_t count, PeakLanes& lanes) {
  for (size_t i = 0; i + 4 <= count; i += 4)
    for (size_t k = 0; k < 4; ++k) {
      lanes.hi[k] = std::max(lanes.hi[k], s[i + k]);
      lanes.lo[k] = std::min(lanes.lo[k], s[i + k]);
    }
}

void widenPlain(const uint8_t* in, int32_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto v = static_cast<int16_t>(static_cast<uint16_t>(in[2 * i] | (in[2 * i + 1] << 8)));
    out[i] = int32_t{v} * 16;
  }
}

#ifdef TV_KERNELS_X86
// force_align_arg_pointer: 32-bit Windows keeps the stack only 4-byte aligned, and a spilled
// 16-byte register would fault there.
#define TV_SSE2 __attribute__((target("sse2"), force_align_arg_pointer))

// Picks by a comparison mask: SSE2 has no 32-bit max or min.
#define TV_PICK(mask, a, b) _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b))

TV_SSE2 void foldSse2(const int32_t* s, size_t count, PeakLanes& lanes) {
  __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.hi));
  __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.lo));
  size_t i = 0;
  // Two chains of highs and lows: each step of one waits for its previous step, so two halve the
  // wait. Each vector holds samples i … i + 3, so lane k keeps taking sample k modulo 4.
  if (count >= 8) {
    __m128i hi2 = hi, lo2 = lo;
    for (; i + 8 <= count; i += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
      hi = TV_PICK(_mm_cmpgt_epi32(a, hi), a, hi);
      lo = TV_PICK(_mm_cmplt_epi32(a, lo), a, lo);
      hi2 = TV_PICK(_mm_cmpgt_epi32(b, hi2), b, hi2);
      lo2 = TV_PICK(_mm_cmplt_epi32(b, lo2), b, lo2);
    }
    hi = TV_PICK(_mm_cmpgt_epi32(hi2, hi), hi2, hi);
    lo = TV_PICK(_mm_cmplt_epi32(lo2, lo), lo2, lo);
  }
  for (; i + 4 <= count; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    hi = TV_PICK(_mm_cmpgt_epi32(v, hi), v, hi);
    lo = TV_PICK(_mm_cmplt_epi32(v, lo), v, lo);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes.hi), hi);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes.lo), lo);
}

TV_SSE2 void widenSse2(const uint8_t* in, int32_t* out, size_t count) {
  const __m128i zero = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
    // Each sample into the top half of a 32-bit lane, then an arithmetic shift: sign kept, × 16.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_srai_epi32(_mm_unpacklo_epi16(zero, v), 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_srai_epi32(_mm_unpackhi_epi16(zero, v), 12));
  }
  widenPlain(in + 2 * i, out + i, count - i);
}

bool hasSse2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
  }();
  return has;
}
#endif

}  // namespace

bool kernelPathAvailable(KernelPath path) {
  if (path == KernelPath::Plain) return true;
#ifdef TV_KERNELS_X86
  return hasSse2();
#else
  return false;
#endif
}

KernelPath bestKernelPath() { return kernelPathAvailable(KernelPath::Sse2) ? KernelPath::Sse2 : KernelPath::Plain; }

void foldPeakLanes(const int32_t* samples, size_t count, PeakLanes& lanes, KernelPath path) {
#ifdef TV_KERNELS_X86
  if (path == KernelPath::Sse2 && hasSse2()) return foldSse2(samples, count, lanes);
#endif
  (void)path;
  foldPlain(samples, count, lanes);
}

void widenS16(const uint8_t* in, int32_t* out, size_t count, KernelPath path) {
#ifdef TV_KERNELS_X86
  if (path == KernelPath::Sse2 && hasSse2()) return widenSse2(in, out, count);
#endif
  (void)path;
  widenPlain(in, out, count);
}

}  // namespace tv
