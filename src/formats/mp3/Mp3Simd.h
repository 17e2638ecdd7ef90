// Four-float vectors through the compiler's generic vector extension (GCC and Clang): SSE on x86,
// plain scalar code where the target has no vector unit. Used by the few loops that dominate
// decoding time (IMDCT, synthesis windowing).
#pragma once
#include <cstdint>
#include <cstring>

// These helpers are inline and private to the decoder, so the note that passing vectors without
// SSE changes the calling convention (32-bit x86 built without -msse) concerns no interface.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace tv::mp3 {

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

inline Float4 load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }
inline void store4i(int32_t* p, Int4 v) { std::memcpy(p, &v, sizeof v); }
inline Float4 splat4(float x) { return Float4{x, x, x, x}; }
inline Float4 reverse4(Float4 v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }

}  // namespace tv::mp3
