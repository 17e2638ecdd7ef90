/*
 * SegmentGainFilter multiplies every sample of every channel by one 8.24 gain after reading its
 * input. Amplify builds it from its clamped percent, and Normalise from a percent derived from the
 * range's peak. On a document, both hand the percent to scaleRangeVolume over start_ … end_
 * instead, and Normalise first runs its own analysis on a block reader of the sound.
 */
#include "effects/AmplifyEffect.h"

#include <algorithm>
#include <vector>

#include "core/Int.h"
#include "store/BlockStreams.h"
#include "store/SegmentGain.h"

namespace tv {

SegmentGainFilter::SegmentGainFilter(SourceRef in, int32_t gain) : FilterSource(std::move(in)), gain_(gain) {
  // The peak bound is recomputed for the gain through gainedReach and saturated to 32 bits.
  peakBound = saturate32(gainedReach(peakBound, gain_));
}

void SegmentGainFilter::read(int32_t* buffer, int32_t count) {
  input->read(buffer, count);
  // Empty reads and unity gain leave the buffer exactly as read.
  if (count <= 0 || gain_ == UNITY_GAIN) return;
  const size_t n = static_cast<size_t>(count) * channels;
  for (size_t i = 0; i < n; ++i) buffer[i] = applyGain(buffer[i], gain_);
}

// ---- Amplify ----

AmplifyEffect::AmplifyEffect(int32_t percent) : percent_(std::clamp(percent, kMinPercent, kMaxPercent)) {}

SourceRef AmplifyEffect::build(SourceRef source) {
  if (percent_ == 100) return source;
  return makeSource<SegmentGainFilter>(source, scaledGain(UNITY_GAIN, percent_));
}

bool AmplifyEffect::applyToSound(Sound& sound, IProgress&, TaskResult* result) {
  scaleRangeVolume(sound, percent_, start_, end_);
  *result = TaskResult::Done;
  return true;
}

// ---- Normalise ----

NormalizeEffect::NormalizeEffect(int32_t level) : level_(std::clamp(level, 0, 100)) {}

TaskResult NormalizeEffect::analyse(SourceRef input, IProgress& progress) {
  peak_ = 0;
  if (input->status != kSourceReady) return TaskResult::Failed;
  if (start_ > 0) input->seek(start_);
  else input->seek(0);
  // At least 1, so the progress ratio never divides by zero on an empty range.
  const int64_t total = std::max<int64_t>(1, int64_t{end_} - start_);
  std::vector<int32_t> buffer(static_cast<size_t>(kFramesPerChunk) * input->channels);
  int64_t done = 0;
  while (done < int64_t{end_} - start_) {
    if (progress.pump()) return TaskResult::Cancelled;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kFramesPerChunk, int64_t{end_} - start_ - done));
    input->read(buffer.data(), n);
    // Starting at 0 keeps hi ≥ 0 and lo ≤ 0, so an all-negative block still gives a positive peak.
    int64_t hi = 0, lo = 0;  // both start at 0
    const size_t samples = static_cast<size_t>(n) * input->channels;
    for (size_t i = 0; i < samples; ++i) {
      hi = std::max<int64_t>(hi, buffer[i]);
      lo = std::min<int64_t>(lo, buffer[i]);
    }
    peak_ = std::max(peak_, std::max(hi, -lo));  // in 64 bits: −INT32_MIN fits
    done += n;
    progress.setProgress(static_cast<double>(done) / static_cast<double>(total));
  }
  return TaskResult::Done;
}

int32_t NormalizeEffect::gainPercent() const {
  if (peak_ <= 0) return 100;
  // With level 100 and a peak at half of kPeakCeiling, the result is 200; a peak far below the
  // ceiling is held at 400.
  return static_cast<int32_t>(std::min<int64_t>(int64_t{level_} * kPeakCeiling / peak_, kMaxAmplifyPercent));
}

SourceRef NormalizeEffect::build(SourceRef source) {
  const int32_t percent = gainPercent();
  if (percent == 100) return source;
  return makeSource<SegmentGainFilter>(source, scaledGain(UNITY_GAIN, percent));
}

bool NormalizeEffect::applyToSound(Sound& sound, IProgress& progress, TaskResult* result) {
  *result = analyse(openBlockReader(sound), progress);
  // A cancelled or failed analysis leaves the sound as it was, but the call still returns true;
  // the outcome travels in *result.
  if (*result == TaskResult::Done) scaleRangeVolume(sound, gainPercent(), start_, end_);
  return true;
}

}  // namespace tv
