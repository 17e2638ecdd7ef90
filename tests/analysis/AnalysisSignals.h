// Signals shared by the analysis tests: sines on the internal sample scale, interleaved.
#pragma once
#include <cmath>
#include <cstdint>
#include <array>
#include <numbers>
#include <vector>

namespace analysis_test {

// `frames` frames of a sine of `hz` at amplitude `amplitude` in channel `channel` of `channels`
// (the other channel silent), starting at phase 0 on frame `from` (silence before it).
inline std::vector<int32_t> sine(int32_t rate, int channels, int32_t frames, double hz, double amplitude,
                                 int channel = 0, int32_t from = 0) {
  std::vector<int32_t> out(static_cast<size_t>(frames) * channels, 0);
  for (int32_t i = from; i < frames; ++i)
    out[static_cast<size_t>(i) * channels + channel] =
        static_cast<int32_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * (i - from) / rate)));
  return out;
}

inline int peakBin(const std::array<int8_t, 2048>& levels) {
  int best = 0;
  for (int k = 1; k < 2048; ++k)
    if (levels[k] > levels[best]) best = k;
  return best;
}

}  // namespace analysis_test
