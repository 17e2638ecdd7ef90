// The arithmetic of the wave-output player, kept apart from the threads so that tests reach it:
// buffer sizes, the conversion to 16 bits, the level byte and the volume steps.
#pragma once
#include <cstdint>

namespace tv {

constexpr int kPlayerSlots = 64;

// 100 ms per buffer: rate / 10 frames, within 20 … 8192.
int32_t bufferFramesFor(int32_t sampleRate);

// Frames of one slot's data area: room for the scrub snippet, which repeats a quarter buffer
// (rounded up) four times and so may be up to 3 frames longer than a buffer.
int32_t slotFramesFor(int32_t bufferFrames);

// Frames of the scrub snippet's quarter: (bufferFrames + 3) / 4.
inline int32_t snippetQuarterFrames(int32_t bufferFrames) { return (bufferFrames + 3) / 4; }

// One internal sample (16-bit × 16) to 16 bits: (s + 8) >> 4, saturated so that a value beyond the
// 16-bit range never wraps round.
inline int16_t toPcm16(int32_t s) {
  const int64_t v = (int64_t{s} + 8) >> 4;
  return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}
void toPcm16(const int32_t* in, int16_t* out, int64_t samples);

// Level of one channel of `frames` interleaved frames: 10 × log10(mean((s >> 5)²) × 2^-23),
// rounded half away from zero and limited to -127 … 127; silence gives -127.
int8_t levelByte(const int32_t* samples, int32_t frames, int channels, int channel);
// Writes the level bytes of a buffer: the channel count, then one byte per channel.
void levelBytes(const int32_t* samples, int32_t frames, int channels, uint8_t* out);

// Output volume steps: -36 or less is mute, above 10 full, otherwise v × 1424 + 51264; the device
// value carries it for both channels.
uint16_t volumeForStep(int32_t step);
uint32_t deviceVolumeForStep(int32_t step);
// The step a device volume reads back as: (left volume) / 1424 - 36.
int32_t stepForDeviceVolume(uint32_t deviceVolume);

}  // namespace tv
