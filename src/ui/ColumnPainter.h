// What a waveform view paints, as pixels: its columns in the colour pair of their class (outside
// the audio, normal, selected, highlighted, both), the cursor and bookmark markers and the border.
// The Win32 view copies the result to the screen; tests read the same pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/ViewScale.h"

namespace tv {

// Colours as COLORREF (0x00BBGGRR).
constexpr uint32_t kBodyNormal = 0x66FF66, kBackNormal = 0x000000;
constexpr uint32_t kBodySelected = 0xFFFFFF, kBackSelected = 0xA75E05;
constexpr uint32_t kBackHighlight = 0xBDFFFF, kBodyHighlight = 0x008000;
constexpr uint32_t kCursorColour = 0x11FFFF;
constexpr uint32_t kBookmarkColour = 0xFFBF00;
constexpr uint32_t kDisabledGrey = 0x808080;  // the stock grey brush
constexpr uint32_t kBorderLight = 0xFFFFFF, kBorderDark = 0x000000;

// The system colours the view uses outside the audio: button face (background) and grey text (wave).
struct SystemColours {
  uint32_t buttonFace = 0xC0C0C0;
  uint32_t grayText = 0x808080;
};

enum class ColumnClass { Outside, Normal, Selected, Highlighted, HighlightedSelected };
struct ColourPair {
  uint32_t background, body;
};
ColourPair coloursOf(ColumnClass c, const SystemColours& sys);

struct PaintState {
  const ViewScale* scale = nullptr;
  const uint8_t* upper = nullptr;  // `scale->width` columns each
  const uint8_t* lower = nullptr;
  int32_t documentLength = 0;
  int32_t selStart = 0, selEnd = 0;
  int32_t cursor = 0, highlight = 0;
  bool dualLanes = false;  // layout 2 on a stereo sound
  bool enabled = true;
  std::vector<int32_t> bookmarks;  // positions in samples
};

ColumnClass classOfColumn(const PaintState& s, int32_t x);

// Vertical extents of column x's body: [top, bottom) rows, for one lane or each of the two lanes.
struct ColumnExtent {
  int32_t top, bottom;
};
ColumnExtent singleLaneExtent(int32_t height, uint8_t upper, uint8_t lower);
ColumnExtent upperLaneExtent(int32_t height, uint8_t upper);
ColumnExtent lowerLaneExtent(int32_t height, uint8_t lower);

// The pixel where the cursor marker stands, or −1 when the cursor is outside the view.
int32_t cursorColumn(const PaintState& s);

// COLORREF → the 0x00RRGGBB of a 32-bit top-down DIB.
constexpr uint32_t dibPixel(uint32_t colorref) {
  return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// Paints client columns [clientX0, clientX1) of a clientWidth × clientHeight view into `pixels`
// (row-major, clientWidth per row, DIB pixels). Column x of the view is client column x + 1; the
// border takes the first and last client column and row.
void paintView(const PaintState& s, const SystemColours& sys, int32_t clientWidth, int32_t clientHeight,
               int32_t clientX0, int32_t clientX1, uint32_t* pixels);

}  // namespace tv
