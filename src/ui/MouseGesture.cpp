/*
 * Turns pointer events into selection, cursor and bookmark changes, plus the notifications the
 * view passes on. down decides what a press grabs: a Shift extension, a bookmark, a selection edge
 * or a fresh anchor. move applies that choice only while pressed_ is set, and up settles the
 * result and ends with kCodeReleased. Columns become samples through the ViewScale passed with
 * each call. origin_ holds the fixed end of the selection across calls, and edge_ remembers which
 * view edge the pointer is on.
 */
#include "ui/MouseGesture.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {
// Markers are hit within 4 columns either side and in the bottom 6 rows. Selection edges are
// grabbed within 6 samples, not pixels, so on a zoomed-out view their zone can be narrower than a
// column.
constexpr int32_t kMarkerHalfWidth = 4;
constexpr int32_t kMarkerRows = 6;
constexpr int64_t kEdgeGrabSamples = 6;
GestureEvent code(int32_t c) {
  GestureEvent e;
  e.code = c;
  return e;
}
}  // namespace

int32_t MouseGesture::sampleAt(const ViewScale& scale, int32_t x) const {
  // Clamped to [0, documentLength], so pointing past either end of the audio picks that end.
  return static_cast<int32_t>(std::clamp<int64_t>(scale.pixelToSample(x), 0, std::max(documentLength, 0)));
}

void MouseGesture::setOrdered(int32_t a, int32_t b) {
  selStart = std::min(a, b);
  selEnd = std::max(a, b);
}

int32_t MouseGesture::bookmarkAt(const ViewScale& scale, int32_t x, int32_t y) const {
  if (y < scale.height - kMarkerRows) return -1;
  for (size_t i = 0; i < bookmarks.size(); ++i) {
    const int64_t b = bookmarks[i];
    // Off-view bookmarks are skipped: sampleToPixel would pin one right of the view to column
    // width, where it could still match the pointer.
    if (b < scale.firstSample || b > int64_t{scale.firstSample} + scale.visibleLength) continue;
    const int32_t p = scale.sampleToPixel(b);
    if (p >= 0 && std::abs(p - x) <= kMarkerHalfWidth) return static_cast<int32_t>(i);
  }
  return -1;
}

PointerShape MouseGesture::hover(const ViewScale& scale, int32_t x, int32_t y) const {
  if (bookmarkAt(scale, x, y) >= 0) return PointerShape::Hand;
  const int64_t s = scale.pixelToSample(x);
  if (std::abs(s - selStart) <= kEdgeGrabSamples || std::abs(s - selEnd) <= kEdgeGrabSamples)
    return PointerShape::SizeWE;
  return PointerShape::Arrow;
}

std::vector<GestureEvent> MouseGesture::down(const ViewScale& scale, int32_t x, int32_t y, bool shift) {
  std::vector<GestureEvent> out;
  pressed_ = true;
  grabStart_ = grabEnd_ = false;
  bookmark_ = -1;
  edge_ = 0;
  const int32_t s = sampleAt(scale, x);
  if (shift) {
    // Extends from the anchor that the previous gesture left: origin 1000 and a press at 400
    // select 400–1000.
    setOrdered(origin_, s);
    return out;
  }
  const int32_t mark = bookmarkAt(scale, x, y);
  if (mark >= 0) {
    bookmark_ = mark;
    bookmarkFrom_ = bookmarks[static_cast<size_t>(mark)];
    return out;
  }
  const int64_t raw = scale.pixelToSample(x);
  // The start edge is tested first, so on a selection at most 12 samples wide a press near both
  // ends grabs the start. The other end becomes the fixed origin.
  if (std::abs(raw - selStart) <= kEdgeGrabSamples) {
    grabStart_ = true;
    origin_ = selEnd;
    cursor = selStart;
  } else if (std::abs(raw - selEnd) <= kEdgeGrabSamples) {
    grabEnd_ = true;
    origin_ = selStart;
    cursor = selEnd;
  } else {
    origin_ = s;
    selStart = selEnd = s;
  }
  return out;
}

void MouseGesture::edgeCodes(const ViewScale& scale, int32_t x, std::vector<GestureEvent>& out) {
  const int32_t state = x >= scale.width - 1 ? 4 : x <= 0 ? 6 : 0;
  // Codes go out only on transitions. Jumping from one edge straight to the other sends the leave
  // code, then the reach code.
  if (state == edge_) return;
  if (edge_ == 4) out.push_back(code(kCodeRightEdgeLeft));
  if (edge_ == 6) out.push_back(code(kCodeLeftEdgeLeft));
  if (state == 4) out.push_back(code(kCodeRightEdgeReached));
  if (state == 6) out.push_back(code(kCodeLeftEdgeReached));
  edge_ = state;
}

std::vector<GestureEvent> MouseGesture::move(const ViewScale& scale, int32_t x, int32_t y, bool shift) {
  std::vector<GestureEvent> out;
  if (!pressed_) return out;
  edgeCodes(scale, x, out);
  const int32_t s = sampleAt(scale, x);
  if (bookmark_ >= 0) {
    bookmarks[static_cast<size_t>(bookmark_)] = s;
    GestureEvent e;
    e.kind = GestureEvent::BookmarkDragging;
    e.bookmark = bookmark_;
    e.x = x;
    out.push_back(e);
    return out;
  }
  if (shift) return out;  // a Shift gesture only changes the selection on the press
  if (grabStart_ || grabEnd_) {
    setOrdered(origin_, s);
  } else if (s > origin_) {
    selEnd = s;
  } else {
    selStart = s;
  }
  out.push_back(code(kCodeSelectionChanged));
  return out;
}

std::vector<GestureEvent> MouseGesture::up(const ViewScale& scale, int32_t x, int32_t y, bool shift) {
  std::vector<GestureEvent> out;
  if (!pressed_) return out;
  pressed_ = false;
  // A release while at an edge also sends the leave code, so auto-scrolling stops.
  if (edge_ == 4) out.push_back(code(kCodeRightEdgeLeft));
  if (edge_ == 6) out.push_back(code(kCodeLeftEdgeLeft));
  edge_ = 0;
  const int32_t s = sampleAt(scale, x);
  if (bookmark_ >= 0) {
    const int32_t to = bookmarks[static_cast<size_t>(bookmark_)];
    if (to != bookmarkFrom_) {
      GestureEvent e;
      e.kind = GestureEvent::BookmarkMoved;
      e.bookmark = bookmark_;
      e.oldPosition = bookmarkFrom_;
      e.newPosition = to;
      out.push_back(e);
    }
    bookmark_ = -1;  // a bookmark drag leaves the selection and the cursor alone
  } else if (!shift) {
    // The final selection runs from the anchor to the release sample, where the cursor lands. A
    // Shift release keeps what the press set.
    setOrdered(origin_, s);
    cursor = s;
  }
  grabStart_ = grabEnd_ = false;
  out.push_back(code(kCodeReleased));
  return out;
}

}  // namespace tv
