/*
 * Splits the input into four bands with a cascade of fixed-point one-pole low-passes, sets a
 * target gain per band and window from the band's masked peak, and ramps each band's gain toward
 * the look-ahead window's target while the current window plays. prime loads the first two
 * windows, advance shifts them by one window, and read mixes the gated bands. Seeking only records
 * the frame; the input is repositioned at the next read.
 */
#include "effects/NoiseGateEffect.h"

#include <algorithm>

#include "core/Int.h"
#include "dsp/Decibels.h"
#include "dsp/Gain.h"
#include "effects/OnePoleFilter.h"

namespace tv {

namespace {
constexpr int32_t kUnity = 0x1000000;
}

int32_t gateReciprocal(int db) {
  const int64_t g = dbToGain(std::clamp(db, -127, 127));
  if (g <= 0) return INT32_MAX;  // a zero level: always open
  // 2^33 / (g / 2^24 × 2^17) = 2^40 / g
  return saturate32((int64_t{1} << 40) / g);
}

int32_t gateGain(int64_t peak, int32_t reciprocal) {
  const int64_t a = gainProduct(saturate32(peak), reciprocal);
  // Example: a = 1536, halfway between 512 and 2560, gives 1024 × 8192 = 2^23, half of unity; a =
  // 2560 gives exactly 2^24.
  if (a < 512) return 0;
  if (a > 2560) return kUnity;
  return static_cast<int32_t>((a - 512) * 8192);
}

BandGate::BandGate(SourceRef wrapped, int32_t levelDb) : FilterSource(std::move(wrapped)) {
  const double hz[4] = {50, 400, 1100, 2600};
  for (int i = 0; i < 4; ++i) k_[i] = onePoleCoefficient(hz[i], sampleRate);
  // The lowest band's threshold lies 3 dB above the level and the third band's 3 dB below.
  const int g = std::clamp(levelDb, kGateMinDb, 0);
  const int bandDb[kGateBands] = {g + 3, g, g - 3, g};
  for (int b = 0; b < kGateBands; ++b) reciprocal_[b] = gateReciprocal(bandDb[b]);
  // One window per 1/30 s, e.g. 1470 frames at 44100 Hz, kept within 20 … 8192 frames.
  v_ = std::clamp(sampleRate / 30, 20, 8192);
  raw_.assign(static_cast<size_t>(v_) * channels, 0);
  acc_.assign(static_cast<size_t>(channels) * 4, 0);
  for (Window* w : {&current_, &next_})
    for (auto& b : w->bands) b.assign(static_cast<size_t>(v_) * channels, 0);
  // Four bands at unity add up to at most the input less its part below 50 Hz; the one-pole stages
  // may overshoot by their own bound each.
  peakBound = saturate32(int64_t{peakBound} * 8);
  position_ = input->position();
}

void BandGate::readWindow(Window& w) {
  input->read(raw_.data(), v_);
  const size_t ch = channels;
  int64_t peak[kGateBands] = {};
  for (size_t c = 0; c < ch; ++c) {
    int64_t* a = &acc_[c * 4];
    for (size_t i = c; i < static_cast<size_t>(v_) * ch; i += ch) {
      const int64_t x = raw_[i];
      // Each accumulator holds its low-pass output scaled by 256; a[0] follows the content below
      // 50 Hz, which h leaves out.
      a[0] += (x - (a[0] >> 8)) * k_[0];
      const int64_t h = x - (a[0] >> 8);
      a[1] += (h - (a[1] >> 8)) * k_[1];
      const int64_t b1 = a[1] >> 8;
      a[2] += (h - b1 - (a[2] >> 8)) * k_[2];
      const int64_t b2 = a[2] >> 8;
      a[3] += (h - b1 - b2 - (a[3] >> 8)) * k_[3];
      const int64_t b3 = a[3] >> 8;
      // b1 is h below 400 Hz, each next band the low-pass of what the earlier ones left, and the
      // last band the remainder, so the four add up exactly to h.
      const int64_t bands[kGateBands] = {b1, b2, b3, h - b1 - b2 - b3};
      for (int b = 0; b < kGateBands; ++b) {
        w.bands[b][i] = saturate32(bands[b]);
        peak[b] = std::max(peak[b], abs64(bands[b]));
      }
    }
  }
  // Each band is masked by its neighbours, so that a loud band does not hold a quiet one open.
  const int64_t masked[kGateBands] = {peak[0] - peak[1] / 4, peak[1] - peak[2] / 4 - peak[0] / 16,
                                      peak[2] - peak[3] / 16 - peak[1] / 8, peak[3] - peak[2] / 8};
  for (int b = 0; b < kGateBands; ++b) w.targets[b] = gateGain(masked[b], reciprocal_[b]);
}

void BandGate::prime() {
  input->seek(position_);
  std::fill(acc_.begin(), acc_.end(), 0);
  readWindow(current_);
  readWindow(next_);
  // The first window plays at the gain its look-ahead window asks for, with no ramp.
  for (int b = 0; b < kGateBands; ++b) gain_[b] = next_.targets[b], step_[b] = 0;
  offset_ = 0;
  primed_ = true;
}

void BandGate::advance() {
  std::swap(current_, next_);
  readWindow(next_);
  for (int b = 0; b < kGateBands; ++b) {
    const int64_t t = next_.targets[b], g = gain_[b];
    // Open within one window; close over two, the lowest band over four.
    const int64_t span = t > g ? v_ : (b == 0 ? 4 * int64_t{v_} : 2 * int64_t{v_});
    // Integer division: a difference smaller than the span gives a step of 0, which read then
    // counts as steady.
    step_[b] = (t - g) / span;
  }
  offset_ = 0;
}

void BandGate::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  if (!primed_) prime();
  const size_t ch = channels;
  // Position advances by the whole request up front; the loop only uses up windows.
  position_ = saturate32(int64_t{position_} + count);
  while (count > 0) {
    // The window is used up: the look-ahead window becomes current and a new one is read.
    if (offset_ == v_) advance();
    const int32_t n = std::min(count, v_ - offset_);
    const bool steady = std::all_of(step_.begin(), step_.end(), [](int64_t v) { return v == 0; });
    const bool open = steady && std::all_of(gain_.begin(), gain_.end(), [](int64_t v) { return v >= kUnity; });
    const bool closed = steady && std::all_of(gain_.begin(), gain_.end(), [](int64_t v) { return v <= 0; });
    if (open || closed) {
      // Every band fully open (the bands add up to the input above 50 Hz) or every band shut.
      const size_t from = static_cast<size_t>(offset_) * ch, values = static_cast<size_t>(n) * ch;
      for (size_t i = 0; i < values; ++i)
        buffer[i] = open ? saturate32(int64_t{current_.bands[0][from + i]} + current_.bands[1][from + i] + current_.bands[2][from + i] +
                                      current_.bands[3][from + i])
                         : 0;
    } else {
      for (int32_t i = 0; i < n; ++i) {
        int32_t g[kGateBands];
        for (int b = 0; b < kGateBands; ++b) g[b] = static_cast<int32_t>(std::clamp<int64_t>(gain_[b], 0, kUnity));
        const size_t at = static_cast<size_t>(offset_ + i) * ch;
        for (size_t c = 0; c < ch; ++c) {
          int64_t sum = 0;
          for (int b = 0; b < kGateBands; ++b) sum += gainProduct(current_.bands[b][at + c], g[b]);
          buffer[static_cast<size_t>(i) * ch + c] = saturate32(sum);
        }
        // Gains move once per frame, after every channel of that frame used the same gains.
        for (int b = 0; b < kGateBands; ++b) gain_[b] += step_[b];
      }
    }
    buffer += static_cast<size_t>(n) * ch;
    offset_ += n;
    count -= n;
  }
}

void BandGate::seek(int32_t frame) {
  position_ = frame;
  // prime, at the next read, seeks the input to this frame and rebuilds the filter state and both
  // windows.
  primed_ = false;
}

}  // namespace tv
