// The transform both analysis windows make: N frames of one or two channels, each channel times the
// Hamming window (divisor N) and transformed on its own, giving (re² + im²) / N² of bins 0 … N/2 − 1:
// the squared magnitudes of the transform divided by its size, so that a level reads the same at
// every size and a full-scale sine's peak sits near the 0 dB reference rather than 72 dB above it.
// Two real signals share one complex transform (the first as the real part, the second as the
// imaginary part, separated by the transform's symmetry), so stereo costs one transform.
#pragma once
#include <cstdint>

namespace tv {

// `frames`: N interleaved frames of `channels` (1 or 2). `first` and, for stereo, `second` receive
// N / 2 values each. N is a power of two from 4 to 65536.
void windowedSquaredMagnitudes(const int32_t* frames, int channels, int size, double* first, double* second);
// Two mono blocks of N frames at once (the spectrogram's consecutive frames of a mono sound).
void windowedSquaredMagnitudesOfPair(const int32_t* a, const int32_t* b, int size, double* first, double* second);

}  // namespace tv
