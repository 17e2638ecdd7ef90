#include "analysis/SpectrogramPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/Spectrum.h"
#include "dsp/Decibels.h"

namespace tv {

namespace {

std::array<uint32_t, 256> makePalette() {
  std::array<uint32_t, 256> palette{};
  for (int i = 0; i < 256; ++i) {
    int r, g, b;
    if (i <= 64) {
      r = 0, g = 0, b = 2 * i;
    } else if (i <= 127) {
      r = 0, g = 2 * i - 128, b = 128;
    } else if (i <= 191) {
      r = 2 * i - 256, g = 128, b = 128;
    } else {
      r = g = b = 2 * i - 256;
    }
    palette[i] = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
  }
  return palette;
}

uint32_t pixelOf(uint32_t colourRef) {  // COLORREF 0x00BBGGRR → pixel 0x00RRGGBB
  return (colourRef & 0xFF) << 16 | (colourRef & 0xFF00) | (colourRef >> 16 & 0xFF);
}

}  // namespace

const std::array<uint32_t, 256>& spectrogramPalette() {
  static const std::array<uint32_t, 256> palette = makePalette();
  return palette;
}

int clampGainSlider(int slider) { return std::clamp(slider, 0, 100); }

int gainOfSlider(int slider) { return (100 - std::min(clampGainSlider(slider), 99)) * 255 / 100; }

int colourIndex(uint16_t magnitude, int gain) {
  const int64_t index = int64_t{magnitude} * std::max(gain, 0) * 3 >> 11;
  return static_cast<int>(std::min<int64_t>(index, 255));
}

int topBin(const SpectrogramPlan& plan, bool fourKHz) {
  const int last = plan.bins - 1;
  if (!fourKHz || plan.rate <= 0) return last;
  return static_cast<int>(std::min<int64_t>((int64_t{4000} << plan.order) / plan.rate, last));
}

int binOfRow(int y, int height, int top) {
  if (height <= 0) return 0;
  return static_cast<int>(int64_t{height - 1 - y} * (top + 1) / height);
}

int64_t frameOfColumn(int x, int width, int64_t frames) {
  if (width <= 0 || frames <= 0) return 0;
  // The last frame whose first column ⌊j × W / F⌋ is at most x.
  const int64_t j = ((int64_t{x} + 1) * frames - 1) / width;
  return std::clamp<int64_t>(j, 0, frames - 1);
}

std::vector<uint32_t> spectrogramPixels(const Spectrogram& data, const PictureOptions& options) {
  const int w = options.width, h = options.height;
  if (w <= 0 || h <= 0 || data.empty()) return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0);
  const auto& palette = spectrogramPalette();
  const int gain = gainOfSlider(options.slider);
  const int top = topBin(data.plan, options.fourKHz);
  std::vector<int> rowBins(h);
  for (int y = 0; y < h; ++y) rowBins[y] = binOfRow(y, h, top);
  const int64_t frames = data.plan.frames;
  for (int x = 0; x < w; ++x) {
    const uint16_t* column = &data.magnitudes[static_cast<size_t>(frameOfColumn(x, w, frames) * data.plan.bins)];
    for (int y = 0; y < h; ++y) pixels[static_cast<size_t>(y) * w + x] = palette[colourIndex(column[rowBins[y]], gain)];
  }
  return pixels;
}

DisplayList spectrogramOverlays(const Spectrogram& data, const PictureOptions& options, bool grid, int64_t position) {
  DisplayList list;
  const int w = options.width, h = options.height;
  if (w <= 0 || h <= 0) return list;
  const SpectrogramPlan& plan = data.plan;
  const int64_t length = std::max<int32_t>(plan.length, 1);
  if (grid && plan.rate > 0) {
    for (int64_t frame = plan.rate; frame < plan.length; frame += plan.rate) {
      const int x = static_cast<int>(frame * w / length);
      list.lines.push_back({{x, 0}, {x, h}, kSecondsGrid});
    }
    const int top = topBin(plan, options.fourKHz);
    for (int64_t hz = 1000; hz * 2 < plan.rate; hz += 1000) {
      const double bin = static_cast<double>(hz << plan.order) / plan.rate;
      if (bin > top) break;
      const int y = h - 1 - static_cast<int>(std::floor(bin * h / (top + 1)));
      list.lines.push_back({{0, y}, {w, y}, kFrequencyGrid});
    }
  }
  if (position >= plan.start && position <= int64_t{plan.start} + plan.length) {
    const int x = static_cast<int>(std::min<int64_t>((position - plan.start) * w / length, w - 1));
    list.lines.push_back({{x, 0}, {x, h}, kPositionLine});
  }
  list.lines.push_back({{0, h - 1}, {w, h - 1}, kBorderLight});
  list.lines.push_back({{w - 1, 0}, {w - 1, h}, kBorderLight});
  list.lines.push_back({{0, 0}, {w, 0}, kBorderDark});
  list.lines.push_back({{0, 0}, {0, h}, kBorderDark});
  return list;
}

int spectrogramLevelDb(uint16_t magnitude) {
  if (magnitude == 0) return -128;
  return toDbByte(20.0 * std::log10(magnitude / kMagnitudeReference));
}

std::string spectrogramStatus(const Spectrogram& data, const PictureOptions& options, Point pointer) {
  const int w = options.width, h = options.height;
  if (w <= 0 || h <= 0 || data.empty() || pointer.x < 0 || pointer.x >= w || pointer.y < 0 || pointer.y >= h) return {};
  const SpectrogramPlan& plan = data.plan;
  const int64_t frame = frameOfColumn(pointer.x, w, plan.frames);
  const int bin = binOfRow(pointer.y, h, topBin(plan, options.fourKHz));
  // The frame's time from the start of the selection, to the tenth of a second.
  const int64_t offset = frame * plan.length / plan.frames;
  const int64_t tenths = plan.rate > 0 ? offset * 10 / plan.rate : 0;
  char time[48];
  std::snprintf(time, sizeof time, "%d:%.2d:%.2d.%.1d", static_cast<int>(tenths / 36000),
                static_cast<int>(tenths / 600 % 60), static_cast<int>(tenths / 10 % 60), static_cast<int>(tenths % 10));
  char text[160];
  std::snprintf(text, sizeof text, "Durée: %s    Fréquence: %d Hz    Volume:%d dB", time,
                static_cast<int>((int64_t{bin} * plan.rate) >> plan.order), spectrogramLevelDb(data.at(frame, bin)));
  return text;
}

void rasteriseLines(const DisplayList& list, std::vector<uint32_t>& pixels, int width, int height) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) return;
  auto plot = [&](int x, int y, uint32_t colour) {
    if (x >= 0 && x < width && y >= 0 && y < height) pixels[static_cast<size_t>(y) * width + x] = colour;
  };
  for (const DisplayLine& line : list.lines) {
    const uint32_t colour = pixelOf(line.colour);
    // Bresenham from `from` up to, not including, `to`.
    int x = line.from.x, y = line.from.y;
    const int dx = std::abs(line.to.x - x), dy = -std::abs(line.to.y - y);
    const int sx = x < line.to.x ? 1 : -1, sy = y < line.to.y ? 1 : -1;
    int err = dx + dy;
    while (x != line.to.x || y != line.to.y) {
      plot(x, y, colour);
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
  }
}

}  // namespace tv
