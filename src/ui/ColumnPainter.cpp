/*
 * Paints a waveform view into a 32-bit pixel buffer from precomputed column bytes. paintView picks
 * each view column's colour pair from its class, fills the background to the scale's height, and
 * draws one bar or two lanes. It then draws the cursor and bookmark markers and finally the
 * border, so later layers cover earlier ones. Client column cx shows view column cx − 1, and every
 * write is clipped by Canvas to the columns being painted.
 */
#include "ui/ColumnPainter.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

ColourPair coloursOf(ColumnClass c, const SystemColours& sys) {
  switch (c) {
    case ColumnClass::Outside: return {sys.buttonFace, sys.grayText};
    case ColumnClass::Normal: return {kBackNormal, kBodyNormal};
    case ColumnClass::Selected: return {kBackSelected, kBodySelected};
    case ColumnClass::Highlighted: return {kBackHighlight, kBodyHighlight};
    // Here the highlight pair is swapped, so the highlight body colour becomes the background.
    case ColumnClass::HighlightedSelected: return {kBodyHighlight, kBackHighlight};
  }
  // Reached only for a value outside the enumerators.
  return {kBackNormal, kBodyNormal};
}

ColumnClass classOfColumn(const PaintState& s, int32_t x) {
  const ViewScale& sc = *s.scale;
  if (sc.visibleLength <= 0) return ColumnClass::Outside;
  const int64_t first = sc.pixelToSample(x);
  // A column is Outside when its first sample lies before the document or at or past its end.
  if (first < 0 || first >= s.documentLength) return ColumnClass::Outside;
  const bool selected = x >= sc.sampleToPixel(s.selStart) && x < sc.sampleToPixel(s.selEnd);
  bool highlighted = false;
  if (s.highlight > 0) {
    // Computed in 64 bits so that cursor + highlight cannot overflow; like the selection, the
    // range is half-open.
    highlighted = x >= sc.sampleToPixel(s.cursor) && x < sc.sampleToPixel(int64_t{s.cursor} + s.highlight);
  }
  if (highlighted) return selected ? ColumnClass::HighlightedSelected : ColumnClass::Highlighted;
  return selected ? ColumnClass::Selected : ColumnClass::Normal;
}

ColumnExtent singleLaneExtent(int32_t h, uint8_t upper, uint8_t lower) {
  const int32_t c = h / 2;
  // A byte of 255 reaches about half the height: with h = 200, upper 255 gives (255 × 200) >> 9 =
  // 99, so with lower 0 the extent is [1, 101); zero bytes still leave the centre row.
  const int32_t u = (upper * h) >> 9, l = (lower * h) >> 9;
  return {c - u, c + l + 1};
}

ColumnExtent upperLaneExtent(int32_t h, uint8_t upper) {
  // Each lane is centred a quarter of the height from the middle: with h = 200 its centre is row
  // 50, and upper 255 gives u = 49, rows [1, 100).
  const int32_t c1 = h / 2 - h / 4, half = h / 2;
  const int32_t u = (upper * half) >> 9;
  return {c1 - u, c1 + u + 1};
}

ColumnExtent lowerLaneExtent(int32_t h, uint8_t lower) {
  const int32_t c2 = h / 2 + h / 4, half = h / 2;
  const int32_t l = (lower * half) >> 9;
  return {c2 - l, c2 + l + 1};
}

int32_t cursorColumn(const PaintState& s) {
  const ViewScale& sc = *s.scale;
  if (sc.visibleLength <= 0) return -1;
  // Because the end test is inclusive, a cursor one past the last visible sample maps to column
  // width and is moved back by one column.
  if (s.cursor < sc.firstSample || int64_t{s.cursor} > int64_t{sc.firstSample} + sc.visibleLength) return -1;
  int32_t p = sc.sampleToPixel(s.cursor);
  if (p == sc.width) --p;  // at the right end the marker stays visible
  return p;
}

namespace {

struct Canvas {
  uint32_t* pixels;
  int32_t w, h;  // client size
  int32_t x0, x1;  // client columns being painted
  void fill(int32_t cx, int32_t y0, int32_t y1, uint32_t colour) {
    if (cx < x0 || cx >= x1) return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, h);
    const uint32_t p = dibPixel(colour);
    for (int32_t y = y0; y < y1; ++y) pixels[static_cast<size_t>(y) * w + cx] = p;
  }
  void dot(int32_t cx, int32_t y, uint32_t colour) { fill(cx, y, y + 1, colour); }
};

// A marker: a vertical line from 6 to h − 6 (dotted for bookmarks) and two filled triangles whose
// apexes touch the line's ends and whose bases (±4 pixels) lie at rows `topBase` and `bottomBase`.
void drawMarker(Canvas& cv, int32_t x, int32_t h, uint32_t colour, bool dotted, int32_t topBase, int32_t bottomBase) {
  // x is a view column, so the marker is drawn one client column to the right, matching paintView.
  const int32_t cx = x + 1;
  for (int32_t y = 6; y <= h - 6; ++y)
    if (!dotted || (y & 1) == 0) cv.dot(cx, y, colour);
  for (int32_t d = -4; d <= 4; ++d) {
    const int32_t k = 4 - std::abs(d);  // 4 at the apex column, 0 at the base's ends
    // k moves each column's end from its base row (k = 0) to row 6 (k = 4): with topBase 1, the
    // apex column fills rows 1 … 6 and the outermost columns fill only row 1.
    const int32_t topEnd = topBase + ((6 - topBase) * k) / 4;
    cv.fill(cx + d, topBase, topEnd + 1, colour);
    const int32_t bottomStart = bottomBase - ((bottomBase - (h - 6)) * k) / 4;
    cv.fill(cx + d, bottomStart, bottomBase + 1, colour);
  }
}

}  // namespace

void paintView(const PaintState& s, const SystemColours& sys, int32_t clientWidth, int32_t clientHeight,
               int32_t clientX0, int32_t clientX1, uint32_t* pixels) {
  Canvas cv{pixels, clientWidth, clientHeight, std::max(clientX0, 0), std::min(clientX1, clientWidth)};
  if (cv.x0 >= cv.x1 || clientHeight <= 0) return;
  if (!s.enabled || !s.scale) {
    for (int32_t cx = cv.x0; cx < cv.x1; ++cx) cv.fill(cx, 0, clientHeight, kDisabledGrey);
    return;
  }
  const ViewScale& sc = *s.scale;
  const int32_t h = sc.height;
  for (int32_t cx = cv.x0; cx < cv.x1; ++cx) {
    const int32_t x = cx - 1;
    if (x < 0 || x >= sc.width) {  // beyond the 2048 columns of a very wide window
      cv.fill(cx, 0, clientHeight, sys.buttonFace);
      continue;
    }
    const ColourPair pair = coloursOf(classOfColumn(s, x), sys);
    const uint8_t up = s.upper ? s.upper[x] : 0, low = s.lower ? s.lower[x] : 0;
    cv.fill(cx, 0, h, pair.background);
    if (s.dualLanes) {
      const ColumnExtent a = upperLaneExtent(h, up), b = lowerLaneExtent(h, low);
      cv.fill(cx, a.top, a.bottom, pair.body);
      cv.fill(cx, b.top, b.bottom, pair.body);
      // A grey dot on the middle row divides the two lanes.
      cv.dot(cx, h / 2, sys.grayText);
    } else {
      const ColumnExtent e = singleLaneExtent(h, up, low);
      cv.fill(cx, e.top, e.bottom, pair.body);
    }
  }
  const int32_t cursorX = cursorColumn(s);
  // The cursor's triangle bases sit one row lower than a bookmark's, and both apexes still meet
  // the line at rows 6 and h − 6.
  if (cursorX >= 0) drawMarker(cv, cursorX, h, kCursorColour, false, 1, h);
  for (int32_t b : s.bookmarks) {
    if (b < sc.firstSample || int64_t{b} > int64_t{sc.firstSample} + sc.visibleLength) continue;
    const int32_t x = std::min(sc.sampleToPixel(b), sc.width - 1);
    if (x >= 0) drawMarker(cv, x, h, kBookmarkColour, true, 0, h);
  }
  // Border: dark along the top and left, light along the bottom and right.
  for (int32_t cx = cv.x0; cx < cv.x1; ++cx) {
    cv.dot(cx, 0, kBorderDark);
    cv.dot(cx, clientHeight - 1, kBorderLight);
  }
  // The side columns of the border appear only when column 0 or clientWidth − 1 falls inside the
  // painted range, because Canvas clips the others.
  cv.fill(0, 0, clientHeight - 1, kBorderDark);
  cv.fill(clientWidth - 1, 0, clientHeight, kBorderLight);
}

}  // namespace tv
