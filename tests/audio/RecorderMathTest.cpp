// The recorder's arithmetic and settings: buffer sizes, the DC blocker, the level byte, the
// thresholds taken from section "Recorder".
#include <gtest/gtest.h>

#include <cmath>

#include "audio/RecorderMath.h"
#include "audio/RecorderSettings.h"
#include "settings/Settings.h"

using namespace tv;

TEST(RecorderMath, InputBuffersAreATenthOfASecondWithinTheirLimits) {
  const struct {
    int32_t rate, frames;
  } cases[] = {{8000, 800}, {100, 32}, {44100, 4410}, {48000, 4800}, {96000, 8192}, {320, 32}, {330, 33}, {0, 32}};
  for (const auto& c : cases) EXPECT_EQ(inputFramesFor(c.rate), c.frames) << c.rate;
}

TEST(RecorderMath, DcBlockerCoefficientFollowsTheRateAndIsCapped) {
  const struct {
    int32_t rate, k;
  } cases[] = {{44100, 5}, {48000, 5}, {8000, 25}, {11025, 18}, {96000, 3}, {100, 1921}, {47, 4086}, {46, 4096}, {1, 4096}, {0, 1}, {-5, 1}};
  for (const auto& c : cases) EXPECT_EQ(DcBlocker::coefficientFor(c.rate), c.k) << c.rate;
}

TEST(RecorderMath, DcBlockerStepResponseByHand) {
  // k = 25 at 8000 Hz. x = 4096 from rest: y0 = 4096, state 102400; y1 = 4096 - 25 = 4071,
  // state 204175; y2 = 4096 - 49 = 4047.
  DcBlocker dc(8000, 1);
  int32_t x[3] = {4096, 4096, 4096};
  dc.run(x, 3);
  EXPECT_EQ(x[0], 4096);
  EXPECT_EQ(x[1], 4071);
  EXPECT_EQ(x[2], 4047);
  // Each channel keeps its own state: the right channel at rest stays 0.
  DcBlocker st(8000, 2);
  int32_t y[4] = {4096, 0, 4096, 0};
  st.run(y, 2);
  EXPECT_EQ(y[1], 0);
  EXPECT_EQ(y[3], 0);
  EXPECT_EQ(y[2], 4071);
}

TEST(RecorderMath, FullScaleOffsetDecaysWithoutOverflowAtAnyRate) {
  // A full-scale offset drives the state towards x × 4096, beyond 32 bits: the output must decay
  // towards 0 and never change sign or grow (a wrapped state would swing to full scale).
  for (int32_t rate : {8000, 44100, 100, 40}) {
    for (int32_t level : {524272, -524288}) {
      DcBlocker dc(rate, 1);
      std::vector<int32_t> x(static_cast<size_t>(rate) * 20 + 4096, level);
      dc.run(x.data(), static_cast<int32_t>(x.size()));
      int64_t previous = std::llabs(level);
      bool monotone = true, sameSign = true;
      for (int32_t v : x) {
        monotone &= std::llabs(v) <= previous + 1;
        sameSign &= v == 0 || (v > 0) == (level > 0);
        previous = std::llabs(v);
      }
      EXPECT_TRUE(monotone) << rate << " " << level;
      EXPECT_TRUE(sameSign) << rate << " " << level;
      EXPECT_LT(std::llabs(x.back()), 64) << rate << " " << level;
    }
  }
}

TEST(RecorderMath, LevelIsThePeakInDecibelsAgainstTwoToTheSeventeenth) {
  auto level = [](std::vector<int32_t> s) { return peakLevelDb(s.data(), static_cast<int32_t>(s.size()), 1, 0); };
  EXPECT_EQ(level({0, 0, 0}), -127);
  EXPECT_EQ(level({131072}), 0);
  EXPECT_EQ(level({-131072, 5}), 0);
  EXPECT_EQ(level({524272}), 12);       // 20·log10(3.99988) = 12.04
  EXPECT_EQ(level({-524288}), 12);      // the most negative sample
  EXPECT_EQ(level({INT32_MIN}), 84);    // 20·log10(2^31 / 2^17) = 84.29, without overflow
  EXPECT_EQ(level({1}), -102);          // 20·log10(2^-17) = -102.35
  EXPECT_EQ(level({8271}), -24);        // -23.999
  EXPECT_EQ(level({8270}), -24);        // -24.000
  EXPECT_EQ(level({7400}), -25);        // -24.97
  // Rounding half away from zero: 20·log10(p / 2^17) = -6.5 at p = 62016.9.
  EXPECT_EQ(level({62017}), -6);  // -6.49998
  EXPECT_EQ(level({62016}), -7);  // -6.50012
  // The larger channel counts.
  std::vector<int32_t> st = {100, 131072, -200, 0};
  EXPECT_EQ(bufferLevelDb(st.data(), 2, 2), 0);
  EXPECT_EQ(peakLevelDb(st.data(), 2, 2, 0), -56);  // 20·log10(200 / 131072) = -56.33
}

TEST(RecorderMath, SilenceThresholdIsFourBelowUnlessOutOfRange) {
  EXPECT_EQ(silenceThresholdFor(-24), -28);
  EXPECT_EQ(silenceThresholdFor(-6), -10);
  EXPECT_EQ(silenceThresholdFor(-123), -127);
  EXPECT_EQ(silenceThresholdFor(-124), -127);
  EXPECT_EQ(silenceThresholdFor(-127), -127);
}

TEST(RecorderSettingsTest, DefaultsRoundTripAndWhatAStartTakes) {
  MemorySettings store;
  setSettingsStore(&store);
  RecorderSettings s = readRecorderSettings();
  EXPECT_EQ(s.device, 0);
  EXPECT_EQ(s.channel, -1);
  EXPECT_EQ(s.volume, 0);
  EXPECT_TRUE(s.autostart);
  EXPECT_TRUE(s.autotrim);
  EXPECT_FALSE(s.vor);
  EXPECT_EQ(s.threshold, -24);
  EXPECT_EQ(recordThreshold(s), -24);
  EXPECT_EQ(recordPauseLimitMs(s), 216000000);

  s.device = 2;
  s.channel = 3;
  s.volume = 7;
  writeRecorderDevice(s);
  s.autostart = false;
  s.autotrim = false;
  s.vor = true;
  s.threshold = -40;
  writeRecorderOptions(s);
  EXPECT_EQ(*store.getValue(SettingsRoot::User, "Software\\Holvane\\Trelvox\\Recorder", "Channel"), "3");
  const RecorderSettings r = readRecorderSettings();
  EXPECT_EQ(r.device, 2);
  EXPECT_EQ(r.channel, 3);
  EXPECT_EQ(r.volume, 7);
  EXPECT_FALSE(r.autostart);
  EXPECT_FALSE(r.autotrim);
  EXPECT_TRUE(r.vor);
  EXPECT_EQ(r.threshold, -40);
  EXPECT_EQ(recordThreshold(r), -127);  // without automatic trim every buffer is sound
  EXPECT_EQ(recordPauseLimitMs(r), 5000);
  // A stored threshold beyond the byte does not wrap round.
  RecorderSettings wild = r;
  wild.autotrim = true;
  wild.threshold = 300;
  EXPECT_EQ(recordThreshold(wild), 127);
  wild.threshold = -1000;
  EXPECT_EQ(recordThreshold(wild), -127);
  setSettingsStore(nullptr);
}
