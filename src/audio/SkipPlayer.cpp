/*
 * A one-way source that plays grains of a wrapped source, each cross-faded from the continuation
 * of the previous grain into a jumped-to spot. read hands out the current grain and calls
 * nextGrain when it runs out. nextGrain moves the wrapped source, blends both reads and records,
 * in a ring guarded by historyLock_, which output frame began at which source frame. headAt uses
 * that ring to map the device's playback position back to the document from another thread.
 */
#include "audio/SkipPlayer.h"

#include <cmath>
#include <limits>

namespace tv {

int32_t skipGrainFrames(int32_t sampleRate) {
  const int32_t g = sampleRate / 90;
  // 44100 Hz gives 490 frames and 48000 Hz gives 533.
  return g < 20 ? 20 : g > 2730 ? 2730 : g;
}

SkipPlayer::SkipPlayer(SourceRef wrapped, double startSpeed, double endSpeed)
    : FilterSource(std::move(wrapped)), startSpeed_(startSpeed), endSpeed_(endSpeed), grain_(skipGrainFrames(sampleRate)) {
  window_.resize(static_cast<size_t>(grain_));
  const double pi = 3.14159265358979323846;
  // w = round(2^23 × (1 - cos(π i / grain))): 0 at i = 0, 2^23 at mid-grain, approaching 2^24 at
  // the end.
  for (int32_t i = 0; i < grain_; ++i)
    window_[static_cast<size_t>(i)] = static_cast<int32_t>(std::floor(8388608.0 * (1.0 - std::cos(pi * i / grain_)) + 0.5));
  const size_t samples = static_cast<size_t>(grain_) * channels;
  fadeOut_.resize(samples);
  fadeIn_.resize(samples);
  out_.resize(samples);
  grainStart_ = input->position();
  head_ = input->position();
  // This makes the first read call produce a grain before it copies anything.
  used_ = grain_;  // nothing made yet
}

double SkipPlayer::speedAt(int64_t outputFrames) const {
  const double ms = static_cast<double>(outputFrames) * 1000.0 / sampleRate;
  const double t = ms >= kWindRampMs ? 1.0 : ms / kWindRampMs;
  return startSpeed_ + (endSpeed_ - startSpeed_) * t;
}

int32_t SkipPlayer::length() {
  // Unknown until the final grain has been fully delivered; after that, the output frame count.
  return ended_ && used_ >= grain_ ? outPosition_ : std::numeric_limits<int32_t>::max();
}

void SkipPlayer::nextGrain() {
  const int64_t end = input->length();
  const size_t samples = out_.size();
  if (first_) {
    first_ = false;
    input->seek(static_cast<int32_t>(grainStart_));
    // The first grain is copied straight, since there is nothing to fade from.
    input->read(out_.data(), grain_);
  } else {
    const double speed = speedAt(outPosition_);
    // A speed of 0.5 with 490-frame grains jumps 245 frames; a speed of -7 jumps back 3430.
    const int64_t jump = static_cast<int64_t>(std::llround(speed * grain_));
    const int64_t continued = grainStart_ + grain_;  // where the previous grain would go on
    int64_t next = grainStart_ + jump;
    if (next <= 0 || next >= end) {
      // The clamped grain is still blended and played; only after it does read return silence.
      next = next <= 0 ? 0 : end;
      ended_ = true;
    }
    input->seek(static_cast<int32_t>(continued));
    input->read(fadeOut_.data(), grain_);
    input->seek(static_cast<int32_t>(next));
    input->read(fadeIn_.data(), grain_);
    const int ch = channels;
    // The two weights sum to 2^24, so the shift restores full scale. At speed 1 both reads start
    // at the same frame, and the output equals the source.
    for (size_t k = 0; k < samples; ++k) {
      const int64_t w = window_[k / static_cast<size_t>(ch)];
      out_[k] = static_cast<int32_t>((int64_t{fadeOut_[k]} * (16777216 - w) + int64_t{fadeIn_[k]} * w) >> 24);
    }
    grainStart_ = next;
  }
  head_ = static_cast<int32_t>(grainStart_);
  used_ = 0;
  std::lock_guard<std::mutex> lock(historyLock_);
  // Fills up to kHistory marks, then overwrites the oldest, with historyNext_ pointing at it.
  if (history_.size() < kHistory) {
    history_.push_back({outPosition_, head_});
  } else {
    history_[historyNext_] = {outPosition_, head_};
    historyNext_ = (historyNext_ + 1) % kHistory;
  }
}

int32_t SkipPlayer::headAt(int32_t outputFrame) const {
  std::lock_guard<std::mutex> lock(historyLock_);
  // The latest grain that started at or before the frame; the oldest known one before that.
  const GrainMark* best = nullptr;
  const GrainMark* oldest = nullptr;
  for (const GrainMark& m : history_) {
    if (m.output <= outputFrame && (!best || m.output > best->output)) best = &m;
    if (!oldest || m.output < oldest->output) oldest = &m;
  }
  if (best) return best->source;
  // Before any grain has been made, this is the current head.
  return oldest ? oldest->source : head_.load();
}

void SkipPlayer::read(int32_t* buffer, int32_t count) {
  const int ch = channels;
  while (count > 0) {
    if (used_ >= grain_) {
      if (ended_) {
        // Once ended, requests are answered with zeros and the output position keeps counting.
        for (int64_t k = 0; k < int64_t{count} * ch; ++k) buffer[k] = 0;
        outPosition_ += count;
        return;
      }
      nextGrain();
    }
    // Copies whatever is left of the grain or of the request, whichever is smaller.
    const int32_t n = grain_ - used_ < count ? grain_ - used_ : count;
    const int32_t* from = out_.data() + static_cast<size_t>(used_) * ch;
    for (int64_t k = 0; k < int64_t{n} * ch; ++k) buffer[k] = from[k];
    buffer += static_cast<size_t>(n) * ch;
    used_ += n;
    outPosition_ += n;
    count -= n;
  }
}

}  // namespace tv
