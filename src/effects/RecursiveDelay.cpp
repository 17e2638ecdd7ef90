/*
 * Builds the echo and reverb stages, which mix past outputs of the filter back into its input.
 * Each effect's build turns a time into frames and wraps the source in a filter that keeps a ring
 * of interleaved output values. Each read pulls the input block, then walks it once, mixing
 * delayed ring values into each sample and writing the result back. The write index, and for
 * reverb the tap indices and channel counter, carry over between reads. seek zeroes the ring (and
 * the reverb's blocker state) before moving the input, so no audio from before the new position is
 * replayed.
 */
#include "effects/RecursiveDelay.h"

#include <algorithm>
#include <cmath>

#include "core/Int.h"
#include "dsp/Decibels.h"

namespace tv {

namespace {

// The sum arrives in 64 bits, so an overflowing mix is clipped to ±kDelayOutputLimit instead of
// wrapping.
inline int32_t clampOutput(int64_t v) { return static_cast<int32_t>(clamp64(v, -kDelayOutputLimit, kDelayOutputLimit)); }

// The bound a recursive line can reach: the limit, or the input's own peak when that is larger
// (values beyond the limit pass the line unchanged only while it is silent).
int32_t delayPeakBound(int32_t inputPeak) { return std::max(inputPeak, kDelayOutputLimit); }

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDcCutoffHz = 5.0;

}  // namespace

EchoFilter::EchoFilter(SourceRef in, int32_t delayFrames, int32_t gainPercent) : FilterSource(std::move(in)) {
  // A delay below 1 frame is taken as 1, and the ring never holds fewer than 20 values. For
  // example, 100 frames in stereo gives 200 values, so ring[w] is the same channel's output from
  // 100 frames earlier.
  const int64_t values = std::max<int64_t>(20, int64_t{std::max(delayFrames, 1)} * channels);
  ring_.assign(static_cast<size_t>(values), 0);
  // The gain becomes a factor in units of 1/512, capped below 1 so the loop decays: 50 % gives 256
  // and 99 % gives 506.
  gE_ = int64_t{std::clamp(gainPercent, 0, 99)} * 512 / 100;
  peakBound = delayPeakBound(peakBound);
}

void EchoFilter::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  input->read(buffer, count);
  const size_t n = static_cast<size_t>(count) * channels, size = ring_.size();
  int32_t* ring = ring_.data();
  size_t w = w_;
  const int64_t g = gE_;
  for (size_t i = 0; i < n; ++i) {
    // ring[w] still holds the output written one full ring length ago; the shift by 9 divides the
    // product by 512.
    const int32_t y = clampOutput(int64_t{buffer[i]} + ((int64_t{ring[w]} * g) >> 9));
    buffer[i] = y;
    // The output, not the input, is stored, so each repeat is itself repeated, scaled by gE_
    // again.
    ring[w] = y;
    if (++w == size) w = 0;
  }
  w_ = w;
}

void EchoFilter::seek(int32_t frame) {
  std::fill(ring_.begin(), ring_.end(), 0);
  input->seek(frame);
}

ReverbFilter::ReverbFilter(SourceRef in, int32_t timeFrames, int32_t levelPercent)
    : FilterSource(std::move(in)), prevIn_(channels, 0.0), prevOut_(channels, 0.0) {
  // A negative time counts as 0, and the ring never holds fewer than 128 values, so even a time of
  // 0 gives a short ring.
  const int64_t n = std::max<int64_t>(128, int64_t{std::max(timeFrames, 0)} * channels);
  ring_.assign(static_cast<size_t>(n), 0);
  const double N = static_cast<double>(n);
  // Taps start as offsets from a write index of 0 and advance with it, so a tap at offset t reads
  // the value written size − t steps before. With N = 1000, the taps are 741, 558, 382 and 211.
  t_[0] = static_cast<size_t>(N * 0.7413);
  t_[1] = static_cast<size_t>(N * 0.5581);
  t_[2] = static_cast<size_t>(N * 0.3823);
  t_[3] = static_cast<size_t>(N * 0.211);
  // 100 % gives L = 512. With the shares truncated, the gains are 204, 51, 153, 35 and 66, which
  // sum to 509.
  const int64_t L = int64_t{std::clamp(levelPercent, 0, 100)} * 512 / 100;
  const double share[5] = {0.4, 0.1, 0.3, 0.07, 0.13};
  for (int k = 0; k < 5; ++k) g_[k] = static_cast<int64_t>(share[k] * static_cast<double>(L));
  // The pole sets the blocker's cut-off; at 44100 Hz it is about 0.99929. The max guards against a
  // rate of 0.
  pole_ = 1.0 - kTwoPi * kDcCutoffHz / std::max(sampleRate, 1);
  peakBound = delayPeakBound(peakBound);
}

void ReverbFilter::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  input->read(buffer, count);
  const size_t n = static_cast<size_t>(count) * channels, size = ring_.size(), ch = channels;
  int32_t* ring = ring_.data();
  size_t w = w_, t0 = t_[0], t1 = t_[1], t2 = t_[2], t3 = t_[3], c = channel_;
  const int64_t g0 = g_[0], g1 = g_[1], g2 = g_[2], g3 = g_[3], g4 = g_[4];
  for (size_t i = 0; i < n; ++i) {
    const int64_t sum = int64_t{buffer[i]} + ((int64_t{ring[t0]} * g0) >> 9) + ((int64_t{ring[t1]} * g1) >> 9) +
                        ((int64_t{ring[t2]} * g2) >> 9) + ((int64_t{ring[t3]} * g3) >> 9) + ((int64_t{ring[w]} * g4) >> 9);
    const int32_t y = clampOutput(sum);
    buffer[i] = y;
    // What enters the line loses its DC: y − y₋₁ + pole × out₋₁ per channel.
    const double out = static_cast<double>(y) - prevIn_[c] + pole_ * prevOut_[c];
    prevIn_[c] = static_cast<double>(y);
    prevOut_[c] = out;
    // Only the DC-blocked value, rounded and clipped, enters the ring; the listener still gets the
    // unblocked y.
    ring[w] = clampOutput(std::llround(out));
    if (++w == size) w = 0;
    if (++t0 == size) t0 = 0;
    if (++t1 == size) t1 = 0;
    if (++t2 == size) t2 = 0;
    if (++t3 == size) t3 = 0;
    if (++c == ch) c = 0;
  }
  // The cursors are saved back for the next read. Each read covers whole frames, so channel_ ends
  // where it began.
  w_ = w, t_[0] = t0, t_[1] = t1, t_[2] = t2, t_[3] = t3, channel_ = c;
}

void ReverbFilter::seek(int32_t frame) {
  std::fill(ring_.begin(), ring_.end(), 0);
  std::fill(prevIn_.begin(), prevIn_.end(), 0.0);
  std::fill(prevOut_.begin(), prevOut_.end(), 0.0);
  // Resetting the counter keeps prevIn_ and prevOut_ aligned with the channels of the next frame
  // read.
  channel_ = 0;
  input->seek(frame);
}

SourceRef EchoEffect::build(SourceRef source) {
  // A time of 0 or less returns the source itself, with no filter.
  if (timeMs_ <= 0) return source;
  const int32_t frames = msToFramesClamped(source->sampleRate, timeMs_);
  return makeSource<EchoFilter>(source, frames, std::min(gain_, 99));
}

SourceRef ReverbEffect::build(SourceRef source) {
  if (level_ <= 0) return source;
  // A negative time is passed as 0, which the filter turns into its minimum 128-value ring.
  return makeSource<ReverbFilter>(source, msToFramesClamped(source->sampleRate, std::max(timeMs_, 0)), level_);
}

}  // namespace tv
