#include <gtest/gtest.h>

#include <vector>

#include "ui/ColumnPainter.h"

using namespace tv;

namespace {

// A 102 × 101 view: 100 columns (client x 1 … 100), height 100, one sample per column.
struct Fixture {
  ViewScale scale;
  std::vector<uint8_t> upper = std::vector<uint8_t>(kMaxColumns, 0), lower = std::vector<uint8_t>(kMaxColumns, 0);
  PaintState state;
  SystemColours sys{0xD4D0C8, 0x808080};
  int32_t w = 102, h = 101;
  std::vector<uint32_t> pixels;

  Fixture(int32_t first = 0, int32_t length = 100, int32_t docLength = 80) {
    scale.setClientSize(w, h);
    scale.setRange(first, length);
    state.scale = &scale;
    state.upper = upper.data();
    state.lower = lower.data();
    state.documentLength = docLength;
    state.cursor = -1000000;  // off the view unless a test sets it
  }
  void paint() {
    pixels.assign(static_cast<size_t>(w) * h, 0xDEADBEEF);
    paintView(state, sys, w, h, 0, w, pixels.data());
  }
  // The COLORREF at client (x, y).
  uint32_t at(int32_t x, int32_t y) const {
    const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
  }
};

}  // namespace

TEST(Painter, ColumnClassesAndTheirColours) {
  Fixture f;
  f.state.selStart = 20;
  f.state.selEnd = 40;
  f.state.cursor = 30;
  f.state.highlight = 20;  // [30, 50): half inside the selection
  struct Case {
    int32_t x;
    ColumnClass c;
    uint32_t back, body;
  } cases[] = {
      {5, ColumnClass::Normal, 0x000000, 0x66FF66},
      {20, ColumnClass::Selected, 0xA75E05, 0xFFFFFF},
      {29, ColumnClass::Selected, 0xA75E05, 0xFFFFFF},
      {30, ColumnClass::HighlightedSelected, 0x008000, 0xBDFFFF},  // highlight colours swapped
      {39, ColumnClass::HighlightedSelected, 0x008000, 0xBDFFFF},
      {40, ColumnClass::Highlighted, 0xBDFFFF, 0x008000},
      {50, ColumnClass::Normal, 0x000000, 0x66FF66},
      {80, ColumnClass::Outside, 0xD4D0C8, 0x808080},  // past the document's end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classOfColumn(f.state, c.x), c.c) << c.x;
    ColourPair p = coloursOf(c.c, f.sys);
    EXPECT_EQ(p.background, c.back) << c.x;
    EXPECT_EQ(p.body, c.body) << c.x;
  }
  // Before sample 0 (a view that starts at −50) is outside too.
  Fixture before(-50, 100, 80);
  EXPECT_EQ(classOfColumn(before.state, 10), ColumnClass::Outside);
  EXPECT_EQ(classOfColumn(before.state, 50), ColumnClass::Normal);
}

TEST(Painter, BarExtents) {
  struct Case {
    int32_t h;
    uint8_t up, low;
    ColumnExtent single;
  } cases[] = {
      {100, 0, 0, {50, 51}},  // silence: one body pixel on the centre line
      {100, 255, 255, {1, 100}},
      {100, 128, 0, {25, 51}},
      {101, 0, 64, {50, 63}},
  };
  for (const Case& c : cases) {
    ColumnExtent e = singleLaneExtent(c.h, c.up, c.low);
    EXPECT_EQ(e.top, c.single.top) << c.h << " " << int(c.up);
    EXPECT_EQ(e.bottom, c.single.bottom) << c.h << " " << int(c.low);
  }
  // Dual lanes: centres h/2 ∓ h/4, half-height h/2, each lane symmetric.
  ColumnExtent a = upperLaneExtent(100, 255), b = lowerLaneExtent(100, 128);
  EXPECT_EQ(a.top, 25 - 24);
  EXPECT_EQ(a.bottom, 25 + 24 + 1);
  EXPECT_EQ(b.top, 75 - 12);
  EXPECT_EQ(b.bottom, 75 + 12 + 1);
}

TEST(Painter, PixelsOfColumnsMarkersAndBorder) {
  Fixture f;
  for (int x = 0; x < 100; ++x) f.upper[x] = f.lower[x] = 128;  // body rows 25 … 75
  f.state.selStart = 60;
  f.state.selEnd = 70;
  f.state.cursor = 40;
  f.state.bookmarks = {10};
  f.paint();
  const int32_t c = 50;
  // Column 20 (client 21): background, body, background.
  EXPECT_EQ(f.at(21, 10), kBackNormal);
  EXPECT_EQ(f.at(21, c), kBodyNormal);
  EXPECT_EQ(f.at(21, 25), kBodyNormal);
  EXPECT_EQ(f.at(21, 24), kBackNormal);
  EXPECT_EQ(f.at(21, 75), kBodyNormal);
  EXPECT_EQ(f.at(21, 76), kBackNormal);
  // Selected column 65.
  EXPECT_EQ(f.at(66, 10), kBackSelected);
  EXPECT_EQ(f.at(66, c), kBodySelected);
  // Outside the audio (column 90).
  EXPECT_EQ(f.at(91, 10), 0xD4D0C8u);
  EXPECT_EQ(f.at(91, c), 0x808080u);
  // The cursor at column 40: its line from 6 to h − 6, triangles at both ends.
  EXPECT_EQ(f.at(41, 6), kCursorColour);
  EXPECT_EQ(f.at(41, c), kCursorColour);
  EXPECT_EQ(f.at(41, 94), kCursorColour);
  EXPECT_EQ(f.at(41 - 4, 1), kCursorColour);  // the top base spans ±4
  EXPECT_EQ(f.at(41 + 4, 1), kCursorColour);
  EXPECT_EQ(f.at(41 + 5, 1), kBackNormal);
  EXPECT_EQ(f.at(41 + 3, 6), kBackNormal);    // only the apex reaches row 6
  EXPECT_EQ(f.at(41 + 3, 99), kCursorColour);  // the bottom triangle (its base row is the border)
  // The bookmark at column 10: dotted line, triangles.
  EXPECT_EQ(f.at(11, 10), kBookmarkColour);
  EXPECT_EQ(f.at(11, 11), kBackNormal);
  EXPECT_EQ(f.at(11, 50), kBookmarkColour);
  EXPECT_EQ(f.at(11, 51), kBodyNormal);
  EXPECT_EQ(f.at(15, 0), kBorderDark);  // the top border covers the top base's row 0
  EXPECT_EQ(f.at(15, 1), kBackNormal);
  // Border: dark top and left, light bottom and right.
  EXPECT_EQ(f.at(0, 50), kBorderDark);
  EXPECT_EQ(f.at(30, 0), kBorderDark);
  EXPECT_EQ(f.at(101, 50), kBorderLight);
  EXPECT_EQ(f.at(30, 100), kBorderLight);
  for (uint32_t p : f.pixels) ASSERT_NE(p, 0xDEADBEEFu);  // every pixel painted
}

TEST(Painter, CursorAtTheRightEndStaysVisible) {
  Fixture f(0, 100, 100);
  f.state.cursor = 100;  // pixel 100 == width
  EXPECT_EQ(cursorColumn(f.state), 99);
  f.paint();
  EXPECT_EQ(f.at(100, 50), kCursorColour);
  f.state.cursor = 150;  // beyond the view: no marker
  EXPECT_EQ(cursorColumn(f.state), -1);
}

TEST(Painter, DualLanesDisabledViewsAndWideWindows) {
  Fixture f;
  f.state.dualLanes = true;
  for (int x = 0; x < 100; ++x) {
    f.upper[x] = 255;
    f.lower[x] = 0;
  }
  f.paint();
  EXPECT_EQ(f.at(21, 25), kBodyNormal);   // upper lane centre
  EXPECT_EQ(f.at(21, 50), 0x808080u);     // the grey line between the lanes
  EXPECT_EQ(f.at(21, 75), kBodyNormal);   // lower lane centre line only
  EXPECT_EQ(f.at(21, 74), kBackNormal);
  f.state.enabled = false;
  f.paint();
  EXPECT_EQ(f.at(50, 50), kDisabledGrey);
  EXPECT_EQ(f.at(0, 0), kDisabledGrey);
  // A 2100-pixel window: 2048 columns, the rest is button face.
  Fixture wide;
  wide.w = 2100;
  wide.scale.setClientSize(2100, 101);
  wide.scale.setRange(0, 2048);
  wide.state.documentLength = 4096;
  wide.paint();
  EXPECT_EQ(wide.at(2048, 10), kBackNormal);
  EXPECT_EQ(wide.at(2049, 10), 0xD4D0C8u);
  EXPECT_EQ(wide.at(2098, 10), 0xD4D0C8u);
}
