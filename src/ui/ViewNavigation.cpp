/*
 * Pure arithmetic behind zooming, the scroll bar and cursor following. It also holds planRange,
 * which tells the view worker whether a new range is a pixel slide of kept columns or a full
 * recompute.
 */
#include "ui/ViewNavigation.h"

#include <algorithm>
#include <cmath>

#include "document/Time.h"

namespace tv {

namespace {
int32_t clamp32(int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(std::clamp(v, lo, hi)); }
}  // namespace

ViewRange clampView(int64_t start, int64_t end, int32_t length) {
  ViewRange r;
  r.start = clamp32(start, 0, INT32_MAX);
  // Only start is floored and only end is capped, so the range can come out empty or inverted;
  // SetView shows it only when end > start.
  r.end = clamp32(end, INT32_MIN, length);
  return r;
}

ViewRange zoomIn(const ZoomState& s) {
  int64_t n = int64_t{s.viewEnd} - s.viewStart;
  // A 1000-sample view becomes 500 wide from cursor − 250 (not before 0). Any view under 200
  // samples becomes exactly 100.
  n = n >= 200 ? n / 2 : 100;
  const int64_t start = std::max<int64_t>(0, int64_t{s.cursor} - n / 2);
  return clampView(start, start + n, s.length);
}

ViewRange zoomOut(const ZoomState& s) {
  int64_t n = 2 * (int64_t{s.viewEnd} - s.viewStart);
  n = std::min<int64_t>(n, s.length);
  // View 2000–3000 becomes 2000 wide from 1500, ending at 3500 unless the length caps it.
  const int64_t start = std::max<int64_t>(0, int64_t{s.viewStart} - n / 4);
  return clampView(start, start + n, s.length);
}

std::optional<ViewRange> zoomToSelection(const ZoomState& s) {
  if (s.selectionStart >= s.selectionEnd) return std::nullopt;
  return clampView(s.selectionStart, s.selectionEnd, s.length);
}

std::optional<ViewRange> zoomToAll(const ZoomState& s) {
  if (s.length <= 0) return std::nullopt;
  return ViewRange{0, s.length};
}

int32_t scrollPosition(int64_t sample, int32_t length) {
  if (length <= 0) return 0;
  // Sample 5000 of 10000 gives 100. The very last samples reach 201 and are clamped to 200.
  return clamp32(sample * 201 / length, 0, kScrollRangeMax);
}

std::optional<int32_t> scrollTarget(ScrollAction action, int32_t thumbPosition, int32_t cursor,
                                    int32_t sampleRate, int32_t length) {
  int64_t target;
  // Two seconds of samples, or 0 when the rate is not positive; line and page moves use the same
  // step.
  const int64_t step = 2 * int64_t{sampleRate > 0 ? sampleRate : 0};
  switch (action) {
    case ScrollAction::LineLeft:
    case ScrollAction::PageLeft: target = int64_t{cursor} - step; break;
    case ScrollAction::LineRight:
    case ScrollAction::PageRight: target = int64_t{cursor} + step; break;
    case ScrollAction::Thumb: {
      // Thumb 50 on 8000 samples gives 8000 × 50 × 0.005 = 2000.
      const double t = static_cast<double>(length) * thumbPosition * 0.005;
      target = static_cast<int64_t>(std::clamp(t, 0.0, static_cast<double>(length)));
      break;
    }
    default: return std::nullopt;
  }
  return clamp32(target, 0, std::max(length, 0));
}

PositionUpdate setPosition(int64_t sample, const ViewRange& view, int32_t length, int32_t sampleRate,
                           bool scrubPaused) {
  PositionUpdate u;
  u.cursor = clamp32(sample, 0, INT32_MAX);
  u.scrollPos = scrollPosition(u.cursor, length);
  // While scrubbing is paused, 25 ms worth of samples after the cursor are highlighted in the main
  // view.
  u.mainHighlight = scrubPaused ? msToFrames(25, sampleRate) : 0;
  u.view = view;
  const int64_t width = int64_t{view.end} - view.start;
  // The view follows the cursor and keeps its width: view 0–1000 and cursor 1500 give 500–1500. A
  // cursor before the start becomes the new start.
  if (u.cursor > view.end) {
    u.view = ViewRange{clamp32(int64_t{u.cursor} - width, INT32_MIN, INT32_MAX), u.cursor};
  } else if (u.cursor < view.start) {
    u.view = ViewRange{u.cursor, clamp32(int64_t{u.cursor} + width, INT32_MIN, INT32_MAX)};
  }
  u.viewMoved = !(u.view == view);
  return u;
}

ScrollPlanResult planRange(ViewScale& scale, int32_t first, int32_t length) {
  ScrollPlanResult r;
  // An equal length keeps the scale, so only the first sample moves. The change in scrollPixels is
  // how far the picture slides.
  if (length == scale.visibleLength && length > 0) {
    const int64_t before = scale.scrollPixels;
    scale.setFirst(first);
    r.shift = scale.scrollPixels - before;
    const int64_t magnitude = r.shift < 0 ? -r.shift : r.shift;
    // A slide of a full width or more keeps nothing, so it falls through to a full recompute.
    if (magnitude < scale.width) {
      r.recomputeAll = false;
      const int32_t m = static_cast<int32_t>(magnitude);
      if (r.shift > 0) {
        r.firstColumn = scale.width - m;
        r.endColumn = scale.width;
      } else {
        r.firstColumn = 0;
        r.endColumn = m;
      }
      return r;
    }
  } else {
    // A new length changes the scale, so every column is recomputed.
    scale.setRange(first, length);
  }
  r.recomputeAll = true;
  r.shift = 0;
  r.firstColumn = 0;
  r.endColumn = scale.width;
  return r;
}

}  // namespace tv
