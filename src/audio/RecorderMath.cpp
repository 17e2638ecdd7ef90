/*
 * Integer signal arithmetic for the recorder, free of any device or thread: buffer sizing, a
 * DC-removing filter whose 64-bit state per channel persists between run calls, peak levels in
 * whole dB and the silence threshold derived from the sound threshold. Samples are interleaved
 * int32 frames.
 */
#include "audio/RecorderMath.h"

#include <cmath>

namespace tv {

int32_t inputFramesFor(int32_t sampleRate) {
  const int32_t frames = sampleRate / 10;
  // For example 44100 Hz gives 4410 frames, while 100 Hz gives 10 and is raised to 32.
  return frames < 32 ? 32 : frames > 8192 ? 8192 : frames;
}

int32_t DcBlocker::coefficientFor(int32_t sampleRate) {
  if (sampleRate < 1) return 1;
  // 44100 Hz gives 192000 / 44100 + 1 = 5, and 8000 Hz gives 25.
  const int32_t k = 192000 / sampleRate + 1;
  return k > 4096 ? 4096 : k;
}

DcBlocker::DcBlocker(int32_t sampleRate, int channels)
    : k_(coefficientFor(sampleRate)), state_(static_cast<size_t>(channels < 1 ? 1 : channels), 0) {}

void DcBlocker::run(int32_t* samples, int32_t frames) {
  const size_t ch = state_.size();
  for (size_t c = 0; c < ch; ++c) {
    int64_t state = state_[c];
    int32_t* p = samples + c;
    // The state carries over between calls, so consecutive buffers of one stream must pass through
    // the same blocker in order.
    for (int32_t f = 0; f < frames; ++f, p += ch) {
      int64_t y = int64_t{*p} - (state >> 12);
      // A stable filter never leaves the int32 range for 20-bit input; guard anything else.
      y = y > INT32_MAX ? INT32_MAX : y < INT32_MIN ? INT32_MIN : y;
      state += y * k_;
      *p = static_cast<int32_t>(y);
    }
    state_[c] = state;
  }
}

int8_t peakLevelDb(const int32_t* samples, int32_t frames, int channels, int channel) {
  int64_t peak = 0;
  for (int32_t f = 0; f < frames; ++f) {
    const int64_t v = samples[int64_t{f} * channels + channel];
    // Taken in 64 bits so that the magnitude of INT32_MIN does not overflow.
    const int64_t a = v < 0 ? -v : v;
    if (a > peak) peak = a;
  }
  if (peak == 0) return -127;
  // A peak of 65536 gives 20 × log10(0.5) ≈ -6.02, rounded to -6; a peak of 131072 gives 0.
  const double db = 20.0 * std::log10(static_cast<double>(peak) / 131072.0);
  const double rounded = db < 0 ? -std::floor(-db + 0.5) : std::floor(db + 0.5);
  return static_cast<int8_t>(rounded < -127 ? -127 : rounded > 127 ? 127 : rounded);
}

int8_t bufferLevelDb(const int32_t* samples, int32_t frames, int channels) {
  int8_t level = -127;
  // With no channels the result stays at -127.
  for (int c = 0; c < channels; ++c) {
    const int8_t l = peakLevelDb(samples, frames, channels, c);
    if (l > level) level = l;
  }
  return level;
}

int8_t silenceThresholdFor(int8_t threshold) {
  // Below -123 the result is fixed at -127, so -123 and -124 both give -127, and -24 gives -28.
  return threshold < -123 ? int8_t{-127} : static_cast<int8_t>(threshold - 4);
}

}  // namespace tv
