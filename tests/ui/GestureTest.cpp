/*
 * Tests MouseGesture, which turns pointer positions in a ViewScale into selection edges, a cursor,
 * bookmark moves and a list of GestureEvent. Each test sets documentLength, the selection and the
 * bookmarks through public fields, then drives down, move and up in order, checking both the
 * returned events and the fields. The gesture keeps state between calls: the origin, a grabbed
 * edge or bookmark, and the auto-scroll edge state. The x passed in maps to sample x × 10 here, or
 * x with one sample per column.
 */
#include <gtest/gtest.h>

#include "ui/MouseGesture.h"

using namespace tv;

namespace {

// 100 columns over samples 0 … 1000 (10 per column), height 100.
ViewScale scale() {
  // Width 102 and height 101 leave 100 columns and 100 rows inside the border, so column x covers
  // samples 10x … 10x + 9.
  ViewScale s;
  s.setClientSize(102, 101);
  s.setRange(0, 1000);
  return s;
}

// Keeps only Code events and drops bookmark events, so tests compare just the numeric codes.
std::vector<int32_t> codes(const std::vector<GestureEvent>& events) {
  std::vector<int32_t> out;
  for (const GestureEvent& e : events)
    if (e.kind == GestureEvent::Code) out.push_back(e.code);
  return out;
}

using Codes = std::vector<int32_t>;

}  // namespace

TEST(Gesture, ClickCollapsesDragSelectsReleaseSetsCursor) {
  ViewScale s = scale();
  MouseGesture g;
  g.documentLength = 1000;
  g.selStart = 100;
  g.selEnd = 300;
  // A plain click at column 50 collapses the selection to sample 500 and makes 500 the origin; a
  // press reports no code.
  EXPECT_EQ(codes(g.down(s, 50, 40, false)), Codes{});
  EXPECT_EQ(g.selStart, 500);
  EXPECT_EQ(g.selEnd, 500);
  // An unshifted drag move reports 8.
  EXPECT_EQ(codes(g.move(s, 70, 40, false)), Codes{8});
  EXPECT_EQ(g.selStart, 500);
  EXPECT_EQ(g.selEnd, 700);
  // Back past the origin: only the edge on the pointer's side moves.
  g.move(s, 40, 40, false);
  EXPECT_EQ(g.selStart, 400);
  EXPECT_EQ(g.selEnd, 700);
  // The release spans the selection from origin 500 to the pointer's sample 400, so the end falls
  // back to 500; it reports 2 and puts the cursor at the pointer.
  EXPECT_EQ(codes(g.up(s, 40, 40, false)), Codes{2});
  EXPECT_EQ(g.selStart, 400);
  EXPECT_EQ(g.selEnd, 500);
  EXPECT_EQ(g.cursor, 400);
  EXPECT_FALSE(g.pressed());
}

TEST(Gesture, ShiftExtendsFromTheClickOrigin) {
  ViewScale s = scale();
  MouseGesture g;
  g.documentLength = 1000;
  // The first click only sets the origin and cursor that the Shift-clicks below extend from.
  g.down(s, 30, 40, false);
  g.up(s, 30, 40, false);  // origin and cursor 300
  g.down(s, 80, 40, true);
  EXPECT_EQ(g.selStart, 300);
  EXPECT_EQ(g.selEnd, 800);
  EXPECT_EQ(codes(g.move(s, 90, 40, true)), Codes{});  // no change while Shift is held
  EXPECT_EQ(g.selEnd, 800);
  EXPECT_EQ(codes(g.up(s, 90, 40, true)), Codes{2});
  EXPECT_EQ(g.selEnd, 800);
  EXPECT_EQ(g.cursor, 300);
  g.down(s, 10, 40, true);  // the other side: lower first
  EXPECT_EQ(g.selStart, 100);
  EXPECT_EQ(g.selEnd, 300);
}

TEST(Gesture, EdgesWithinSixSamplesAreGrabbed) {
  ViewScale s;
  s.setClientSize(102, 101);
  s.setRange(0, 100);  // one sample per column
  MouseGesture g;
  g.documentLength = 100;
  g.selStart = 20;
  g.selEnd = 60;
  struct Hover {
    int32_t x;
    PointerShape shape;
  } hovers[] = {{14, PointerShape::SizeWE}, {13, PointerShape::Arrow}, {26, PointerShape::SizeWE},
                {27, PointerShape::Arrow}, {66, PointerShape::SizeWE}, {40, PointerShape::Arrow}};
  // Start 20 and end 60 are grabbed from up to six samples away: 14, 26 and 66 are six away and
  // show SizeWE, while 13 and 27 are seven away and show Arrow.
  for (const Hover& h : hovers) EXPECT_EQ(g.hover(s, h.x, 40), h.shape) << h.x;
  // Grab the end edge at 63 and drag it to 80: the start stays.
  g.down(s, 63, 40, false);
  // Pressing on an edge puts the cursor on that edge and makes the opposite edge the origin.
  EXPECT_EQ(g.cursor, 60);
  EXPECT_EQ(g.origin(), 20);
  g.move(s, 80, 40, false);
  EXPECT_EQ(g.selStart, 20);
  EXPECT_EQ(g.selEnd, 80);
  // Across the other edge: the grabbed edge follows, the origin stays the other end.
  g.move(s, 10, 40, false);
  EXPECT_EQ(g.selStart, 10);
  EXPECT_EQ(g.selEnd, 20);
  g.up(s, 10, 40, false);
  EXPECT_EQ(g.selStart, 10);
  EXPECT_EQ(g.selEnd, 20);
  EXPECT_EQ(g.cursor, 10);
  // Grab the start edge.
  g.down(s, 8, 40, false);
  EXPECT_EQ(g.origin(), 20);
  EXPECT_EQ(g.cursor, 10);
}

TEST(Gesture, EdgeCodesForAutoScroll) {
  ViewScale s = scale();
  MouseGesture g;
  g.documentLength = 1000;
  g.down(s, 50, 40, false);
  // Entering the right edge zone reports 4 and leaving it 5; the left zone uses 6 and 7. A code
  // comes only when the zone changes, a leave before an enter, then 8.
  EXPECT_EQ(codes(g.move(s, 99, 40, false)), (Codes{4, 8}));
  EXPECT_EQ(g.edgeState(), 4);
  EXPECT_EQ(codes(g.move(s, 150, 40, false)), (Codes{8}));
  EXPECT_EQ(g.selEnd, 1000);  // kept within the document
  EXPECT_EQ(codes(g.move(s, 60, 40, false)), (Codes{5, 8}));
  EXPECT_EQ(codes(g.move(s, 0, 40, false)), (Codes{6, 8}));
  EXPECT_EQ(codes(g.move(s, -20, 40, false)), (Codes{8}));
  EXPECT_EQ(g.selStart, 0);
  EXPECT_EQ(codes(g.move(s, 99, 40, false)), (Codes{7, 4, 8}));
  // Releasing inside a zone first reports leaving it, so edgeState ends at 0.
  EXPECT_EQ(codes(g.up(s, 99, 40, false)), (Codes{5, 2}));
  EXPECT_EQ(g.edgeState(), 0);
}

TEST(Gesture, BookmarksAreDraggedByTheirBottomMarker) {
  ViewScale s = scale();
  MouseGesture g;
  g.documentLength = 1000;
  g.bookmarks = {200, 700};
  g.selStart = g.selEnd = 500;
  EXPECT_EQ(g.hover(s, 24, 96), PointerShape::Hand);   // ±4 columns, bottom 6 rows
  EXPECT_EQ(g.hover(s, 25, 96), PointerShape::Arrow);
  EXPECT_EQ(g.hover(s, 20, 93), PointerShape::Arrow);
  EXPECT_EQ(g.bookmarkAt(s, 68, 99), 1);
  // Column 71 is one from bookmark 1 at column 70 and lies in the bottom rows, so the press grabs
  // the bookmark instead of the selection.
  g.down(s, 71, 97, false);
  EXPECT_EQ(g.draggedBookmark(), 1);
  // While a bookmark is dragged, a move reports only BookmarkDragging and writes the new sample,
  // 80 × 10, into bookmarks.
  std::vector<GestureEvent> e = g.move(s, 80, 40, false);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].kind, GestureEvent::BookmarkDragging);
  EXPECT_EQ(e[0].bookmark, 1);
  EXPECT_EQ(e[0].x, 80);
  EXPECT_EQ(g.bookmarks[1], 800);
  e = g.up(s, 80, 40, false);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].kind, GestureEvent::BookmarkMoved);
  EXPECT_EQ(e[0].oldPosition, 700);
  EXPECT_EQ(e[0].newPosition, 800);
  EXPECT_EQ(e[1].code, 2);
  EXPECT_EQ(g.selStart, 500);  // the selection stays
  EXPECT_EQ(g.selEnd, 500);
  // A bookmark dropped where it was reports no move.
  g.down(s, 20, 98, false);
  e = g.up(s, 20, 98, false);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].code, 2);
}
