#include "analysis/Spectrogram.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "analysis/WindowedTransform.h"

namespace tv {

namespace {

uint16_t truncatedMagnitude(double squared) {
  const double magnitude = std::sqrt(squared);
  return magnitude >= 65535.0 ? uint16_t{65535} : static_cast<uint16_t>(magnitude);
}

void storeTruncated(const double* squared, int bins, uint16_t* out) {
  for (int k = 0; k < bins; ++k) out[k] = truncatedMagnitude(squared[k]);
}

}  // namespace

void frameMagnitudes(const int32_t* frames, int channels, int size, uint16_t* out) {
  const int bins = size / 2;
  thread_local std::vector<double> first, second;
  first.resize(bins);
  second.resize(bins);
  windowedSquaredMagnitudes(frames, channels == 2 ? 2 : 1, size, first.data(), second.data());
  if (channels != 2) return storeTruncated(first.data(), bins, out);
  for (int k = 0; k < bins; ++k)
    out[k] = static_cast<uint16_t>((uint32_t{truncatedMagnitude(first[k])} + truncatedMagnitude(second[k])) / 2);
}

TaskResult computeSpectrogram(SampleSource& source, const SpectrogramPlan& plan, IProgress& progress,
                                  Spectrogram& out) {
  out = Spectrogram();
  if (plan.frames <= 0 || plan.bins <= 0) return TaskResult::Failed;
  Spectrogram result;
  result.plan = plan;
  try {
    result.magnitudes.resize(static_cast<size_t>(plan.frames) * static_cast<size_t>(plan.bins));
  } catch (const std::bad_alloc&) {
    return TaskResult::Failed;
  }
  const int sourceChannels = std::max<int>(1, source.channels);
  const int channels = sourceChannels == 2 ? 2 : 1;
  std::vector<int32_t> read(static_cast<size_t>(plan.size) * sourceChannels);
  std::vector<int32_t> frames(static_cast<size_t>(plan.size) * channels);
  // A mono sound's frames go through the transform two at a time; `held` is the first of a pair.
  std::vector<int32_t> held(channels == 1 ? plan.size : 0);
  std::vector<double> first(plan.bins), second(plan.bins);
  FrameStarts starts(plan);
  for (int64_t j = 0; j < plan.frames; ++j, starts.next()) {
    if (progress.pump()) return TaskResult::Cancelled;
    progress.setProgress(static_cast<double>(j) / static_cast<double>(plan.frames));
    source.seek(static_cast<int32_t>(starts.current()));
    source.read(read.data(), plan.size);
    if (source.readStatus() != kSourceReady) return TaskResult::Failed;
    const int32_t* in = read.data();
    if (sourceChannels > 2) {  // the first two channels only
      for (int i = 0; i < plan.size; ++i)
        for (int c = 0; c < 2; ++c) frames[static_cast<size_t>(i) * 2 + c] = read[static_cast<size_t>(i) * sourceChannels + c];
      in = frames.data();
    }
    uint16_t* out = &result.magnitudes[static_cast<size_t>(j) * plan.bins];
    if (channels == 2) {
      frameMagnitudes(in, 2, plan.size, out);
    } else if (j % 2 == 0 && j + 1 < plan.frames) {
      held.assign(in, in + plan.size);
    } else if (j % 2 == 0) {
      frameMagnitudes(in, 1, plan.size, out);  // the last frame has no partner
    } else {
      windowedSquaredMagnitudesOfPair(held.data(), in, plan.size, first.data(), second.data());
      storeTruncated(first.data(), plan.bins, out - plan.bins);
      storeTruncated(second.data(), plan.bins, out);
    }
  }
  progress.setProgress(1.0);
  out = std::move(result);
  return TaskResult::Done;
}

}  // namespace tv
