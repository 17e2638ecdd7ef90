// Frames ↔ milliseconds and the time texts: the documented values and extreme input.
#include <gtest/gtest.h>

#include <climits>

#include "document/Time.h"

using namespace tv;

TEST(Time, FramesToMsSplitsTheProductAndLeavesTheOutputAloneWithoutARate) {
  struct Case {
    int32_t frames, rate, ms;
  } cases[] = {
      {44100 * 3600, 44100, 3600000},
      {66150, 44100, 1500},
      {1, 44100, 0},
      {44099, 44100, 999},
      {-44100, 44100, -1000},
      {INT32_MAX, 1, INT32_MAX},       // 2^31 s would not fit: saturated, not wrapped
      {INT32_MIN, 1, INT32_MIN},
      {INT32_MAX, 96000, 22369621},
  };
  for (const Case& c : cases) {
    int32_t ms = 12345;
    EXPECT_TRUE(framesToMs(c.frames, c.rate, ms));
    EXPECT_EQ(ms, c.ms) << c.frames << " @ " << c.rate;
  }
  for (int32_t rate : {0, -8000}) {
    int32_t ms = 777;
    EXPECT_FALSE(framesToMs(1000, rate, ms));
    EXPECT_EQ(ms, 777);
  }
}

TEST(Time, MsToFramesSaturatesInsteadOfWrapping) {
  EXPECT_EQ(msToFrames(1500, 44100), 66150);
  EXPECT_EQ(msToFrames(999, 8000), 7992);
  EXPECT_EQ(msToFrames(-250, 44100), -11025);
  EXPECT_EQ(msToFrames(INT32_MAX, 96000), INT32_MAX);  // 206 billion frames
  EXPECT_EQ(msToFrames(INT32_MIN, 96000), INT32_MIN);
  EXPECT_EQ(msToFrames(3600000, 44100), 44100 * 3600);
}

TEST(Time, FormatTimeRoundsToHundredths) {
  struct Case {
    int32_t ms;
    const char* text;
  } cases[] = {
      {-1500, "-0:00:01.50"}, {3599994, "0:59:59.99"}, {3599995, "1:00:00.00"}, {0, "0:00:00.00"},
      {62500, "0:01:02.50"},  {-4, "-0:00:00.00"},     {INT32_MAX, "596:31:23.65"},
      {INT32_MIN, "-596:31:23.65"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatTime(c.ms), c.text) << c.ms;
}

TEST(Time, ParseTimeReadsFieldsDecimalsAndSign) {
  struct Case {
    const char* text;
    int32_t ms;
  } cases[] = {
      {"1:02.5", 62500}, {"1:00:00", 3600000}, {"-0.25", -250}, {"2.5", 2500}, {"0.1234", 123},
      {"", 0},           {"12", 12000},        {"1:2:3", 3723000}, {"1.2.3", 1230},  // a second "." is ignored
      {"1 min 5", 15000},  // other characters are skipped: "15"
      {"0:00:01.50", 1500}, {"5-", -5000},
      {"1.5:30", 90030},  // ":" does not reset the place value: 1500 × 60, then "30" as hundredths and thousandths
  };
  for (const Case& c : cases) EXPECT_EQ(parseTime(c.text), c.ms) << c.text;
}

TEST(Time, ParseTimeSaturatesOnHugeInput) {
  EXPECT_EQ(parseTime("99999999"), INT32_MAX);
  EXPECT_EQ(parseTime("-99999999"), INT32_MIN);
  EXPECT_EQ(parseTime("1" + std::string(200, ':')), INT32_MAX);
  EXPECT_EQ(parseTime(std::string(500, '9')), INT32_MAX);
  EXPECT_EQ(parseTime("2147483.647"), INT32_MAX);
  EXPECT_EQ(parseTime("2147483.646"), INT32_MAX - 1);
}

TEST(Time, TypedTimesComeBackAsTheyWereShown) {
  for (int32_t frames : {0, 1, 4410, 123456, 44100 * 3599}) {
    const int32_t ms = framesToMs(frames, 44100);
    const int32_t back = msToFrames(parseTime(formatTime(ms)), 44100);
    EXPECT_LE(std::abs(back - frames), 44100 / 100) << frames;  // within the hundredth shown
  }
}
