#include "formats/mp3/Mp3Synthesis.h"

#include <cmath>
#include <cstring>

#include "formats/mp3/Mp3Simd.h"
#include "formats/mp3/Mp3SynthesisWindow.h"

namespace tv::mp3 {

namespace {

constexpr double kPi = 3.14159265358979323846;

// DCT-II, X[k] = Σ x[n]·cos(π(2n+1)k / 2N), by Lee's even/odd split: the even outputs are the
// half-size DCT of x[n] + x[N-1-n], the odd ones sums of neighbours of the half-size DCT of
// (x[n] - x[N-1-n]) / (2 cos(π(2n+1) / 2N)).
template <int N>
struct Dct2 {
  static const float* factors() {
    static const struct F {
      float f[N / 2];
      F() {
        for (int n = 0; n < N / 2; ++n) f[n] = static_cast<float>(0.5 / std::cos(kPi * (2 * n + 1) / (2.0 * N)));
      }
    } table;
    return table.f;
  }
  __attribute__((always_inline)) static void run(const float* in, float* out) {
    const float* f = factors();
    alignas(16) float a[N / 2], b[N / 2], ea[N / 2], eb[N / 2];
    if constexpr (N >= 8) {
      for (int n = 0; n < N / 2; n += 4) {
        const Float4 lo = load4(in + n);
        const Float4 hi = reverse4(load4(in + N - 4 - n));
        store4(a + n, lo + hi);
        store4(b + n, (lo - hi) * load4(f + n));
      }
    } else {
      for (int n = 0; n < N / 2; ++n) {
        a[n] = in[n] + in[N - 1 - n];
        b[n] = (in[n] - in[N - 1 - n]) * f[n];
      }
    }
    Dct2<N / 2>::run(a, ea);
    Dct2<N / 2>::run(b, eb);
    if constexpr (N >= 8) {
      // out[2k] = ea[k], out[2k + 1] = eb[k] + eb[k + 1] (eb[N/2] = 0), four lanes at a time and
      // stored whole: scalar stores read back as vectors would stall the store forwarding.
      constexpr int kBlocks = N / 8;
      Float4 even[kBlocks], odd[kBlocks];
      for (int j = 0; j < kBlocks; ++j) {
        even[j] = load4(ea + 4 * j);
        odd[j] = load4(eb + 4 * j);
      }
      for (int j = 0; j < kBlocks; ++j) {
        const Float4 next = j + 1 < kBlocks ? odd[j + 1] : splat4(0.0f);
        const Float4 sums = odd[j] + __builtin_shufflevector(odd[j], next, 1, 2, 3, 4);
        store4(out + 8 * j, __builtin_shufflevector(even[j], sums, 0, 4, 1, 5));
        store4(out + 8 * j + 4, __builtin_shufflevector(even[j], sums, 2, 6, 3, 7));
      }
    } else {
      for (int k = 0; k < N / 2 - 1; ++k) {
        out[2 * k] = ea[k];
        out[2 * k + 1] = eb[k] + eb[k + 1];
      }
      out[N - 2] = ea[N / 2 - 1];
      out[N - 1] = eb[N / 2 - 1];
    }
  }
};

template <>
struct Dct2<1> {
  __attribute__((always_inline)) static void run(const float* in, float* out) { out[0] = in[0]; }
};

// The window D as floats, row i of 64: D[64i + j].
struct Window {
  alignas(16) float d[512];
  Window() {
    for (int i = 0; i <= 256; ++i) d[i] = static_cast<float>(kSynthesisWindowHalf[i] / 65536.0);
    for (int i = 257; i < 512; ++i) {
      const int mirror = 512 - i;
      d[i] = mirror % 64 == 0 ? d[mirror] : -d[mirror];
    }
  }
};

const Window& window() {
  static const Window w;
  return w;
}

}  // namespace

SynthesisFilter::SynthesisFilter(float scale) {
  const float* d = window().d;
  for (int i = 0; i < 512; ++i) window_[i] = d[i] * scale;
  reset();
}

void SynthesisFilter::reset() {
  std::memset(v_, 0, sizeof v_);
  head_ = 0;
}

void SynthesisFilter::process(const float* subbands, float* out, int stride) {
  // Matrixing, V[i] = Σ S[k]·cos((16 + i)(2k + 1)π/64), from the 32-point DCT-II X of S:
  // V[0..15] = X[16..31], V[16] = 0, V[17..48] = -X[31..0], V[49..63] = -X[1..15].
  head_ = (head_ + 15) & 15;
  float x[32];
  Dct2<32>::run(subbands, x);
  float* v = v_[head_];
  for (int i = 0; i < 16; i += 4) store4(v + i, load4(x + 16 + i));
  v[16] = 0.0f;
  for (int m = 0; m < 32; m += 4) store4(v + 17 + m, -reverse4(load4(x + 28 - m)));  // v[17 + m] = -x[31 - m]
  for (int m = 0; m < 12; m += 4) store4(v + 49 + m, -load4(x + 1 + m));             // v[49 + m] = -x[1 + m]
  for (int i = 61; i < 64; ++i) v[i] = -x[i - 48];

  // Windowing: sample j = Σ over i < 8 of V_{2i}[j]·D[64i + j] + V_{2i+1}[32 + j]·D[64i + 32 + j],
  // V_m being the vector m slots old.
  const float* d = window_;
  Float4 acc[8];
  for (int q = 0; q < 8; ++q) acc[q] = splat4(0.0f);
  for (int i = 0; i < 8; ++i) {
    const float* even = v_[(head_ + 2 * i) & 15];
    const float* odd = v_[(head_ + 2 * i + 1) & 15] + 32;
    const float* d0 = d + 64 * i;
    const float* d1 = d0 + 32;
#define TV_SYNTH_LANE(q) acc[q] += load4(even + 4 * q) * load4(d0 + 4 * q) + load4(odd + 4 * q) * load4(d1 + 4 * q)
    TV_SYNTH_LANE(0);
    TV_SYNTH_LANE(1);
    TV_SYNTH_LANE(2);
    TV_SYNTH_LANE(3);
    TV_SYNTH_LANE(4);
    TV_SYNTH_LANE(5);
    TV_SYNTH_LANE(6);
    TV_SYNTH_LANE(7);
#undef TV_SYNTH_LANE
  }
  if (stride == 1) {
    for (int q = 0; q < 8; ++q) store4(out + 4 * q, acc[q]);
  } else {
    for (int q = 0; q < 8; ++q)
      for (int k = 0; k < 4; ++k) out[(4 * q + k) * stride] = acc[q][k];
  }
}

}  // namespace tv::mp3
