/*
 * Maps samples to columns through the exact ratio scaleWidth / visibleLength in 64-bit integers.
 * scrollPixels is the absolute pixel of the first sample, and columns count from it.
 */
#include "ui/ViewScale.h"

#include <algorithm>

namespace tv {

void ViewScale::setClientSize(int32_t clientWidth, int32_t clientHeight) {
  // A client 802 wide gives 800 columns, and the scale is recomputed for the new width.
  width = std::clamp<int32_t>(clientWidth - 2, 1, kMaxColumns);
  height = std::max<int32_t>(clientHeight - 1, 0);
  setRange(firstSample, visibleLength);
}

void ViewScale::setRange(int32_t first, int32_t length) {
  firstSample = first;
  visibleLength = length;
  pixelsPerSample = length > 0 ? static_cast<double>(scaleWidth()) / length : 0.0;
  scrollPixels = absolutePixel(first);
}

void ViewScale::setFirst(int32_t first) {
  firstSample = first;
  scrollPixels = absolutePixel(first);
}

int64_t ViewScale::absolutePixel(int64_t s) const {
  // pixelsPerSample is scaleWidth / visibleLength; the exact rational in 64-bit integers avoids the
  // rounding of the double (|s| < 2^33, scaleWidth ≤ 2048).
  if (visibleLength <= 0) return 0;
  return s * scaleWidth() / visibleLength;
}

int32_t ViewScale::sampleToPixel(int64_t s) const {
  if (visibleLength <= 0) return -1;
  const int64_t x = absolutePixel(s) - scrollPixels;
  if (x < 0) return -1;
  return static_cast<int32_t>(std::min<int64_t>(x, width));
}

int64_t ViewScale::pixelToSample(int64_t x) const {
  if (visibleLength <= 0) return 0;
  // 800 columns over 8000 samples from 4000: scrollPixels is 400, so column 10 starts at 410 ×
  // 8000 / 800 = 4100.
  return (x + scrollPixels) * visibleLength / scaleWidth();
}

}  // namespace tv
