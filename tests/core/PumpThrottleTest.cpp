// When the copy loops let the interface's messages through, on the clocks the editor meets: one
// that moves every 16 ms (Windows), one that moves every millisecond (Wine), and its wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Progress.h"

using tv::PumpThrottle;

TEST(PumpThrottle, MessagesAtMostOncePerIntervalWhateverTheClockResolution) {
  const struct {
    const char* clock;
    std::vector<uint32_t> ticks;  // the clock as read before each chunk
    std::vector<bool> due;
  } cases[] = {
      // A millisecond clock read after every chunk of about a millisecond: every 16th chunk.
      {"millisecond", {100, 101, 102, 110, 115, 116, 117, 131, 132},
       {true, false, false, false, false, true, false, false, true}},
      // A 16 ms clock: each step of it.
      {"16 ms", {0, 0, 0, 16, 16, 32, 32, 48}, {true, false, false, true, false, true, false, true}},
      // A slow chunk (a decoder's first frame, a disk that stalls): at once after it.
      {"slow chunk", {5, 500, 501, 1000}, {true, true, false, true}},
      // The clock wraps after 49 days.
      {"wrap", {0xFFFFFFF8u, 0xFFFFFFFFu, 3, 8, 9}, {true, false, false, true, false}},
      // The first report always lets messages through, even at 0.
      {"first at zero", {0, 1}, {true, false}},
  };
  for (const auto& c : cases) {
    PumpThrottle throttle;
    ASSERT_EQ(c.ticks.size(), c.due.size()) << c.clock;
    for (size_t i = 0; i < c.ticks.size(); ++i) EXPECT_EQ(throttle.due(c.ticks[i]), c.due[i]) << c.clock << " read " << i;
  }
}

// When the progress bar moves: a load reports after every chunk; the bar follows at most every
// interval, never repeats a percentage, and reaches its end at once.
TEST(ProgressBarThrottle, MovesOncePerIntervalAndReachesTheEnd) {
  const struct {
    const char* what;
    std::vector<double> fractions;
    std::vector<uint32_t> ticks;
    std::vector<int> shown;  // -1: left as it is
  } cases[] = {
      // Fast chunks: the first report, then one per interval, each with the percentage of its time.
      {"fast load", {0.0, 0.01, 0.02, 0.35, 0.36, 0.7}, {0, 10, 20, 100, 150, 230}, {0, -1, -1, 35, -1, 70}},
      // The same percentage again, however late: nothing to repaint.
      {"same percentage", {0.5, 0.501, 0.509}, {0, 500, 1000}, {50, -1, -1}},
      // The end shows at once, and only once.
      {"end", {0.1, 0.99, 1.0, 1.0}, {0, 10, 20, 500}, {10, -1, 100, -1}},
      // Out of range and NaN are held to the bar's range.
      {"range", {-0.5, std::nan(""), 2.0}, {0, 200, 400}, {0, -1, 100}},
      // The clock wraps after 49 days.
      {"wrap", {0.2, 0.3, 0.4}, {0xFFFFFFF0u, 0x20u, 0x80u}, {20, -1, 40}},
  };
  for (const auto& c : cases) {
    tv::ProgressBarThrottle bar;
    ASSERT_EQ(c.fractions.size(), c.ticks.size()) << c.what;
    ASSERT_EQ(c.fractions.size(), c.shown.size()) << c.what;
    for (size_t i = 0; i < c.ticks.size(); ++i)
      EXPECT_EQ(bar.step(c.fractions[i], c.ticks[i]), c.shown[i]) << c.what << " report " << i;
  }
}
