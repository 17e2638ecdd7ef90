#include <gtest/gtest.h>

#include "ui/ViewEngine.h"
#include "ui/ViewScale.h"

using namespace tv;

namespace {
ViewScale scaleOf(int32_t clientWidth, int32_t clientHeight, int32_t first, int32_t length) {
  ViewScale s;
  s.setClientSize(clientWidth, clientHeight);
  s.setRange(first, length);
  return s;
}
}  // namespace

TEST(ViewScale, WidthHeightAndScaleFromTheClientSize) {
  struct Case {
    int32_t clientW, clientH, length;
    int32_t width, height;
    double pps;
  } cases[] = {
      {402, 101, 1000, 400, 100, 0.4},       // client − 2, client − 1
      {5, 50, 100, 3, 49, 0.08},             // narrower than 8: the scale still uses 8
      {0, 0, 100, 1, 0, 0.08},               // at least one column
      {3000, 200, 4096, 2048, 199, 0.5},     // wider than 2050: 2048 columns
      {2050, 200, 2048, 2048, 199, 1.0},
      {402, 101, 0, 400, 100, 0.0},          // nothing visible
      {402, 101, -5, 400, 100, 0.0},
  };
  for (const Case& c : cases) {
    ViewScale s = scaleOf(c.clientW, c.clientH, 0, c.length);
    EXPECT_EQ(s.width, c.width) << c.clientW;
    EXPECT_EQ(s.height, c.height) << c.clientH;
    EXPECT_DOUBLE_EQ(s.pixelsPerSample, c.pps) << c.clientW << " " << c.length;
  }
}

TEST(ViewScale, PixelAndSampleConversions) {
  // 400 columns over 1000 samples starting at 500: 0.4 pixels per sample, scrollPixels 200.
  ViewScale s = scaleOf(402, 101, 500, 1000);
  EXPECT_EQ(s.scrollPixels, 200);
  struct P {
    int64_t sample;
    int32_t pixel;
  } pixels[] = {{500, 0}, {502, 0}, {503, 1}, {1000, 200}, {1499, 399}, {1500, 400}, {9999, 400}, {499, -1}, {0, -1}};
  for (const P& p : pixels) EXPECT_EQ(s.sampleToPixel(p.sample), p.pixel) << p.sample;
  struct S {
    int64_t pixel, sample;
  } samples[] = {{0, 500}, {1, 502}, {2, 505}, {399, 1497}, {400, 1500}, {-1, 497}};
  for (const S& p : samples) EXPECT_EQ(s.pixelToSample(p.pixel), p.sample) << p.pixel;
  ViewScale empty = scaleOf(402, 101, 0, 0);
  EXPECT_EQ(empty.sampleToPixel(10), -1);
  EXPECT_EQ(empty.pixelToSample(10), 0);
}

TEST(ViewScale, LongDocumentsZoomedInNearTheirEndStayExact) {
  // 100 samples on 2048 columns near the end of a 2^31 − 1 sample document: the pixel offset is
  // about 4.4e10, far beyond 32 bits.
  const int32_t first = 2147483647 - 100;
  ViewScale s = scaleOf(2050, 200, first, 100);
  EXPECT_EQ(s.scrollPixels, int64_t{first} * 2048 / 100);
  EXPECT_GT(s.scrollPixels, int64_t{1} << 32);
  EXPECT_EQ(s.sampleToPixel(first), 0);
  EXPECT_EQ(s.sampleToPixel(first + 50), 1024);
  EXPECT_EQ(s.sampleToPixel(int64_t{first} + 100), 2048);
  // Truncating the pixel offset may put a column's first sample one sample early, never more.
  EXPECT_NEAR(static_cast<double>(s.pixelToSample(1024)), first + 50.0, 1.0);
  EXPECT_NEAR(static_cast<double>(s.pixelToSample(2047)), first + 99.0, 1.0);
  // One sample across all columns: the largest scale.
  ViewScale one = scaleOf(2050, 200, 2000000000, 1);
  EXPECT_EQ(one.sampleToPixel(2000000000), 0);
  EXPECT_EQ(one.pixelToSample(2047), 2000000000);
}

TEST(ViewScale, MarkerInvalidationIsWidenedAndClippedToTheColumns) {
  ViewScale s = scaleOf(402, 101, 0, 400);  // one sample per column
  struct Case {
    int64_t a, b;
    int32_t x0, x1;
  } cases[] = {
      {100, 100, 96, 105},   // one marker: 4 columns either side
      {200, 100, 96, 205},   // old and new in any order
      {0, 0, 0, 5},          // clipped at the left
      {399, 400, 395, 400},  // clipped at the last column
  };
  for (const Case& c : cases) {
    ColumnSpan span = markerSpan(s, c.a, c.b);
    EXPECT_EQ(span.x0, c.x0) << c.a << "," << c.b;
    EXPECT_EQ(span.x1, c.x1) << c.a << "," << c.b;
  }
  // A window wider than 2050 pixels: nothing past the 2048 columns.
  ViewScale wide = scaleOf(3000, 101, 0, 2048);
  ColumnSpan span = markerSpan(wide, 2047, 5000);
  EXPECT_EQ(span.x0, 2043);
  EXPECT_EQ(span.x1, 2048);
}
