// The test signal written through the system codecs under Wine and decoded again by ffmpeg
// natively: one second at 8 kHz of three tones and a little broadband noise, as 16-bit values,
// so both sides make the same samples without sharing a file.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace tvtest {

inline std::vector<int16_t> acmTestSignal() {
  std::vector<int16_t> v(8000);
  uint32_t seed = 12345;
  const double pi = 3.14159265358979323846;
  for (size_t i = 0; i < v.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 16) - 32768.0) / 32768.0 * 400.0;
    const double t = static_cast<double>(i) / 8000.0;
    const double x = 9000 * std::sin(2 * pi * 300 * t) + 5000 * std::sin(2 * pi * 1100 * t + 0.5) +
                     3000 * std::sin(2 * pi * 2500 * t + 1.0) + noise;
    v[i] = static_cast<int16_t>(std::lround(x));
  }
  return v;
}

// Signal-to-noise ratio in dB of `got` against `want` over their common length.
template <class A, class B>
double snrDb(const std::vector<A>& want, const std::vector<B>& got) {
  const size_t n = want.size() < got.size() ? want.size() : got.size();
  double s = 0, e = 0;
  for (size_t i = 0; i < n; ++i) {
    s += double(want[i]) * double(want[i]);
    e += (double(got[i]) - double(want[i])) * (double(got[i]) - double(want[i]));
  }
  return 10 * std::log10(s / (e > 0 ? e : 1e-9));
}

}  // namespace tvtest
