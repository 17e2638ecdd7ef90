// The spectrum window's plot as a display list: dark grey background, the 100 Hz, 6 dB and 1000 Hz
// grids, one curve per channel and, while the pointer is over the plot, the readout in the top
// right corner.
#pragma once
#include <optional>
#include <string>

#include "analysis/DisplayList.h"
#include "analysis/Spectrum.h"
#include "analysis/SpectrumAxes.h"

namespace tv {

constexpr uint32_t kPlotBackground = 0x404040;  // the stock dark-grey brush
constexpr uint32_t kGrid100Hz = 0x696969;
constexpr uint32_t kGridLevel = 0x908070;
constexpr uint32_t kGrid1000Hz = 0xBABABA;
constexpr uint32_t kCurveColours[2] = {0xFFC000, 0x4040FF};
constexpr uint32_t kReadoutColour = 0xFFFFFF;

// "%d Hz, %d dB": the frequency of the bin under x and the level at row y.
std::string spectrumReadout(const Spectrum& spectrum, const SpectrumView& view, int width, int height, Point pointer);

// Nothing at all (not even the background) for a plot of no area, as a minimised window has.
DisplayList spectrumPlot(const Spectrum& spectrum, const SpectrumView& view, int width, int height,
                         std::optional<Point> pointer = std::nullopt);

}  // namespace tv
