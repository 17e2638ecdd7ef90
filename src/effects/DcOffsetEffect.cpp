/*
 * Removes a constant offset from each channel in two steps. analyse reads the selected range once
 * and stores each channel's truncated mean. build then wraps the source in a filter that subtracts
 * those means from every frame it reads. build expects the same channel count that analyse saw.
 */
#include "effects/DcOffsetEffect.h"

#include <algorithm>
#include <cmath>

#include "core/Int.h"

namespace tv {

namespace {

class OffsetFilter final : public FilterSource {
 public:
  OffsetFilter(SourceRef in, std::vector<int64_t> offsets) : FilterSource(std::move(in)), offsets_(std::move(offsets)) {
    int64_t most = 0;
    // Subtracting o can move a sample by |o|, so the peak bound grows by the largest offset.
    for (int64_t o : offsets_) most = std::max(most, abs64(o));
    peakBound = saturate32(int64_t{peakBound} + most);
  }
  void read(int32_t* buffer, int32_t count) override {
    input->read(buffer, count);
    const size_t ch = channels;
    for (size_t c = 0; c < ch; ++c) {
      const int64_t o = offsets_[c];
      // Saturating keeps a full-scale sample minus a large offset inside int32.
      for (size_t i = c; i < static_cast<size_t>(count) * ch; i += ch) buffer[i] = saturate32(int64_t{buffer[i]} - o);
    }
  }

 private:
  std::vector<int64_t> offsets_;
};

}  // namespace

TaskResult DcOffsetEffect::analyse(SourceRef input, IProgress& progress) {
  // means_ is reset first, so a failed or cancelled run leaves zeros, not an earlier result.
  means_.assign(input->channels, 0);
  if (input->status != kSourceReady) return TaskResult::Failed;
  const int ch = input->channels;
  std::vector<double> sums(static_cast<size_t>(ch), 0.0);
  std::vector<int32_t> buffer(static_cast<size_t>(kFramesPerChunk) * ch);
  input->seek(start_);
  const int64_t total = int64_t{end_} - start_;
  int64_t done = 0;
  while (done < total) {
    // When pump returns true the run is cancelled and means_ stays all zero.
    if (progress.pump()) return TaskResult::Cancelled;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kFramesPerChunk, total - done));
    input->read(buffer.data(), n);
    // Exact integer sums per chunk (8192 values of 32 bits fit 64 bits), added up in double.
    for (int c = 0; c < ch; ++c) {
      int64_t chunkSum = 0;
      for (size_t i = static_cast<size_t>(c); i < static_cast<size_t>(n) * ch; i += static_cast<size_t>(ch)) chunkSum += buffer[i];
      sums[static_cast<size_t>(c)] += static_cast<double>(chunkSum);
    }
    done += n;
    progress.setProgress(static_cast<double>(done) / static_cast<double>(std::max<int64_t>(total, 1)));
  }
  // An empty or inverted range reads nothing and divides zero sums by 1, giving zero means.
  const double length = static_cast<double>(std::max<int64_t>(total, 1));
  // trunc rounds towards zero: a sum of −7 over 2 frames gives −3, not −4.
  for (int c = 0; c < ch; ++c) means_[static_cast<size_t>(c)] = static_cast<int64_t>(std::trunc(sums[static_cast<size_t>(c)] / length));
  progress.setProgress(0);  // the second pass shows its own progress
  return TaskResult::Done;
}

SourceRef DcOffsetEffect::build(SourceRef source) {
  // A channel count that differs from the one analysed yields a failed, invalid-format source.
  if (means_.size() != source->channels) return failedSource(kSourceInvalidFormat);
  if (std::all_of(means_.begin(), means_.end(), [](int64_t m) { return m == 0; })) return source;
  return makeSource<OffsetFilter>(source, means_);
}

}  // namespace tv
