// The arithmetic of the recorder, kept apart from the thread so that tests reach it: input buffer
// sizes, the DC blocker, the level of a buffer and the thresholds.
#pragma once
#include <cstdint>
#include <vector>

namespace tv {

constexpr int kRecorderBuffers = 32;

// 100 ms per input buffer: rate / 10 frames, within 32 … 8192.
int32_t inputFramesFor(int32_t sampleRate);

// Removes the DC offset of each channel: y = x - (state >> 12), state += y × k, with
// k = 192000 / rate + 1 (1 below a rate of 1). The state is 64-bit (for a full-scale offset it
// settles near x × 4096, beyond 32 bits) and k is capped at 4096, which only very low rates reach,
// so the filter stays stable.
class DcBlocker {
 public:
  DcBlocker(int32_t sampleRate, int channels);
  static int32_t coefficientFor(int32_t sampleRate);
  int32_t coefficient() const { return k_; }
  // Filters `frames` interleaved frames in place.
  void run(int32_t* samples, int32_t frames);

 private:
  int32_t k_;
  std::vector<int64_t> state_;
};

// The level of one channel in dB: 20 × log10(peak × 2^-17), the peak being the largest magnitude
// on the internal scale, rounded half away from zero and limited to -127 … 127; -127 for silence.
int8_t peakLevelDb(const int32_t* samples, int32_t frames, int channels, int channel);
// The level of a buffer: the larger of its channels' levels.
int8_t bufferLevelDb(const int32_t* samples, int32_t frames, int channels);

// The threshold below which a recorded buffer counts as silence: four dB under the sound
// threshold, -127 when that would leave the byte's range.
int8_t silenceThresholdFor(int8_t threshold);

}  // namespace tv
