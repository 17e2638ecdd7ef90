// When the copy loops let the interface's messages through, on the clocks the editor meets: one
// that moves every 16 ms (Windows), one that moves every millisecond (Wine), and its wrap.
#include <gtest/gtest.h>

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
