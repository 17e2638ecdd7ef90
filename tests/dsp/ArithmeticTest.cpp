// The sample arithmetic every effect shares, bit-exact against hand-computed tables.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "dsp/Decibels.h"
#include "dsp/Gain.h"

using namespace tv;

TEST(GainMultiply, MatchesTheThreePartialProductsOnTheTable) {
  // Expected values worked out with unbounded integers: ((s>>12)(g&0xFFF)>>12) +
  // ((s&0xFFF)(g>>12)>>12) + (s>>12)(g>>12), then saturated to 32 bits.
  const int32_t gains[5] = {0, 1 << 23, 1 << 24, -(1 << 24), 0x7FFFFFFF};
  struct Row {
    int32_t s;
    int32_t out[5];
  };
  const Row rows[] = {
      {0, {0, 0, 0, 0, 0}},
      {1, {0, 0, 1, -1, 127}},
      {-1, {0, -1, -1, 1, -129}},
      {4095, {0, 2047, 4095, -4095, 524159}},
      {-4095, {0, -2048, -4095, 4095, -524161}},
      {4096, {0, 2048, 4096, -4096, 524287}},
      {-4096, {0, -2048, -4096, 4096, -524288}},
      {524272, {0, 262136, 524272, -524272, 67106814}},
      {-524272, {0, -262136, -524272, 524272, -67106817}},
      {4194304, {0, 2097152, 4194304, -4194304, 536870911}},
      {-4194304, {0, -2097152, -4194304, 4194304, -536870912}},
      {INT32_MIN, {0, -1073741824, INT32_MIN, INT32_MAX, INT32_MIN}},
      {INT32_MAX, {0, 1073741823, INT32_MAX, -INT32_MAX, INT32_MAX}},
  };
  for (const Row& r : rows)
    for (int k = 0; k < 5; ++k) EXPECT_EQ(gainMultiply(r.s, gains[k]), r.out[k]) << "s=" << r.s << " g=" << gains[k];
}

TEST(Decibels, GainToDbRoundsAwayFromZeroAndTreatsNonPositiveAsSilence) {
  const struct {
    int32_t gain;
    int db;
  } cases[] = {
      {0, -127}, {-1, -127}, {INT32_MIN, -127}, {1, -127},       // silence, negative gains, below range
      {16777216, 0}, {16777215, 0}, {16777217, 0},               // unity and its neighbours
      {8388608, -6}, {33554432, 6}, {15000000, -1}, {18000000, 1}, {12000000, -3},
      {INT32_MAX, 42},
  };
  for (const auto& c : cases) EXPECT_EQ(gainToDb(c.gain), c.db) << c.gain;
}

TEST(Decibels, DbTableAndLinearValues) {
  const struct {
    int db;
    int32_t gain;
  } cases[] = {{-128, 0}, {-127, 0}, {-126, 8}, {-6, 8408526}, {-1, 14952709}, {0, 16777216},
               {1, 18824346}, {6, 33474947}, {20, 167772160}, {42, 2112126356}, {43, INT32_MAX},
               {127, INT32_MAX}, {500, INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(dbToGain(c.db), c.gain) << c.db;
  EXPECT_DOUBLE_EQ(dbToLinear(0), 1.0);
  EXPECT_NEAR(dbToLinear(20), 10.0, 1e-12);
  EXPECT_NEAR(dbToLinear(-6), 0.501187233627, 1e-12);
}

TEST(Decibels, FloatingLevelsToBytes) {
  const struct {
    double x;
    int db;
  } cases[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {-0.5, -1}, {-0.49, 0}, {126.6, 127}, {1e300, 127},
               {-1e300, -127}, {-126.6, -127}, {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(toDbByte(c.x), c.db) << c.x;
}

TEST(Decibels, MeanSquareLevels) {
  auto level = [](std::vector<int32_t> v) { return meanSquareDb(v.data(), v.size()); };
  EXPECT_EQ(meanSquareDb(nullptr, 0), -127);
  EXPECT_EQ(level({0, 0, 0}), -127);
  EXPECT_EQ(level({31, -1, 17}), -127);  // (s >> 5) is 0 or −1: only the −1 counts
  EXPECT_EQ(level({32, 32}), -69);       // ms 1: 10·log10(2^-23) = −69.2
  EXPECT_EQ(level({92682, -92682}), 0);  // RMS 92682 (−15 dBFS) is the 0 dB reference
  EXPECT_EQ(level({524288, -524288}), 15);
  // The most negative sample, many times: 2^52 per square, far beyond a 64-bit sum of squares.
  std::vector<int32_t> loud(100000, INT32_MIN);
  EXPECT_EQ(level(loud), 87);
  EXPECT_EQ(meanSquareToDb(8388626), 0);   // rounding switches to +0.5 here
  EXPECT_EQ(meanSquareToDb(8388625), 0);
  EXPECT_EQ(meanSquareToDb(UINT64_MAX), 123);  // 10·log10(2^64 · 2^-23)
}

TEST(Decibels, MillisecondsToFramesNeverOverflow) {
  const struct {
    int32_t rate, ms;
    int64_t frames;
    int32_t clamped;
  } cases[] = {
      {44100, 0, 0, 0},
      {44100, 999, 44055, 44055},
      {44100, 1500, 66150, 66150},
      {8000, 1, 8, 8},
      {11025, 1, 11, 11},
      {44100, -1500, -66150, 0},
      {196000, INT32_MAX, 420906794812, INT32_MAX},
      {196000, 11000000, 2156000000, INT32_MAX},
      {INT32_MAX, INT32_MAX, int64_t{INT32_MAX} * 2147483 + int64_t{INT32_MAX} * 647 / 1000, INT32_MAX},
      {44100, INT32_MIN, int64_t{44100} * -2147483 + int64_t{44100} * -648 / 1000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(msToFrames64(c.rate, c.ms), c.frames) << c.rate << " " << c.ms;
    EXPECT_EQ(msToFramesClamped(c.rate, c.ms), c.clamped) << c.rate << " " << c.ms;
  }
}
