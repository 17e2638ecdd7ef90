// The mouse gestures of a waveform view: clicking and dragging a selection, extending it with
// Shift, grabbing its edges, dragging bookmarks, and noticing the pointer at the view's edges for
// auto-scrolling. The view feeds pointer events (view columns, rows) and sends what comes out.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/ViewScale.h"

namespace tv {

// Notification codes a view sends its parent (WM_COMMAND with the view's control id).
enum ViewCode : int32_t {
  kCodeReleased = 2,
  kCodeRightEdgeReached = 4,
  kCodeRightEdgeLeft = 5,
  kCodeLeftEdgeReached = 6,
  kCodeLeftEdgeLeft = 7,
  kCodeSelectionChanged = 8,
};

enum class PointerShape { Arrow, Hand, SizeWE };

// Something the view must pass on, in order.
struct GestureEvent {
  enum Kind { Code, BookmarkDragging, BookmarkMoved } kind = Code;
  int32_t code = 0;      // Code
  int32_t bookmark = -1; // BookmarkDragging / BookmarkMoved: index
  int32_t x = 0;         // BookmarkDragging: pointer column
  int32_t oldPosition = 0, newPosition = 0;  // BookmarkMoved
};

class MouseGesture {
 public:
  // What the gesture reads and changes.
  int32_t selStart = 0, selEnd = 0;
  int32_t cursor = 0;
  int32_t documentLength = 0;
  std::vector<int32_t> bookmarks;  // positions; a drag moves one

  PointerShape hover(const ViewScale& scale, int32_t x, int32_t y) const;
  std::vector<GestureEvent> down(const ViewScale& scale, int32_t x, int32_t y, bool shift);
  std::vector<GestureEvent> move(const ViewScale& scale, int32_t x, int32_t y, bool shift);
  std::vector<GestureEvent> up(const ViewScale& scale, int32_t x, int32_t y, bool shift);

  bool pressed() const { return pressed_; }
  int32_t edgeState() const { return edge_; }  // 0, 4 (right edge) or 6 (left edge)
  int32_t origin() const { return origin_; }
  int32_t draggedBookmark() const { return bookmark_; }
  // The bookmark whose marker is under the pointer (±4 columns, bottom 6 rows), or −1.
  int32_t bookmarkAt(const ViewScale& scale, int32_t x, int32_t y) const;

 private:
  int32_t sampleAt(const ViewScale& scale, int32_t x) const;
  void setOrdered(int32_t a, int32_t b);
  void edgeCodes(const ViewScale& scale, int32_t x, std::vector<GestureEvent>& out);

  bool pressed_ = false;
  int32_t origin_ = 0;
  bool grabStart_ = false, grabEnd_ = false;
  int32_t bookmark_ = -1;
  int32_t bookmarkFrom_ = 0;
  int32_t edge_ = 0;
};

}  // namespace tv
