// The spectrum at a position: 4096 frames from the position, each channel windowed (Hamming,
// divisor N) and transformed on its own, the magnitudes |X| / N of bins 0 … 2047 as signed dB bytes.
#pragma once
#include <array>
#include <cstdint>

#include "store/SampleStream.h"

namespace tv {

constexpr int kSpectrumOrder = 12;
constexpr int kSpectrumPoints = 1 << kSpectrumOrder;  // transform size
constexpr int kSpectrumBins = kSpectrumPoints / 2;
// The magnitude |X| / N that reads 0 dB (65536 × √2). A full-scale sine (amplitude 524288) peaks at
// about 0.27 × 524288 under the window, +3.7 dB; silence reads −127.
constexpr double kMagnitudeReference = 92682.0;
constexpr int kSpectrumFloorDb = -127;

// 20 × log10(magnitude / 92682) rounded half away from zero, limited to −127 … 127; 0 gives −127.
int magnitudeToDb(double magnitude);
// The same from the squared magnitude.
int squaredMagnitudeToDb(double squared);

struct Spectrum {
  int32_t rate = 0;
  int channels = 0;  // 1 or 2; 0 for none yet
  std::array<std::array<int8_t, kSpectrumBins>, 2> levels{};  // [channel][bin], dB
};

// Bin k stands for k × rate / 4096 Hz (whole hertz, rounded down).
int32_t spectrumBinHz(int bin, int32_t rate);

// From 4096 interleaved frames of `channels` (1 or 2) channels.
Spectrum spectrumOfFrames(const int32_t* frames, int channels, int32_t rate);
// 4096 frames read from `source` at `position` (past the end the source delivers zeros).
Spectrum spectrumAt(SampleSource& source, int32_t position);

}  // namespace tv
