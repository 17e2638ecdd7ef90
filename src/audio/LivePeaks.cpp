#include "audio/LivePeaks.h"

#include <algorithm>
#include <limits>

namespace tv {

void LivePeaks::reset() {
  std::lock_guard<std::mutex> hold(lock_);
  high_.clear();
  low_.clear();
  frames_ = 0;
}

void LivePeaks::add(const int32_t* frames, int32_t count, int channels) {
  if (count <= 0 || channels < 1) return;
  std::lock_guard<std::mutex> hold(lock_);
  for (int32_t f = 0; f < count; ++f, ++frames_) {
    const size_t entry = static_cast<size_t>(frames_ / kFramesPerEntry);
    if (entry >= high_.size()) {
      high_.push_back(std::numeric_limits<int32_t>::min());
      low_.push_back(std::numeric_limits<int32_t>::max());
    }
    for (int c = 0; c < channels; ++c) {
      const int32_t v = frames[static_cast<size_t>(f) * channels + c];
      high_[entry] = std::max(high_[entry], v);
      low_[entry] = std::min(low_[entry], v);
    }
  }
}

void LivePeaks::truncate(int32_t frames) {
  std::lock_guard<std::mutex> hold(lock_);
  if (frames < 0) frames = 0;
  if (frames >= frames_) return;
  frames_ = frames;
  const size_t entries = static_cast<size_t>((frames + kFramesPerEntry - 1) / kFramesPerEntry);
  high_.resize(entries);
  low_.resize(entries);
}

int32_t LivePeaks::frames() const {
  std::lock_guard<std::mutex> hold(lock_);
  return frames_;
}

int32_t LivePeaks::columns(int count, std::vector<int32_t>& high, std::vector<int32_t>& low) const {
  std::lock_guard<std::mutex> hold(lock_);
  high.assign(static_cast<size_t>(std::max(count, 0)), 0);
  low.assign(static_cast<size_t>(std::max(count, 0)), 0);
  if (count <= 0 || frames_ <= 0) return frames_;
  for (int c = 0; c < count; ++c) {
    const int64_t from = int64_t{frames_} * c / count, to = int64_t{frames_} * (c + 1) / count;
    if (to <= from) continue;
    const size_t first = static_cast<size_t>(from / kFramesPerEntry);
    const size_t last = static_cast<size_t>((to - 1) / kFramesPerEntry);
    int32_t h = std::numeric_limits<int32_t>::min(), l = std::numeric_limits<int32_t>::max();
    for (size_t e = first; e <= last && e < high_.size(); ++e) {
      h = std::max(h, high_[e]);
      l = std::min(l, low_[e]);
    }
    if (h >= l) {
      high[static_cast<size_t>(c)] = h;
      low[static_cast<size_t>(c)] = l;
    }
  }
  return frames_;
}

namespace {

class PeakTapSink final : public SampleSink {
 public:
  PeakTapSink(SinkRef inner, LivePeaks& peaks)
      : SampleSink(inner->sampleRate, inner->channels), inner_(std::move(inner)), peaks_(peaks) {
    status = inner_->status;
    framesWritten = inner_->framesWritten;
  }
  void write(const int32_t* buffer, int32_t count) override {
    inner_->write(buffer, count);
    peaks_.add(buffer, count, channels);
    framesWritten = inner_->framesWritten;
  }
  void seek(int32_t frame) override {
    inner_->seek(frame);
    peaks_.truncate(frame);
    framesWritten = inner_->framesWritten;
  }
  bool finish() override { return inner_->finish(); }
  bool failed() const override { return inner_->failed(); }
  int32_t ceiling() const override { return inner_->ceiling(); }

 private:
  SinkRef inner_;
  LivePeaks& peaks_;
};

}  // namespace

SinkRef tapPeaks(SinkRef inner, LivePeaks& peaks) { return makeSink<PeakTapSink>(std::move(inner), peaks); }

}  // namespace tv
