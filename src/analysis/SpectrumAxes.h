// The spectrum plot's axes. Frequency runs logarithmically over the visible bins: pixel x of a plot
// W pixels wide shows bin first + (16^(x/W) − 1) / 15 × visible, where visible = 2048 / 2^zoom and
// `first` is the horizontal scroll (in bins). Level runs down from 0 dB at the top:
// y = (−dB × H) >> (7 − zoom) less the vertical scroll, so the height holds 128, 64 or 32 dB.
#pragma once
#include <cstdint>

namespace tv {

constexpr int kSpectrumMaxZoom = 2;

// What the user has set in the spectrum window: the two zooms and the two scroll positions.
struct SpectrumView {
  int zoomX = 0;    // 0 … 2
  int zoomY = 0;    // 0 … 2
  int firstBin = 0; // 0 … 2048 − visibleBins(zoomX)
  int scrollY = 0;  // 0 … levelScrollRange
};

int visibleBins(int zoomX);
// The view with every field brought into its range (zooms, then scrolls for those zooms).
SpectrumView clampView(SpectrumView view, int height);
// The largest vertical scroll for a plot of `height` pixels at the view's level zoom (0 unzoomed).
int levelScrollRange(int zoomY, int height);
int frequencyScrollRange(int zoomX);
// The zoom factor the window shows beside its zoom buttons: 101 / 2^zoom.
int zoomFactorShown(int zoom);

class FrequencyAxis {
 public:
  // A width ≤ 0 makes an axis on which every pixel shows `first` (nothing is drawn on it).
  FrequencyAxis(int width, int zoomX, int firstBin);
  int width() const { return width_; }
  // The bin under pixel x, at most 2047.
  int binAt(int x) const;
  // The pixel of a (fractional) bin; bins before `first` give negative pixels.
  double xOf(double bin) const;

 private:
  int width_;
  int first_;
  int visible_;
};

// The pixel row of a level; −127 and below are drawn on the bottom row.
int levelToY(int db, int height, const SpectrumView& view);
// The level at pixel row y (the inverse of levelToY, rounded toward 0 dB).
int yToLevel(int y, int height, const SpectrumView& view);

}  // namespace tv
