// Where a document window puts its controls: the overview strip on top, the main view below it and
// a bottom bar with the scroll bar and the eight buttons.
#pragma once
#include <array>
#include <cstdint>

namespace tv {

struct LayoutRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const LayoutRect&) const = default;
};

struct DocumentLayout {
  LayoutRect overview, mainView, scrollBar;
  std::array<int32_t, 8> buttonIds{};  // 83 … 89, 91, left to right
  std::array<LayoutRect, 8> buttons{};
};

constexpr int32_t kBottomBarHeight = 25;

// For a client area of w × h: the overview 12 % of (h − 25) high, the main view down to the bottom
// bar at y = h − 26, the scroll bar 60 % of w, the buttons (w − scroll-bar width − 4) / 8 wide each.
DocumentLayout layoutDocumentWindow(int32_t w, int32_t h);

}  // namespace tv
