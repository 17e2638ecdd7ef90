// Segment gains (8.24 fixed point, 0x1000000 = 1.0) applied to samples and to peak bytes. One home
// for the arithmetic, so that the block reader, the streams that preview a gain, the waveform and
// whatever measures peaks agree to the sample.
//
// A sample is multiplied in 64 bits by the whole gain and rounded to nearest (halves upwards):
// (s × gain + 2^23) >> 24, saturated to int32. Halving therefore rounds, it does not floor, and a
// gain keeps all of its 24 fractional bits.
#pragma once
#include <algorithm>
#include <cstdint>

#include "core/Int.h"
#include "store/SampleStream.h"

namespace tv {

constexpr int kGainFractionBits = 24;

constexpr int32_t applyGain(int32_t sample, int32_t gain) {
  return saturate32((int64_t{sample} * gain + (int64_t{1} << (kGainFractionBits - 1))) >> kGainFractionBits);
}

// The largest sampleReach() of samples whose own reach is at most `reach`, after applyGain with
// `gain`. The gain is monotonic in the sample, so the extremes are the images of the two rails,
// +reach and −(reach + 16); a negative gain swaps them.
inline int64_t gainedReach(int64_t reach, int32_t gain) {
  if (gain == (int32_t{1} << kGainFractionBits)) return reach;
  reach = std::min<int64_t>(std::max<int64_t>(reach, 0), INT32_MAX);
  const int32_t top = static_cast<int32_t>(reach);
  const int32_t bottom = saturate32(-reach - 16);
  return std::max<int64_t>({0, sampleReach(applyGain(top, gain)), sampleReach(applyGain(bottom, gain))});
}

// A peak byte of a block's peak file (2048 sample units a step) drawn for a segment with
// `gain`: byte × gain >> 24 in 64 bits, capped at 255, so a unity gain keeps the byte and every
// bit of the gain counts. `zoomShift` 13 instead of 16 shows it 8 times larger (vertical zoom).
// Negative gains count as 0.
constexpr uint8_t scalePeakByte(uint8_t byte, int32_t gain, int zoomShift = 16) {
  if (gain <= 0) return 0;
  const int64_t v = (int64_t{byte} * gain) >> (zoomShift + 8);
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

}  // namespace tv
