// What a window draws, as data: lines, polylines and texts in the window's pixel coordinates, with
// colours as the Windows COLORREF values (0x00BBGGRR). The analysis windows build these lists from
// their data, so the geometry is tested without a device context, and the Win32 painter and the
// command-line rasteriser draw the same list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

// COLORREF: 0x00BBGGRR.
constexpr uint32_t colorRef(int red, int green, int blue) {
  return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// A straight line from `from` up to, but not including, `to` (as GDI's MoveTo/LineTo draw it).
struct DisplayLine {
  Point from;
  Point to;
  uint32_t colour = 0;
  bool operator==(const DisplayLine&) const = default;
};

// One pen stroke through every point in order (the last point not drawn, as GDI's Polyline).
struct DisplayPolyline {
  uint32_t colour = 0;
  std::vector<Point> points;
};

enum class TextAlign : uint8_t { Left, Right };

// Text on a transparent background; `anchor` is the top-left corner (Left) or top-right (Right).
struct DisplayText {
  Point anchor;
  uint32_t colour = 0;
  TextAlign align = TextAlign::Left;
  std::string text;  // UTF-8
};

struct DisplayList {
  bool fill = false;       // paint the whole area in `background` first
  uint32_t background = 0;
  std::vector<DisplayLine> lines;          // drawn first, in order
  std::vector<DisplayPolyline> polylines;  // then these
  std::vector<DisplayText> texts;          // then these
};

}  // namespace tv
