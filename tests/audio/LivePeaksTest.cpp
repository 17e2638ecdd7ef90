// The live view's peaks of a take being recorded, against peaks taken straight from the samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "audio/LivePeaks.h"

using namespace tv;

namespace {

// Stereo noise on the internal scale, with the extremes of both signs in it.
std::vector<int32_t> noise(int32_t frames, uint32_t seed) {
  std::vector<int32_t> s;
  for (int32_t i = 0; i < frames * 2; ++i) {
    seed = seed * 1664525u + 1013904223u;
    int32_t v = static_cast<int16_t>(seed >> 16) * 16;
    if (i == 3001) v = 32767 * 16;
    if (i == 7002) v = -32768 * 16;
    s.push_back(v);
  }
  return s;
}

// The columns as a view computes them from the samples themselves, over entry-aligned ranges.
void expectedColumns(const std::vector<int32_t>& s, int32_t frames, int count, std::vector<int32_t>& high,
                     std::vector<int32_t>& low) {
  high.assign(static_cast<size_t>(count), 0);
  low.assign(static_cast<size_t>(count), 0);
  for (int c = 0; c < count; ++c) {
    const int64_t from = int64_t{frames} * c / count, to = int64_t{frames} * (c + 1) / count;
    int32_t h = std::numeric_limits<int32_t>::min(), l = std::numeric_limits<int32_t>::max();
    for (int64_t f = from; f < to; ++f)
      for (int ch = 0; ch < 2; ++ch) {
        h = std::max(h, s[static_cast<size_t>(f * 2 + ch)]);
        l = std::min(l, s[static_cast<size_t>(f * 2 + ch)]);
      }
    high[static_cast<size_t>(c)] = h;
    low[static_cast<size_t>(c)] = l;
  }
}

class CollectSink final : public SampleSink {
 public:
  CollectSink() : SampleSink(8000, 2) {}
  void write(const int32_t* b, int32_t n) override {
    got.resize(static_cast<size_t>(framesWritten) * 2);
    got.insert(got.end(), b, b + n * 2);
    framesWritten += n;
  }
  void seek(int32_t frame) override { framesWritten = frame; }
  std::vector<int32_t> got;
};

}  // namespace

TEST(LivePeaks, ColumnsAreThePeaksOfTheSamplesTheyCover) {
  struct Case {
    int32_t frames;
    int columns;
    int32_t piece;  // frames per write, as the recorder's buffers come
  };
  const Case cases[] = {
      {256 * 40, 40, 800},   // one column per entry
      {256 * 400, 100, 4410},  // four entries per column, writes across entry edges
      {256 * 3 * 7, 7, 1},     // frame by frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames in " << c.columns << " columns");
    const std::vector<int32_t> s = noise(c.frames, 5u + static_cast<uint32_t>(c.columns));
    LivePeaks peaks;
    for (int32_t at = 0; at < c.frames; at += c.piece)
      peaks.add(s.data() + static_cast<size_t>(at) * 2, std::min(c.piece, c.frames - at), 2);
    std::vector<int32_t> high, low, wantHigh, wantLow;
    EXPECT_EQ(peaks.columns(c.columns, high, low), c.frames);
    expectedColumns(s, c.frames, c.columns, wantHigh, wantLow);
    EXPECT_EQ(high, wantHigh);
    EXPECT_EQ(low, wantLow);
  }
}

TEST(LivePeaks, TheTapPassesEverythingOnAndFollowsACutBack) {
  const std::vector<int32_t> s = noise(256 * 20, 9);
  LivePeaks peaks;
  auto* collect = new CollectSink;
  SinkRef inner(collect);
  SinkRef tap = tapPeaks(inner, peaks);
  tap->write(s.data(), 256 * 12);
  // The automatic trim cuts the take back to 256 × 8 frames; recording goes on from there.
  tap->seek(256 * 8);
  EXPECT_EQ(peaks.frames(), 256 * 8);
  tap->write(s.data() + 256 * 12 * 2, 256 * 8);
  EXPECT_EQ(tap->framesWritten, 256 * 16);
  std::vector<int32_t> kept(s.begin(), s.begin() + 256 * 8 * 2);
  kept.insert(kept.end(), s.begin() + 256 * 12 * 2, s.begin() + 256 * 20 * 2);
  EXPECT_EQ(collect->got, kept);
  std::vector<int32_t> high, low, wantHigh, wantLow;
  EXPECT_EQ(peaks.columns(16, high, low), 256 * 16);
  expectedColumns(kept, 256 * 16, 16, wantHigh, wantLow);
  EXPECT_EQ(high, wantHigh);
  EXPECT_EQ(low, wantLow);
  peaks.reset();
  EXPECT_EQ(peaks.columns(4, high, low), 0);
  EXPECT_EQ(high, std::vector<int32_t>(4, 0));
}
