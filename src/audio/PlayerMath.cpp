#include "audio/PlayerMath.h"

#include <cmath>

namespace tv {

int32_t bufferFramesFor(int32_t sampleRate) {
  const int32_t frames = sampleRate / 10;
  return frames < 20 ? 20 : frames > 8192 ? 8192 : frames;
}

int32_t slotFramesFor(int32_t bufferFrames) { return 4 * snippetQuarterFrames(bufferFrames); }

void toPcm16(const int32_t* in, int16_t* out, int64_t samples) {
  for (int64_t i = 0; i < samples; ++i) out[i] = toPcm16(in[i]);
}

int8_t levelByte(const int32_t* samples, int32_t frames, int channels, int channel) {
  if (frames <= 0 || channels <= 0) return -127;
  // Squares of (s >> 5) stay below 2^32 for any int32 sample; their sum needs 64 bits.
  uint64_t sum = 0;
  for (int32_t f = 0; f < frames; ++f) {
    const int64_t v = int64_t{samples[int64_t{f} * channels + channel]} >> 5;
    sum += static_cast<uint64_t>(v * v);
  }
  if (sum == 0) return -127;
  const double mean = static_cast<double>(sum) / frames;
  const double db = 10.0 * std::log10(mean / 8388608.0);
  const double rounded = db < 0 ? -std::floor(-db + 0.5) : std::floor(db + 0.5);
  return static_cast<int8_t>(rounded < -127 ? -127 : rounded > 127 ? 127 : rounded);
}

void levelBytes(const int32_t* samples, int32_t frames, int channels, uint8_t* out) {
  out[0] = static_cast<uint8_t>(channels);
  for (int c = 0; c < channels; ++c) out[1 + c] = static_cast<uint8_t>(levelByte(samples, frames, channels, c));
}

uint16_t volumeForStep(int32_t step) {
  if (step <= -36) return 0;
  if (step > 10) return 0xFFFF;
  return static_cast<uint16_t>(step * 1424 + 51264);
}

uint32_t deviceVolumeForStep(int32_t step) {
  const uint32_t v = volumeForStep(step);
  return v | (v << 16);
}

int32_t stepForDeviceVolume(uint32_t deviceVolume) {
  return static_cast<int32_t>(deviceVolume & 0xFFFF) / 1424 - 36;
}

}  // namespace tv
