/*
 * Builds the spectrum window's plot and its pointer readout as a display list, drawing nothing
 * itself. spectrumPlot clamps the requested view once. It hands that clamped view to the axis, the
 * grids, the curves and the readout alike, so they all agree on zoom and scroll.
 */
#include "analysis/SpectrumPlot.h"

#include <cmath>
#include <cstdio>

namespace tv {

std::string spectrumReadout(const Spectrum& spectrum, const SpectrumView& view, int width, int height, Point pointer) {
  const FrequencyAxis axis(width, view.zoomX, view.firstBin);
  char text[64];
  // The readout uses the view exactly as passed. spectrumPlot passes its clamped view.
  std::snprintf(text, sizeof text, "%d Hz, %d dB", static_cast<int>(spectrumBinHz(axis.binAt(pointer.x), spectrum.rate)),
                yToLevel(pointer.y, height, view));
  return text;
}

namespace {

// Vertical lines at every multiple of `step` Hz below half the rate that falls inside the plot.
void frequencyLines(DisplayList& list, const FrequencyAxis& axis, int32_t rate, int step, uint32_t colour,
                    int height) {
  for (int64_t hz = step; hz * 2 < rate; hz += step) {
    // The bin stays fractional. For example, 1000 Hz at 44100 Hz falls at 1000 × 4096 / 44100 ≈
    // 92.9, between two bins on the log axis.
    const double bin = static_cast<double>(hz) * kSpectrumPoints / rate;
    const double x = std::floor(axis.xOf(bin));
    if (x < 0 || x >= axis.width()) continue;
    const int xi = static_cast<int>(x);
    list.lines.push_back({{xi, 0}, {xi, height}, colour});
  }
}

}  // namespace

DisplayList spectrumPlot(const Spectrum& spectrum, const SpectrumView& requested, int width, int height,
                         std::optional<Point> pointer) {
  DisplayList list;
  if (width <= 0 || height <= 0) return list;
  const SpectrumView view = clampView(requested, height);
  const FrequencyAxis axis(width, view.zoomX, view.firstBin);
  list.fill = true;
  list.background = kPlotBackground;
  // The rate tests ensure that at least one multiple of the step lies below half the rate. The 100
  // Hz lines go in before the level lines and the 1000 Hz lines after, and lines are painted in
  // list order.
  if (spectrum.rate > 201) frequencyLines(list, axis, spectrum.rate, 100, kGrid100Hz, height);
  // Level lines run every 6 dB from −6 to −122. Rows scrolled or zoomed off the plot are dropped.
  for (int db = 6; db <= 122; db += 6) {
    const int y = levelToY(-db, height, view);
    if (y >= 0 && y < height) list.lines.push_back({{0, y}, {width, y}, kGridLevel});
  }
  if (spectrum.rate > 2001) frequencyLines(list, axis, spectrum.rate, 1000, kGrid1000Hz, height);
  for (int c = 0; c < spectrum.channels && c < 2; ++c) {
    DisplayPolyline curve;
    curve.colour = kCurveColours[c];
    // x starts at 1, so each curve has width − 1 points. A plot one pixel wide gets no curve at
    // all.
    for (int x = 1; x < width; ++x) curve.points.push_back({x, levelToY(spectrum.levels[c][axis.binAt(x)], height, view)});
    if (curve.points.size() >= 2) list.polylines.push_back(std::move(curve));
  }
  // The readout is added only while the pointer lies inside the plot.
  if (pointer && pointer->x >= 0 && pointer->x < width && pointer->y >= 0 && pointer->y < height)
    list.texts.push_back({{width - 2, 2}, kReadoutColour, TextAlign::Right,
                          spectrumReadout(spectrum, view, width, height, *pointer)});
  return list;
}

}  // namespace tv
