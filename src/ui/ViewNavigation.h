// The arithmetic of moving about a document: zooming, the document window's scroll bar, following
// the cursor, and what a change of the visible range costs a view (scroll or recompute).
// All of it is 64-bit inside and clamped to the document.
#pragma once
#include <cstdint>
#include <optional>

#include "ui/ViewScale.h"

namespace tv {

struct ViewRange {
  int32_t start = 0, end = 0;
  bool operator==(const ViewRange&) const = default;
};

// What the zoom operations read from the document.
struct ZoomState {
  int32_t viewStart = 0, viewEnd = 0;
  int32_t cursor = 0;
  int32_t length = 0;
  int32_t selectionStart = 0, selectionEnd = 0;
};

// The range stored by the document window's SetView(end, start): start at least 0, end at most the
// document length.
ViewRange clampView(int64_t start, int64_t end, int32_t length);

// n = viewEnd − viewStart, halved when at least 200 samples, else 100; centred on the cursor.
ViewRange zoomIn(const ZoomState& s);
// Twice as wide (at most the length), starting a quarter of the new width earlier.
ViewRange zoomOut(const ZoomState& s);
// Only with a non-empty selection / a non-empty document.
std::optional<ViewRange> zoomToSelection(const ZoomState& s);
std::optional<ViewRange> zoomToAll(const ZoomState& s);

// The document window's scroll bar, range 0 … 200.
constexpr int32_t kScrollRangeMax = 200;
enum class ScrollAction { LineLeft, LineRight, PageLeft, PageRight, Thumb, Other };
// Thumb position for a cursor: sample × 201 / length, kept within 0 … 200 (0 for an empty document).
int32_t scrollPosition(int64_t sample, int32_t length);
// The cursor a scroll-bar action asks for (two seconds per line or page; the thumb maps its position
// × 0.005 of the length), within [0, length]; nothing for other actions.
std::optional<int32_t> scrollTarget(ScrollAction action, int32_t thumbPosition, int32_t cursor,
                                    int32_t sampleRate, int32_t length);

// The frame's SetPosition: where everything goes when the cursor moves.
struct PositionUpdate {
  int32_t cursor = 0;
  int32_t scrollPos = 0;
  int32_t mainHighlight = 0;  // samples highlighted after the cursor in the main view
  ViewRange view;             // the main view after following the cursor
  bool viewMoved = false;
};
PositionUpdate setPosition(int64_t sample, const ViewRange& view, int32_t length, int32_t sampleRate,
                           bool scrubPaused);

// How a view gets from its last computed range to a requested one.
struct ScrollPlanResult {
  bool recomputeAll = true;
  int64_t shift = 0;           // pixels the picture moves left (negative: right), when scrolling
  int32_t firstColumn = 0;     // the columns to compute
  int32_t endColumn = 0;
};
// `scale` holds the last applied range and is updated to the new one.
ScrollPlanResult planRange(ViewScale& scale, int32_t first, int32_t length);

}  // namespace tv
