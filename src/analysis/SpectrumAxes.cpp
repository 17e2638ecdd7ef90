/*
 * Maps between spectrum bins, levels and plot pixels, and keeps a view's zooms and scrolls in
 * range. clampView clamps the zooms before the scrolls because each scroll limit depends on its
 * zoom. FrequencyAxis and the level functions clamp the zoom again themselves, so they accept an
 * unclamped view.
 */
#include "analysis/SpectrumAxes.h"

#include <algorithm>
#include <cmath>

#include "analysis/Spectrum.h"

namespace tv {

int visibleBins(int zoomX) { return kSpectrumBins >> std::clamp(zoomX, 0, kSpectrumMaxZoom); }

int levelScrollRange(int zoomY, int height) {
  if (height <= 0) return 0;
  const int v = std::clamp(zoomY, 0, kSpectrumMaxZoom);
  // With zoom 1 and height 200, the level scale is 400 pixels tall, so the scroll runs from 0 to
  // 200.
  return (height << v) - height;
}

int frequencyScrollRange(int zoomX) { return kSpectrumBins - visibleBins(zoomX); }

int zoomFactorShown(int zoom) { return 101 >> std::clamp(zoom, 0, kSpectrumMaxZoom); }

SpectrumView clampView(SpectrumView view, int height) {
  view.zoomX = std::clamp(view.zoomX, 0, kSpectrumMaxZoom);
  view.zoomY = std::clamp(view.zoomY, 0, kSpectrumMaxZoom);
  view.firstBin = std::clamp(view.firstBin, 0, frequencyScrollRange(view.zoomX));
  view.scrollY = std::clamp(view.scrollY, 0, levelScrollRange(view.zoomY, height));
  return view;
}

FrequencyAxis::FrequencyAxis(int width, int zoomX, int firstBin)
    : width_(width), first_(std::clamp(firstBin, 0, kSpectrumBins - 1)), visible_(visibleBins(zoomX)) {}

int FrequencyAxis::binAt(int x) const {
  if (width_ <= 0) return first_;
  const double t = static_cast<double>(x) / width_;
  // At t = 0 this gives first, and at t = 1 it gives first + visible, since (16 − 1) / 15 = 1.
  const double bin = first_ + (std::pow(16.0, t) - 1.0) / 15.0 * visible_;
  return static_cast<int>(std::clamp(bin, 0.0, static_cast<double>(kSpectrumBins - 1)));
}

double FrequencyAxis::xOf(double bin) const {
  const double inner = 1.0 + 15.0 * (bin - first_) / visible_;
  // Far enough left of first, the logarithm's argument is not positive, so a large negative pixel
  // stands for off the plot.
  if (inner <= 0) return -1e9;
  return std::log(inner) / std::log(16.0) * width_;
}

int levelToY(int db, int height, const SpectrumView& view) {
  if (db <= kSpectrumFloorDb) return height - 1;
  const int v = std::clamp(view.zoomY, 0, kSpectrumMaxZoom);
  const int scroll = v > 0 ? view.scrollY : 0;
  // The scroll applies only when zoomed, matching levelScrollRange's 0 at zoom 0. For example, at
  // zoom 0 and height 256, −60 dB gives (60 × 256) >> 7 = row 120.
  return ((-db * height) >> (7 - v)) - scroll;
}

int yToLevel(int y, int height, const SpectrumView& view) {
  if (height <= 0) return 0;
  const int v = std::clamp(view.zoomY, 0, kSpectrumMaxZoom);
  const int scroll = v > 0 ? view.scrollY : 0;
  return -(((y + scroll) << (7 - v)) / height);
}

}  // namespace tv
