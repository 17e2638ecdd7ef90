// Buffer sizes, the 16-bit conversion, the level byte and the volume steps.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "audio/PlayerMath.h"

using namespace tv;

TEST(PlayerMath, BufferFramesAreATenthOfTheRateWithinLimits) {
  // The cases agree with rate / 10 kept between 20 and 8192: 81930 gives 8193, capped; 199 gives
  // 19, raised; 0 and negative rates give 20.
  const struct { int32_t rate, frames; } cases[] = {
      {8000, 800}, {100000, 8192}, {100, 20}, {44100, 4410}, {48000, 4800}, {81920, 8192}, {81930, 8192},
      {199, 20}, {210, 21}, {0, 20}, {-5, 20}, {INT32_MAX, 8192}};
  for (const auto& c : cases) EXPECT_EQ(bufferFramesFor(c.rate), c.frames) << c.rate;
}

TEST(PlayerMath, SlotsHoldFourSnippetQuartersWithoutRoomToSpare) {
  // 44100 Hz: 4410 frames per buffer, a quarter of 1103, so the snippet is 4412 frames.
  EXPECT_EQ(snippetQuarterFrames(4410), 1103);
  EXPECT_EQ(slotFramesFor(4410), 4412);
  // Checks every buffer length from 20 to 8192: a slot holds four quarters and the buffer, with at
  // most 3 frames to spare.
  for (int32_t frames = 20; frames <= 8192; ++frames) {
    const int32_t slot = slotFramesFor(frames);
    ASSERT_GE(slot, 4 * snippetQuarterFrames(frames)) << frames;
    ASSERT_GE(slot, frames);
    ASSERT_LE(slot - frames, 3);
  }
}

TEST(PlayerMath, SixteenBitConversionRoundsAndSaturates) {
  // The cases agree with adding 8, shifting right by 4 and saturating: 8 gives 16 >> 4 = 1, and −9
  // gives −1 >> 4 = −1.
  const struct { int32_t in; int16_t out; } cases[] = {
      {0, 0}, {7, 0}, {8, 1}, {16, 1}, {-8, 0}, {-9, -1}, {-16, -1}, {32767 * 16, 32767},
      {-32768 * 16, -32768}, {524280, 32767}, {524288, 32767}, {2000000, 32767}, {-524289, -32768},
      {INT32_MAX, 32767}, {INT32_MIN, -32768}};
  for (const auto& c : cases) EXPECT_EQ(toPcm16(c.in), c.out) << c.in;
}

namespace {

// The level in double precision: floor(s / 32) squared, averaged, in dB against 2^23.
int expectedLevel(const std::vector<int32_t>& s, int channels, int channel) {
  double sum = 0;
  int frames = static_cast<int>(s.size()) / channels;
  for (int f = 0; f < frames; ++f) {
    // floor(s / 32) matches an arithmetic right shift by 5 for negative samples too: −1 gives −1.
    const double v = std::floor(s[f * channels + channel] / 32.0);
    sum += v * v;
  }
  // All-zero input is reported as −127, since the logarithm would be undefined.
  if (sum == 0) return -127;
  // 8388608 is 2^23; the mean of the squares is taken over frames, not over samples.
  const double db = 10 * std::log10(sum / frames / 8388608.0);
  // Rounds halves away from zero, on both signs.
  const double r = db < 0 ? -std::floor(-db + 0.5) : std::floor(db + 0.5);
  return static_cast<int>(std::max(-127.0, std::min(127.0, r)));
}

}  // namespace

TEST(PlayerMath, LevelByteOfKnownSignals) {
  const struct { int32_t value; int level; } constant[] = {
      {524288, 15},    // (2^14)² / 2^23 = 32: 15.05 dB
      {-524288, 15},   // the most negative 16-bit sample
      {524272, 15},
      {32, -69},       // 1 / 2^23: -69.2 dB
      {31, -127},      // (31 >> 5) is 0
      {-1, -69},       // -1 >> 5 is -1
      {0, -127},
      {INT32_MIN, 87}, // beyond full scale: (2^26)² / 2^23 = 2^29, 87.3 dB
  };
  for (const auto& c : constant) {
    std::vector<int32_t> s(1000, c.value);
    EXPECT_EQ(levelByte(s.data(), 1000, 1, 0), c.level) << c.value;
  }
  // Half silence, half 32: a mean of 0.5 → -72.2 dB.
  std::vector<int32_t> half(1000, 0);
  for (size_t i = 0; i < 500; ++i) half[i] = 32;
  EXPECT_EQ(levelByte(half.data(), 1000, 1, 0), -72);
  // Zero frames give −127.
  EXPECT_EQ(levelByte(half.data(), 0, 1, 0), -127);
}

TEST(PlayerMath, LevelBytesOfNoisePerChannel) {
  std::mt19937 rng(7);
  for (int channels : {1, 2, 3}) {
    for (int32_t amplitude : {524288, 60000, 3000, 100}) {
      std::uniform_int_distribution<int32_t> d(-amplitude, amplitude - 1);
      std::vector<int32_t> s(4410 * channels);
      for (auto& v : s) v = d(rng);
      for (int c = 0; c < channels; ++c)
        if (c == 1) for (int f = 0; f < 4410; ++f) s[f * channels + c] /= 16;  // a quieter second channel
      uint8_t bytes[4] = {};
      // bytes[0] receives the channel count, and bytes[1 + c] receives each channel's level as a
      // signed byte.
      levelBytes(s.data(), 4410, channels, bytes);
      EXPECT_EQ(bytes[0], channels);
      for (int c = 0; c < channels; ++c)
        EXPECT_EQ(static_cast<int8_t>(bytes[1 + c]), expectedLevel(s, channels, c)) << channels << " " << amplitude << " " << c;
    }
  }
}

TEST(PlayerMath, VolumeStepsMapBothWays) {
  const struct { int32_t step; uint16_t volume; } cases[] = {
      {-100, 0}, {-36, 0}, {-35, 1424}, {-30, 8544}, {-8, 39872}, {0, 51264}, {10, 65504}, {11, 0xFFFF}, {50, 0xFFFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(volumeForStep(c.step), c.volume) << c.step;
    // The device value repeats the 16-bit volume in both halves, left and right alike.
    EXPECT_EQ(deviceVolumeForStep(c.step), (uint32_t{c.volume} << 16) | c.volume) << c.step;
  }
  // Every step from −35 to 10 survives the round trip through the device value.
  for (int32_t step = -35; step <= 10; ++step) EXPECT_EQ(stepForDeviceVolume(deviceVolumeForStep(step)), step);
  EXPECT_EQ(stepForDeviceVolume(0), -36);
  EXPECT_EQ(stepForDeviceVolume(0xFFFF), 10);
  EXPECT_EQ(stepForDeviceVolume(0xFFFF0000u), -36);  // only the left volume counts
}
