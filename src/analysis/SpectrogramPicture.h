// The spectrogram as the window shows it: the magnitudes through the gain and the 256-colour palette
// into 32-bit top-down pixels, the overlays (seconds and 1000 Hz grid, position line, borders) as a
// display list, and the status line for the pointer. None of these transforms anything.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/DisplayList.h"
#include "analysis/Spectrogram.h"

namespace tv {

// The stored settings of the spectrogram window (section "Settings").
constexpr const char* kFourKHzSetting = "TFFTFullZoomOn";  // true: the top row is 4000 Hz
constexpr const char* kGainSetting = "TFFTVScroll";        // the gain slider, 0 … 100
constexpr const char* kGridSetting = "GridToggle";
constexpr int kDefaultGainSlider = 25;

constexpr uint32_t kSecondsGrid = 0x0B86B8;
constexpr uint32_t kFrequencyGrid = 0x908070;
constexpr uint32_t kPositionLine = 0x00FF00;
constexpr uint32_t kBorderLight = 0xFFFFFF;
constexpr uint32_t kBorderDark = 0x000000;

// Palette entries as the pixels hold them: 0x00RRGGBB (blue in the lowest byte).
const std::array<uint32_t, 256>& spectrogramPalette();

// The slider within 0 … 100 whatever was stored.
int clampGainSlider(int slider);
// (100 − slider) × 2.55 in whole steps; a slider of 100 counts as 99, so the gain is never 0.
int gainOfSlider(int slider);
// min(255, magnitude × gain × 3 >> 11).
int colourIndex(uint16_t magnitude, int gain);

struct PictureOptions {
  int width = 0;
  int height = 0;
  int slider = kDefaultGainSlider;
  bool fourKHz = false;  // top row at 4000 Hz instead of the highest bin
};

// The bin on the top row: the one of 4000 Hz (never beyond the last bin) or the last bin.
int topBin(const SpectrogramPlan& plan, bool fourKHz);
// The bin shown on pixel row y (0 at the top) of a picture `height` rows high.
int binOfRow(int y, int height, int top);
// The frame shown in column x: frame j covers the columns from j × W / F up to the next frame's.
int64_t frameOfColumn(int x, int width, int64_t frames);

// width × height pixels, top row first; empty when either is ≤ 0.
std::vector<uint32_t> spectrogramPixels(const Spectrogram& data, const PictureOptions& options);

// The grid (when `grid`), the line at the document's `position` when it falls in the selection, and
// the borders; nothing for a picture of no area.
DisplayList spectrogramOverlays(const Spectrogram& data, const PictureOptions& options, bool grid, int64_t position);

// "Durée: %s    Fréquence: %d Hz    Volume:%d dB" for the pointer at (x, y) of the picture; empty
// outside it.
std::string spectrogramStatus(const Spectrogram& data, const PictureOptions& options, Point pointer);
// The level the status line shows: 20 × log10(magnitude / 92682) rounded, −128 for 0.
int spectrogramLevelDb(uint16_t magnitude);

// Draws a display list's lines onto 32-bit pixels (0x00RRGGBB), clipped: the headless twin of the
// window's GDI painter for the picture's overlays.
void rasteriseLines(const DisplayList& list, std::vector<uint32_t>& pixels, int width, int height);

}  // namespace tv
