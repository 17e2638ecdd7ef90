// Conversions between stored sample formats and the internal scale (16-bit × 16, full scale
// ±524288). Writers saturate: a value beyond the format's range is clipped, never wrapped.
#pragma once
#include <cmath>
#include <cstdint>

#include "core/Int.h"

namespace tv {

inline int32_t fromU8(uint8_t b) { return (int32_t{b} - 128) * 4096; }
inline int32_t fromS16(int16_t s) { return int32_t{s} * 16; }
inline int32_t fromS24(int32_t s24) { return s24 >> 4; }  // s24 sign-extended; the low 4 bits go
// Rounds the 12 dropped bits without the overflow of (s + 2048) >> 12 near the top of the range.
inline int32_t fromS32(int32_t s) { return (s >> 12) + ((s >> 11) & 1); }

// Float files use ±1.0 = ±524288; values beyond 8× full scale are clipped and NaN reads as 0.
constexpr int32_t kFloatHeadroom = 0x3FFFFF;
inline int32_t fromFloat(double f) {
  if (!(f == f)) return 0;
  double v = std::nearbyint(f * 524288.0);
  if (v > kFloatHeadroom) return kFloatHeadroom;
  if (v < -kFloatHeadroom) return -kFloatHeadroom;
  return static_cast<int32_t>(v);
}

inline uint8_t toU8(int32_t v) {
  int64_t s = (int64_t{v} + 2048) >> 12;
  return static_cast<uint8_t>(clamp64(s, -128, 127) + 128);
}
// Clamped before rounding, in 32 bits: the same values as clamping (v + 8) >> 4 in 64 bits, and a
// loop of these converts eight samples per instruction.
inline int16_t toS16(int32_t v) {
  v = v < -524296 ? -524296 : v > 524279 ? 524279 : v;
  return static_cast<int16_t>((v + 8) >> 4);
}
inline int32_t toS24(int32_t v) { return static_cast<int32_t>(clamp64(int64_t{v} * 16, -8388608, 8388607)); }
inline int32_t toS32(int32_t v) { return saturate32(int64_t{v} * 4096); }
inline float toFloat(int32_t v) { return static_cast<float>(v / 524288.0); }

}  // namespace tv
