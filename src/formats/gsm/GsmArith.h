// The fixed-point operations GSM 06.10 is defined with: 16-bit words and 32-bit long words,
// saturating where the standard saturates. Shifts of negative values are written as divisions by
// powers of two that round toward minus infinity (right) or as multiplications (left).
#pragma once
#include <cstdint>

namespace tv::gsm {

constexpr int16_t kMinWord = -32768;
constexpr int16_t kMaxWord = 32767;

inline int16_t sat16(int32_t v) {
  return static_cast<int16_t>(v < kMinWord ? kMinWord : (v > kMaxWord ? kMaxWord : v));
}
inline int32_t satL(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

inline int16_t add(int16_t a, int16_t b) { return sat16(int32_t{a} + b); }
inline int16_t sub(int16_t a, int16_t b) { return sat16(int32_t{a} - b); }

// (a × b) >> 15, with −1 × −1 giving the largest word.
inline int16_t mult(int16_t a, int16_t b) {
  if (a == kMinWord && b == kMinWord) return kMaxWord;
  return static_cast<int16_t>((int32_t{a} * b) >> 15);
}
// Rounded (a × b) >> 15.
inline int16_t mult_r(int16_t a, int16_t b) {
  if (a == kMinWord && b == kMinWord) return kMaxWord;
  return static_cast<int16_t>((int32_t{a} * b + 16384) >> 15);
}
inline int16_t abs_s(int16_t a) { return a == kMinWord ? kMaxWord : static_cast<int16_t>(a < 0 ? -a : a); }

// 2 × a × b as a long word.
inline int32_t L_mult(int16_t a, int16_t b) { return satL(int64_t{a} * b * 2); }
inline int32_t L_add(int32_t a, int32_t b) { return satL(int64_t{a} + b); }

// Left shift that never shifts a negative value (n ≥ 0).
inline int32_t shl(int32_t a, int n) { return static_cast<int32_t>(int64_t{a} * (int64_t{1} << n)); }

// Number of left shifts that normalise a (bit 30 set for positives, clear for negatives);
// 0 for 0.
inline int norm(int32_t a) {
  if (a == 0) return 0;
  uint32_t x = static_cast<uint32_t>(a < 0 ? ~a : a);
  int n = 0;
  while (!(x & 0x40000000u)) {
    x <<= 1;
    ++n;
    if (n >= 31) break;
  }
  return n;
}

// num / den as a 15-bit fraction, for 0 ≤ num ≤ den, den > 0.
inline int16_t div_s(int16_t num, int16_t den) {
  if (num == 0 || den <= 0) return 0;
  int32_t L_num = num;
  const int32_t L_den = den;
  int16_t div = 0;
  for (int k = 0; k < 15; ++k) {
    div = static_cast<int16_t>(div * 2);
    L_num *= 2;
    if (L_num >= L_den) {
      L_num -= L_den;
      ++div;
    }
  }
  return div;
}

}  // namespace tv::gsm
