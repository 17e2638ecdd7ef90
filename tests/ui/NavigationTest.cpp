/*
 * Tests the view-navigation helpers: zooming, scroll-bar position and targets, cursor placement,
 * incremental repaint planning and the document window's layout. Each helper is a function of
 * plain values, except planRange, which also updates the ViewScale it is given. Most tests are
 * case tables, so a new case needs only a row.
 */
#include <gtest/gtest.h>

#include "ui/DocumentLayout.h"
#include "ui/ViewNavigation.h"

using namespace tv;

TEST(Zoom, InOutSelectionAll) {
  struct Case {
    const char* what;
    // Fields as the cases use them: view start, view end, cursor, document length, selection
    // start, selection end.
    ZoomState s;
    std::optional<ViewRange> expected;
  } cases[] = {
      // zoom in: halve from 200 samples up, else 100; centred on the cursor, not before 0
      {"in", {0, 1000, 500, 10000, 0, 0}, ViewRange{250, 750}},
      {"in", {1000, 1150, 1075, 10000, 0, 0}, ViewRange{1025, 1125}},  // 150 → 100 centred, not 75
      {"in", {0, 200, 100, 10000, 0, 0}, ViewRange{50, 150}},
      {"in", {0, 10000, 100, 10000, 0, 0}, ViewRange{0, 5000}},
      {"in", {0, 10000, 9900, 10000, 0, 0}, ViewRange{7400, 10000}},  // end kept at the length
      // zoom out: twice as wide (at most the length), a quarter earlier
      {"out", {4000, 5000, 0, 10000, 0, 0}, ViewRange{3500, 5500}},
      {"out", {9000, 10000, 0, 10000, 0, 0}, ViewRange{8500, 10000}},  // never past the end
      {"out", {0, 8000, 0, 10000, 0, 0}, ViewRange{0, 10000}},
      {"out", {2000000000, 2147483000, 0, 2147483647, 0, 0}, ViewRange{1926258500, 2147483647}},
      // to the selection, to everything
      {"sel", {0, 100, 0, 10000, 300, 700}, ViewRange{300, 700}},
      {"sel", {0, 100, 0, 10000, 300, 300}, std::nullopt},
      {"all", {300, 700, 0, 10000, 0, 0}, ViewRange{0, 10000}},
      {"all", {0, 0, 0, 0, 0, 0}, std::nullopt},
  };
  // The largest zoom-out case doubles 147,483,000 to 294,966,000 and moves a quarter of that,
  // 73,741,500, earlier to 1,926,258,500; its end, 2,221,224,500, does not fit in 32 bits and ends
  // at the length.
  for (const Case& c : cases) {
    const std::string w = c.what;
    std::optional<ViewRange> got = w == "in" ? zoomIn(c.s) : w == "out" ? zoomOut(c.s) : w == "sel" ? zoomToSelection(c.s) : zoomToAll(c.s);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << w << " " << c.s.viewStart;
    if (got) {
      EXPECT_EQ(got->start, c.expected->start) << w << " " << c.s.viewStart << "-" << c.s.viewEnd;
      EXPECT_EQ(got->end, c.expected->end) << w << " " << c.s.viewStart << "-" << c.s.viewEnd;
    }
  }
}

TEST(ScrollBar, PositionOfTheCursorIn64Bits) {
  struct Case {
    int64_t sample;
    int32_t length, pos;
  } cases[] = {
      {0, 1000, 0},          {500, 1000, 100},  {1000, 1000, 200},  // 201 would be past the range
      {999, 1000, 200},      {5, 0, 0},         {-10, 1000, 0},
      // beyond 10,683,998 samples the 32-bit product overflowed
      {158760000, 158760000, 200}, {79380000, 158760000, 100}, {2000000000, 2147483647, 187},
  };
  // The position is sample × 200 / length rounded up and kept within 0 … 200: 999 of 1000 gives
  // 199.8 and so 200, 2,000,000,000 of 2,147,483,647 gives 186.3 and so 187; a zero length or a
  // negative sample gives 0.
  for (const Case& c : cases) EXPECT_EQ(scrollPosition(c.sample, c.length), c.pos) << c.sample << "/" << c.length;
}

TEST(ScrollBar, TargetsMoveTheCursor) {
  struct Case {
    ScrollAction a;
    int32_t thumb, cursor, rate, length;
    std::optional<int32_t> target;
  } cases[] = {
      {ScrollAction::LineLeft, 0, 100000, 44100, 1000000, 11800},
      {ScrollAction::PageLeft, 0, 50000, 44100, 1000000, 0},  // not below 0
      {ScrollAction::LineRight, 0, 100000, 44100, 1000000, 188200},
      {ScrollAction::PageRight, 0, 990000, 44100, 1000000, 1000000},  // not past the end
      {ScrollAction::Thumb, 100, 0, 44100, 1000000, 500000},          // × 0.005
      {ScrollAction::Thumb, 200, 0, 44100, 1000000, 1000000},
      {ScrollAction::Thumb, 150, 0, 44100, 2147483647, 1610612735},
      {ScrollAction::LineRight, 0, 2147483000, 96000, 2147483647, 2147483647},
      {ScrollAction::Other, 50, 10, 44100, 1000, std::nullopt},
  };
  // Line steps are two seconds of samples (88,200 at 44,100 Hz) and Thumb takes thumb × length /
  // 200 rounded down: 150 of 2,147,483,647 gives 1,610,612,735. A step past the end stops at the
  // length without overflowing, and Other yields no target.
  for (const Case& c : cases) EXPECT_EQ(scrollTarget(c.a, c.thumb, c.cursor, c.rate, c.length), c.target) << int(c.a) << " " << c.cursor;
}

TEST(SetPosition, StoresScrollsHighlightsAndFollows) {
  struct Case {
    int64_t sample;
    ViewRange view;
    bool scrub;
    int32_t cursor, scroll, highlight;
    ViewRange after;
  } cases[] = {
      {5000, {0, 10000}, false, 5000, 50, 0, {0, 10000}},
      {-20, {0, 10000}, false, 0, 0, 0, {0, 10000}},
      {5000, {0, 10000}, true, 5000, 50, 1102, {0, 10000}},       // 25 ms at 44100 Hz
      {15000, {2000, 4000}, false, 15000, 150, 0, {13000, 15000}},  // past the end: ends at it
      {1000, {2000, 4000}, false, 1000, 10, 0, {1000, 3000}},       // before: starts at it
      {4000, {2000, 4000}, false, 4000, 40, 0, {2000, 4000}},       // the end itself stays
  };
  for (const Case& c : cases) {
    // The scroll values match scrollPosition over 20,100 samples: 5000 gives 49.75, rounded up to
    // 50. A view that must move keeps its width of 2000.
    PositionUpdate u = setPosition(c.sample, c.view, 20100, 44100, c.scrub);
    EXPECT_EQ(u.cursor, c.cursor) << c.sample;
    EXPECT_EQ(u.scrollPos, c.scroll) << c.sample;
    EXPECT_EQ(u.mainHighlight, c.highlight) << c.sample;
    EXPECT_EQ(u.view, c.after) << c.sample;
    EXPECT_EQ(u.viewMoved, !(c.after == c.view)) << c.sample;
  }
}

TEST(ScrollPlan, PureScrollsComputeOnlyTheExposedColumns) {
  ViewScale s;
  s.setClientSize(402, 101);  // 400 columns
  ScrollPlanResult p = planRange(s, 0, 4000);  // 10 samples per column
  EXPECT_TRUE(p.recomputeAll);
  EXPECT_EQ(p.endColumn, 400);
  struct Case {
    int32_t first, length;
    bool all;
    int64_t shift;
    int32_t x0, x1;
  } cases[] = {
      {1000, 4000, false, 100, 300, 400},  // right by 100 columns
      {500, 4000, false, -50, 0, 50},      // back left by 50
      {500, 4000, false, 0, 0, 0},         // nothing moved
      {5000, 4000, true, 0, 0, 400},       // a page or more: everything
      {5000, 8000, true, 0, 0, 400},       // a new scale: everything
  };
  // Each case plans from the scale the previous one left, so the order matters: 1000 samples right
  // at 10 per column shifts by 100 and recomputes columns 300 … 400.
  for (const Case& c : cases) {
    p = planRange(s, c.first, c.length);
    EXPECT_EQ(p.recomputeAll, c.all) << c.first;
    EXPECT_EQ(p.shift, c.shift) << c.first;
    EXPECT_EQ(p.firstColumn, c.x0) << c.first;
    EXPECT_EQ(p.endColumn, c.x1) << c.first;
    EXPECT_EQ(s.firstSample, c.first);
    EXPECT_EQ(s.visibleLength, c.length);
  }
}

TEST(DocumentLayout, OverviewMainViewBarAndButtons) {
  DocumentLayout l = layoutDocumentWindow(800, 525);
  EXPECT_EQ(l.overview, (LayoutRect{0, 0, 800, 60}));  // 12 % of 500
  // The main view runs from the overview's bottom at 60 to row 499, where the bottom strip of 25
  // rows starts.
  EXPECT_EQ(l.mainView, (LayoutRect{0, 60, 800, 439}));
  EXPECT_EQ(l.scrollBar, (LayoutRect{0, 499, 480, 25}));
  const int32_t ids[8] = {83, 84, 85, 86, 87, 88, 89, 91};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(l.buttonIds[i], ids[i]);
    // Buttons start two pixels past the bar's end; (800 − 480 − 4) / 8 is 39.5, cut down to 39.
    EXPECT_EQ(l.buttons[i], (LayoutRect{482 + 39 * i, 499, 39, 25})) << i;  // (800 − 480 − 4) / 8
  }
  // A tiny window keeps sizes at zero or more.
  DocumentLayout t = layoutDocumentWindow(10, 10);
  EXPECT_EQ(t.overview.height, 0);
  EXPECT_GE(t.mainView.height, 0);
  EXPECT_EQ(t.buttons[0].width, 0);
}
