// Integer helpers: the engine stores int32 positions and samples but computes products and sums in
// 64 bits, then saturates on the way back (a wrapped sample is a full-scale click).
#pragma once
#include <cstdint>
#include <limits>

namespace tv {

constexpr int32_t saturate32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

constexpr int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// |v| without the INT_MIN trap.
constexpr int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace tv
