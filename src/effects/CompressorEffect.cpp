/*
 * Turns a threshold, ratio and limit into a 256-entry gain table, then applies it one window at a
 * time. The filter holds the window being played and the next one. Each next window's table gain
 * is the target that the per-frame gain ramps towards. prime and nextWindow are the only places
 * that read the input, so the input is read one window ahead of what is played. seek only marks
 * the filter unprimed, and the next read seeks and refills both windows.
 */
#include "effects/CompressorEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Int.h"
#include "dsp/Decibels.h"
#include "dsp/Gain.h"

namespace tv {

namespace {

// The unity gain: gainMultiply leaves a sample unchanged with it, and build compares every table
// entry with it.
constexpr int32_t kUnity = 0x1000000;
// Output samples are clamped to ±kBound, and the constructor sets peakBound to the same value.
constexpr int32_t kBound = 0x3FFFFF;

const CompressorRatio kRatios[kCompressorRatios] = {
    {"1:1", 1.0},
    {"3:2", 0.9623506263981255},
    {"2:1", 0.9440608762859234},
    {"3:1", 0.9261187281287935},
    {"4:1", 0.9172759353897796},
    {"5:1", 0.9120108393559098},
    {"Limit", 0.8912509382363546},
};

// Make-up gains can exceed int32: a −127 dB threshold divides by x^127. Entries saturate at
// INT32_MAX instead of overflowing the conversion.
int32_t entry(double b) { return b >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(b); }

}  // namespace

const CompressorRatio& compressorRatio(int index) { return kRatios[std::clamp(index, 0, kCompressorRatios - 1)]; }

CompressorTable compressorTable(int32_t thresholdDb, int32_t ratioIndex, int32_t limitDb) {
  const int t = std::clamp(thresholdDb, -127, 0);
  const int lm = std::clamp(limitDb, 0, 12);
  const double x = compressorRatio(ratioIndex).factor;
  CompressorTable table{};
  // b starts as the make-up gain kUnity / x^|t|. With t = −10, entries 0 … 117 (levels up to −11
  // dB) all hold kUnity / x^10.
  double b = t < 0 ? kUnity / std::pow(x, -t) : kUnity;
  int i = 0;
  for (; i <= t + 127; ++i) table[i] = entry(b);
  // Between the threshold and the limit, each entry is written first and then b shrinks by x, so
  // each extra dB of level takes one more factor of x.
  for (; i <= lm + 127; ++i) {
    table[i] = entry(b);
    b *= x;
  }
  // Above the limit, each dB of level multiplies the gain by 0.8913, taking off one dB of output
  // per dB of input.
  for (; i < 256; ++i) {
    table[i] = entry(b);
    b *= 0.8913;
  }
  return table;
}

CompressorFilter::CompressorFilter(SourceRef wrapped, const CompressorTable& table) : FilterSource(std::move(wrapped)), table_(table) {
  // The window is 45 ms, held within 128 … 8192 frames.
  n_ = std::clamp(msToFramesClamped(sampleRate, 45), 128, 8192);
  current_.assign(static_cast<size_t>(n_) * channels, 0);
  next_.assign(static_cast<size_t>(n_) * channels, 0);
  peakBound = kBound;
  position_ = input->position();
}

// The window's mean-square level in dB, plus 128, is the index, so entry i holds the gain for a
// level of i − 128 dB.
int32_t CompressorFilter::measure(const std::vector<int32_t>& window) const {
  return table_[static_cast<size_t>(meanSquareDb(window.data(), window.size()) + 128)];
}

// Fills both windows from position_ and starts the gain at the current window's own target. A
// fresh start or a seek therefore plays with no ramp up from zero.
void CompressorFilter::prime() {
  input->seek(position_);
  input->read(current_.data(), n_);
  gain_ = measure(current_);
  previousTarget_ = gain_;
  step_ = 0;
  input->read(next_.data(), n_);
  const int64_t t = measure(next_);
  // Attack quickly, release over two windows towards the mean of the last two targets (64-bit: both
  // may be near the top of int32 with a low threshold).
  step_ = t < gain_ ? (t - gain_) / (n_ + n_ / 4) : ((t + previousTarget_) / 2 - gain_) / (2 * int64_t{n_});
  previousTarget_ = t;
  offset_ = 0;
  primed_ = true;
}

// Runs when the current window is used up. The read-ahead window becomes current, a new one is
// read, and the ramp is recomputed from wherever the gain has got to.
void CompressorFilter::nextWindow() {
  std::swap(current_, next_);
  input->read(next_.data(), n_);
  const int64_t t = measure(next_);
  step_ = t < gain_ ? (t - gain_) / (n_ + n_ / 4) : ((t + previousTarget_) / 2 - gain_) / (2 * int64_t{n_});
  previousTarget_ = t;
  offset_ = 0;
}

void CompressorFilter::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  const size_t ch = channels;
  // An input that is not ready gives silence and is not read.
  if (input->status != kSourceReady) {
    std::memset(buffer, 0, sizeof(int32_t) * static_cast<size_t>(count) * ch);
    return;
  }
  if (!primed_) prime();
  // position_ moves by the whole request up front, saturating at INT32_MAX.
  position_ = saturate32(int64_t{position_} + count);
  while (count > 0) {
    if (offset_ == n_) nextWindow();
    const int32_t n = std::min(count, n_ - offset_);
    const int32_t* src = current_.data() + static_cast<size_t>(offset_) * ch;
    for (int32_t i = 0; i < n; ++i) {
      // One saturated gain per frame is shared by every channel of that frame.
      const int32_t g = saturate32(gain_);
      for (size_t c = 0; c < ch; ++c) buffer[i * ch + c] = std::clamp(gainMultiply(src[i * ch + c], g), -kBound, kBound);
      gain_ += step_;
    }
    buffer += static_cast<size_t>(n) * ch;
    offset_ += n;
    count -= n;
  }
}

// The input is sought in prime on the next read, which refills both windows from this frame.
void CompressorFilter::seek(int32_t frame) {
  position_ = frame;
  primed_ = false;
}

SourceRef CompressorEffect::build(SourceRef source) {
  // An out-of-range ratio index passes the source through untouched, as does a table whose every
  // entry is unity.
  if (ratio_ < 0 || ratio_ >= kCompressorRatios) return source;
  const CompressorTable table = compressorTable(threshold_, ratio_, limit_);
  if (std::all_of(table.begin(), table.end(), [](int32_t g) { return g == kUnity; })) return source;
  return makeSource<CompressorFilter>(source, table);
}

}  // namespace tv
