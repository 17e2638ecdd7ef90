// Column values from peak files and from samples, checked against hand-computed bytes: a value v
// shows as v >> 11 (v >> 8 with vertical zoom), capped at 255.
#include <gtest/gtest.h>

#include <vector>

#include "store/BlockStreams.h"
#include "store/PeakFile.h"
#include "support/TestSupport.h"
#include "ui/ColumnComputer.h"

using namespace tv;
using tvtest::StoreTest;
using tvtest::soundFrom;

namespace {

// 400 columns.
ViewScale scale400(int32_t first, int32_t length) {
  ViewScale s;
  s.setClientSize(402, 101);
  s.setRange(first, length);
  return s;
}

struct Columns {
  std::vector<uint8_t> upper = std::vector<uint8_t>(kMaxColumns, 0xEE), lower = std::vector<uint8_t>(kMaxColumns, 0xEE);
};

Columns computeAll(ColumnComputer& c, const ViewScale& s, ColumnOptions o = {}) {
  Columns cols;
  EXPECT_EQ(c.compute(s, 0, s.width, o, cols.upper.data(), cols.lower.data()), s.width);
  return cols;
}

// Mono: four sections of 100 columns × 512 frames: silence, full scale of both signs, only
// negative −100000, only positive +4096.
std::vector<int32_t> fourSections() {
  std::vector<int32_t> v(204800, 0);
  for (int i = 51200; i < 102400; ++i) v[i] = (i & 1) ? 524287 : -524288;
  for (int i = 102400; i < 153600; ++i) v[i] = -100000;
  for (int i = 153600; i < 204800; ++i) v[i] = 4096;
  return v;
}

void expectSections(const Columns& c, int columnsPerSection) {
  const uint8_t up[4] = {0, 255, 0, 2}, low[4] = {0, 255, 48, 0};
  for (int x = 0; x < 4 * columnsPerSection; ++x) {
    const int section = x / columnsPerSection;
    ASSERT_EQ(c.upper[x], up[section]) << "column " << x;
    ASSERT_EQ(c.lower[x], low[section]) << "column " << x;
  }
}

}  // namespace

TEST(PeakScaling, ByteTimesGainShiftedDown) {
  struct Case {
    uint8_t byte;
    int32_t gain;
    int shift;
    uint8_t expected;
  } cases[] = {
      {255, UNITY_GAIN, 16, 255}, {100, UNITY_GAIN, 16, 100}, {255, 0x800000, 16, 127},
      {100, 0x2000000, 16, 200},  {200, 0x3000000, 16, 255},  // capped
      {255, 65535, 16, 0},        // 255 × 65535 / 2^24 = 0.996: nothing, no division anywhere
      {255, 0x80FFFF, 16, 128},   // 128.5: the gain's low 16 bits count too
      {255, 0, 16, 0},            {255, -5, 16, 0},
      {9, UNITY_GAIN, 13, 72},    // vertical zoom: 8 times
      {255, 0x7FFFFFFF, 16, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(scalePeakByte(c.byte, c.gain, c.shift), c.expected) << int(c.byte) << " " << c.gain;
}

class ColumnsTest : public StoreTest {};

TEST_F(ColumnsTest, PeakFileReaderGivesTheStoredGroupsAndZerosBeyond) {
  // Stereo, 3 groups: group 1 holds +300000 left and −70000 right; the last group is partial.
  std::vector<int32_t> v(2 * 600, 0);
  for (int f = 256; f < 512; ++f) {
    v[2 * f] = 300000;
    v[2 * f + 1] = -70000;
  }
  v[2 * 599] = -524288;  // the most negative value: 256, capped at 255
  Sound s = soundFrom(44100, 2, v);
  PeakFileReader r;
  ASSERT_TRUE(r.open(s.first->block, 2));
  const uint8_t* g = r.group(1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g[0], 146);  // 300000 >> 11
  EXPECT_EQ(g[1], 0);
  EXPECT_EQ(g[2], 0);
  EXPECT_EQ(g[3], 34);  // 70000 >> 11
  g = r.group(2);
  EXPECT_EQ(g[1], 255);
  g = r.group(3);  // beyond the file
  EXPECT_EQ(g[0] | g[1] | g[2] | g[3], 0);
  EXPECT_EQ(r.group(-1), nullptr);
  EXPECT_EQ(r.bytesRead(), 8u);  // from group 1 to the end of the file
  PeakFileReader none;
  EXPECT_FALSE(none.open(NO_BLOCK, 2));
  g = none.group(0);
  EXPECT_EQ(g[0] | g[1] | g[2] | g[3], 0);
}

TEST_F(ColumnsTest, AboveTwoHundredFiftySixSamplesPerColumnOnlyPeakFilesAreRead) {
  Sound s = soundFrom(44100, 1, fourSections());
  SourceRef src = openBlockReader(s);
  struct Case {
    int32_t length;
    bool peaks;
  } cases[] = {{102400, false}, {102401, true}, {204800, true}, {400, false}};
  for (const Case& c : cases) {
    ColumnComputer comp;
    comp.attach(&s, src.get());
    ViewScale sc = scale400(0, c.length);
    EXPECT_EQ(usesPeakFiles(sc), c.peaks) << c.length;
    computeAll(comp, sc);
    if (c.peaks) {
      EXPECT_EQ(comp.framesRead(), 0u) << c.length;
      EXPECT_GT(comp.peakBytesRead(), 0u) << c.length;
    } else {
      EXPECT_EQ(comp.peakBytesRead(), 0u) << c.length;
      EXPECT_EQ(comp.framesRead(), static_cast<uint64_t>(std::min(c.length, 204800))) << c.length;
    }
  }
}

TEST_F(ColumnsTest, BothMethodsGiveTheSectionBytes) {
  Sound s = soundFrom(44100, 1, fourSections());
  SourceRef src = openBlockReader(s);
  ColumnComputer comp;
  comp.attach(&s, src.get());
  // Whole sound: 512 frames per column from the peak files; 100 columns per section.
  expectSections(computeAll(comp, scale400(0, 204800)), 100);
  // The same from samples at 256 frames per column, over the middle half: sections of 200
  // columns would not fit, so look at frames 51200 … 153600 (full scale, then negative only).
  Columns c = computeAll(comp, scale400(51200, 102400));
  for (int x = 0; x < 400; ++x) {
    ASSERT_EQ(c.upper[x], x < 200 ? 255 : 0) << x;
    ASSERT_EQ(c.lower[x], x < 200 ? 255 : 48) << x;
  }
  // Beyond the end of the sound: zero columns.
  c = computeAll(comp, scale400(204800 - 100 * 256, 102400));
  for (int x = 0; x < 400; ++x) {
    ASSERT_EQ(c.upper[x], x < 100 ? 2 : 0) << x;
    ASSERT_EQ(c.lower[x], 0) << x;
  }
}

TEST_F(ColumnsTest, StereoLayoutsAndVerticalZoom) {
  // Left only negative (−200000 → 97), right only positive (+300000 → 146); 600 frames × 512.
  std::vector<int32_t> v(2 * 204800);
  for (size_t f = 0; f < 204800; ++f) {
    v[2 * f] = -200000;
    v[2 * f + 1] = 300000;
  }
  Sound s = soundFrom(44100, 2, v);
  SourceRef src = openBlockReader(s);
  struct Case {
    int32_t layout;
    bool zoom;
    int32_t length;  // peak files above 102400
    uint8_t upper, lower;
  } cases[] = {
      {0, false, 204800, 146, 97},  // + up / − down over both channels
      {1, false, 204800, 97, 146},  // left up, right down
      {2, false, 204800, 97, 146},
      {0, false, 4000, 146, 97},    // the same from samples
      {1, false, 4000, 97, 146},
      {2, false, 4000, 97, 146},
      {1, true, 4000, 255, 255},    // 200000 >> 8 capped
      {1, true, 204800, 255, 255},  // 97 × 8 capped
  };
  for (const Case& c : cases) {
    ColumnComputer comp;
    comp.attach(&s, src.get());
    Columns cols = computeAll(comp, scale400(0, c.length), ColumnOptions{c.layout, c.zoom});
    for (int x = 0; x < 400; ++x) {
      ASSERT_EQ(cols.upper[x], c.upper) << c.layout << c.zoom << c.length << " x " << x;
      ASSERT_EQ(cols.lower[x], c.lower) << c.layout << c.zoom << c.length << " x " << x;
    }
  }
  // Vertical zoom of a quiet signal: 20000 >> 8 = 78 from samples, 9 × 8 = 72 from peaks.
  std::vector<int32_t> quiet(204800, 20000);
  Sound q = soundFrom(44100, 1, quiet);
  SourceRef qs = openBlockReader(q);
  ColumnComputer comp;
  comp.attach(&q, qs.get());
  EXPECT_EQ(computeAll(comp, scale400(0, 4000), ColumnOptions{0, true}).upper[5], 78);
  EXPECT_EQ(computeAll(comp, scale400(0, 204800), ColumnOptions{0, true}).upper[5], 72);
  EXPECT_EQ(computeAll(comp, scale400(0, 204800), ColumnOptions{0, false}).upper[5], 9);
}

TEST_F(ColumnsTest, EachSegmentIsScaledByItsOwnGain) {
  // Three segments of 51200 frames (100 columns each at 512 frames per column), all full scale,
  // then silence: gains 0.5, below 1/256 (shown as nothing, no division by zero), 3.0 (capped).
  std::vector<int32_t> loud(51200, 524287);
  Sound s = soundFrom(44100, 1, loud);
  Sound b = soundFrom(44100, 1, loud);
  Sound c = soundFrom(44100, 1, loud);
  ASSERT_TRUE(insertSound(s, 51200, b));
  ASSERT_TRUE(insertSound(s, 102400, c));
  ASSERT_TRUE(insertSilence(s, 153600, 51200));
  ASSERT_EQ(segmentCount(s), 4);
  s.first->gain = 0x800000;
  s.first->next->gain = 30000;
  s.first->next->next->gain = 3 * UNITY_GAIN;
  SourceRef src = openBlockReader(s);
  ColumnComputer comp;
  comp.attach(&s, src.get());
  Columns cols = computeAll(comp, scale400(0, 204800));
  const uint8_t expected[4] = {127, 0, 255, 0};
  for (int x = 0; x < 400; ++x) ASSERT_EQ(cols.upper[x], expected[x / 100]) << x;
  // A column that straddles two segments takes the larger scaled value: 2 columns over the
  // boundary between the 0.5 and the 3.0 segments when the 30000 one is removed.
  deleteRange(s, 51200, 102400);
  SourceRef src2 = openBlockReader(s);
  comp.attach(&s, src2.get());
  // 300 frames per column from 51000: column 0 is [51000, 51300).
  ViewScale sc = scale400(51050, 400 * 300);
  ASSERT_EQ(sc.pixelToSample(0), 51000);
  Columns straddle = computeAll(comp, sc);
  EXPECT_EQ(straddle.upper[0], 255);
}

TEST_F(ColumnsTest, OffsetsSilenceAndMissingPeakFiles) {
  // Loud first 51200 frames, silent rest: after deleting the loud head the segment starts at
  // offset 51200 of its block and must show nothing.
  std::vector<int32_t> v(51200 + 204800, 0);
  for (int i = 0; i < 51200; ++i) v[i] = 400000;
  Sound s = soundFrom(44100, 1, v);
  deleteHead(s, 51200);
  ASSERT_EQ(s.first->offset, 51200);
  SourceRef src = openBlockReader(s);
  ColumnComputer comp;
  comp.attach(&s, src.get());
  Columns cols = computeAll(comp, scale400(0, 204800));
  for (int x = 0; x < 400; ++x) ASSERT_EQ(cols.upper[x], 0) << x;
  // Put 40 loud frames back at frame 5130: 512.1 frames per column, so only column 10 shows them.
  Sound piece = soundFrom(44100, 1, std::vector<int32_t>(40, -300000));
  ASSERT_TRUE(insertSound(s, 5130, piece));
  SourceRef src2 = openBlockReader(s);
  comp.attach(&s, src2.get());
  cols = computeAll(comp, scale400(0, 204840));
  for (int x = 0; x < 400; ++x) ASSERT_EQ(cols.lower[x], x == 10 ? 146 : 0) << x;
  // Without its peak file a block draws as zero peaks.
  removeFile(peakFilePath(piece.first->block));
  ColumnComputer fresh;
  fresh.attach(&s, src2.get());
  cols = computeAll(fresh, scale400(0, 204840));
  EXPECT_EQ(cols.lower[10], 0);
}

TEST_F(ColumnsTest, StopsAfterTheColumnWhenAsked) {
  Sound s = soundFrom(44100, 1, fourSections());
  SourceRef src = openBlockReader(s);
  ColumnComputer comp;
  comp.attach(&s, src.get());
  Columns cols;
  int asked = 0;
  EXPECT_EQ(comp.compute(scale400(0, 204800), 0, 400, {}, cols.upper.data(), cols.lower.data(), [&] { return ++asked == 3; }), 3);
  EXPECT_EQ(comp.compute(scale400(0, 4000), 50, 400, {}, cols.upper.data(), cols.lower.data(), [] { return true; }), 1);
  // The span is kept within the columns.
  EXPECT_EQ(comp.compute(scale400(0, 4000), 390, 5000, {}, cols.upper.data(), cols.lower.data()), 10);
}
