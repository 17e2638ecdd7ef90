// 8.24 fixed-point gain arithmetic shared by the store, the limiter and the effects.
#pragma once
#include <cstdint>

#include "core/Int.h"

namespace tv {

// s × g / 2^24 computed as three partial products, exactly as the effects always have (so results
// are bit-identical), but in 64 bits so large gains on loud samples saturate instead of wrapping.
// gainProduct is the unsaturated 64-bit result, for stages that sum several products and
// saturate once.
inline int64_t gainProduct(int32_t s, int32_t g) {
  const int64_t sHi = s >> 12;          // arithmetic shift: floor
  const int64_t sLo = s & 0xFFF;        // low 12 bits, always positive
  const int64_t gHi = g >> 12;
  const int64_t gLo = g & 0xFFF;
  return ((sHi * gLo) >> 12) + ((sLo * gHi) >> 12) + sHi * gHi;
}

inline int32_t gainMultiply(int32_t s, int32_t g) { return saturate32(gainProduct(s, g)); }

}  // namespace tv
