// The horizontal scale of a waveform view: which samples its pixel columns show. Products of the
// scale and sample positions are computed in 64 bits, so views of long documents, zoomed in near
// their end, never overflow.
#pragma once
#include <cstdint>

namespace tv {

constexpr int32_t kMaxColumns = 2048;
// Below this many pixels the scale is still computed as if the view were this wide.
constexpr int32_t kMinScaleWidth = 8;

struct ViewScale {
  int32_t width = 1;          // columns: client width − 2 (the borders), 1 … 2048
  int32_t height = 0;         // rows: client height − 1
  int32_t firstSample = 0;    // first visible sample
  int32_t visibleLength = 0;  // visible samples; ≤ 0 draws nothing
  double pixelsPerSample = 0;
  int64_t scrollPixels = 0;   // pixelsPerSample × firstSample, truncated

  // Sets width and height from the client size.
  void setClientSize(int32_t clientWidth, int32_t clientHeight);
  // Sets the visible range and recomputes the scale.
  void setRange(int32_t first, int32_t length);
  // Moves the first sample keeping the scale (a pure scroll).
  void setFirst(int32_t first);

  // Column of sample s, −1 when nothing is shown or s lies left of the view, at most `width`.
  int32_t sampleToPixel(int64_t s) const;
  // First sample of column x (x may lie outside the view); 0 when nothing is shown.
  int64_t pixelToSample(int64_t x) const;
  // The absolute pixel of sample s on this scale (before subtracting scrollPixels).
  int64_t absolutePixel(int64_t s) const;
  int32_t scaleWidth() const { return width > kMinScaleWidth ? width : kMinScaleWidth; }
};

}  // namespace tv
