/*
 * Finds and bridges clicks one channel at a time. detectClicks marks spans where a sample rises
 * far above the block's average level and above its value lag frames earlier. bridge replaces each
 * span with a straight line between its neighbours. ClickFilter repairs a whole stream window by
 * window, caching one window of frames. In manual mode, analyse repairs only a window around the
 * selection, and build splices that copy back into the stream with PatchFilter.
 */
#include "effects/ClickRepairEffect.h"

#include <algorithm>
#include <cmath>

#include "core/Int.h"

namespace tv {

ClickSettings clickSettings(int32_t rate, int32_t sensitivity, int32_t maxClickMicroseconds) {
  ClickSettings s;
  s.sensitivity = std::clamp(sensitivity, 1, 100);
  const int64_t r = std::max(rate, 1);
  // At 44100 Hz and 1000 µs this is 44 frames; the result is held between 4 and 2^20.
  s.maxLength = static_cast<int32_t>(std::clamp<int64_t>(r * std::clamp(maxClickMicroseconds, 0, 1000000) / 1000000, 4, 1 << 20));
  // 1 below 22050 Hz, 2 at 22050 Hz, and 3 at 44100 or 48000 Hz.
  s.lag = static_cast<int32_t>(r / 22050 + 1);
  return s;
}

std::vector<ClickSpan> detectClicks(const std::vector<int32_t>& x, const ClickSettings& st) {
  std::vector<ClickSpan> clicks;
  const int64_t n = static_cast<int64_t>(x.size()), lag = st.lag, s = st.sensitivity;
  if (n <= lag) return clicks;
  double sumAbs = 0, sumDiff = 0, sumDiff2 = 0;
  for (int64_t i = 0; i < n; ++i) sumAbs += std::abs(static_cast<double>(x[i]));
  for (int64_t i = lag; i < n; ++i) {
    const double d = static_cast<double>(x[i]) - x[i - lag];
    sumDiff += std::abs(d);
    sumDiff2 += d * d;
  }
  const double m = static_cast<double>(n - lag);
  const int64_t c = static_cast<int64_t>(sumAbs / static_cast<double>(n));
  const int64_t e = static_cast<int64_t>(sumDiff / m);
  const double meanD = 0;  // differences of a signal without drift average to nothing
  const int64_t h = static_cast<int64_t>(std::sqrt(std::max(0.0, sumDiff2 / m - meanD * meanD)));
  // At least 1, so that digital silence never starts a click and the growth below always moves.
  int64_t level = std::max<int64_t>(1, e + c * s / 50);
  int64_t jump = std::max<int64_t>(1, (h * s / 50 + e + 100) * (s / 10));
  for (int64_t i = lag; i < n; ++i) {
    const int64_t a = abs64(x[i]);
    if (a < level || a - abs64(x[i - lag]) < jump) continue;
    int64_t end = -1;
    // The click ends at the first sample, within maxLength, whose magnitude is under a third of
    // the peak's.
    for (int64_t k = i + 1; k < std::min(n, i + st.maxLength + 1); ++k)
      if (abs64(x[k]) * 3 < a) {
        end = k;
        break;
      }
    if (end < 0) {
      // No end within the longest click: not a click at these thresholds. They grow (bounded) and
      // the search goes on from the next sample.
      level = std::min<int64_t>(level + level / 2 + 1, int64_t{1} << 40);
      jump = std::min<int64_t>(jump + jump / 2 + 1, int64_t{1} << 40);
      continue;
    }
    clicks.push_back({static_cast<int32_t>(i), static_cast<int32_t>(end)});
    i = end - 1;  // the loop's ++i resumes at the click's end
  }
  return clicks;
}

void bridge(std::vector<int32_t>& x, ClickSpan span) {
  const int64_t n = static_cast<int64_t>(x.size());
  const int64_t first = std::clamp<int64_t>(span.first, 0, n), end = std::clamp<int64_t>(span.end, first, n);
  if (first >= end) return;
  // These are the values just outside the span; at an array edge the missing side copies the
  // other, and a span covering everything gets 0.
  const double a = first > 0 ? x[first - 1] : (end < n ? x[end] : 0);
  const double b = end < n ? x[end] : a;
  // Dividing by length + 1 keeps both outside values out of the span: 3 frames between 0 and 400
  // become 100, 200 and 300.
  const double len = static_cast<double>(end - first + 1);
  for (int64_t i = first; i < end; ++i) x[i] = static_cast<int32_t>(std::lround(a + (b - a) * static_cast<double>(i - first + 1) / len));
}

ClickFilter::ClickFilter(SourceRef wrapped, const ClickSettings& settings) : FilterSource(std::move(wrapped)), settings_(settings) {
  // A window holds at least 10 ms and at least two of the longest clicks.
  window_ = std::max(sampleRate / 100, 2 * settings_.maxLength);
  block_.assign(static_cast<size_t>(window_) * channels, 0);
  one_.assign(static_cast<size_t>(window_), 0);
  position_ = input->position();
}

void ClickFilter::load(int64_t block) {
  const size_t ch = channels;
  // Blocks start at multiples of window_; the input is sought only here, so seek() alone never
  // moves it.
  input->seek(saturate32(block * window_));
  input->read(block_.data(), window_);
  for (size_t c = 0; c < ch; ++c) {
    for (size_t i = 0; i < one_.size(); ++i) one_[i] = block_[i * ch + c];
    for (ClickSpan k : detectClicks(one_, settings_)) bridge(one_, k);
    for (size_t i = 0; i < one_.size(); ++i) block_[i * ch + c] = one_[i];
  }
  loaded_ = block;
}

void ClickFilter::read(int32_t* buffer, int32_t count) {
  const size_t ch = channels;
  while (count > 0) {
    const int64_t p = position_;
    // Floor division, so that negative positions fall into negative blocks: p = −1 with a window
    // of 441 gives block −1, not 0.
    const int64_t block = p >= 0 ? p / window_ : (p - window_ + 1) / window_;
    if (block != loaded_) load(block);
    const int64_t at = p - block * window_;
    // Copies at most the rest of the loaded window; the loop then loads the next block.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, window_ - at));
    std::copy_n(&block_[static_cast<size_t>(at) * ch], static_cast<size_t>(n) * ch, buffer);
    buffer += static_cast<size_t>(n) * ch;
    count -= n;
    position_ = saturate32(p + n);
  }
}

void ClickFilter::seek(int32_t frame) { position_ = frame; }

TaskResult ClickRepairEffect::analyse(SourceRef input, IProgress& progress) {
  repaired_.clear();
  const int32_t rate = input->sampleRate;
  // Manual repair needs manual mode and a selection that passes selectionFits; otherwise nothing
  // is analysed and build filters the whole stream.
  manual_ = mode_ == ClickRepairMode::Manual && selectionFits(end_ - start_, rate);
  if (!manual_ || end_ <= start_) return TaskResult::Done;
  const ClickSettings st = clickSettings(rate, sensitivity_, maxUs_);
  const int32_t window = std::max(rate / 100, 2 * st.maxLength);
  const int64_t mid = (int64_t{start_} + end_) / 2;
  // The window is centred on the selection's middle and moved to start no earlier than frame 0.
  windowStart_ = saturate32(std::max<int64_t>(0, mid - window / 2));
  const size_t ch = input->channels;
  repaired_.assign(static_cast<size_t>(window) * ch, 0);
  input->seek(windowStart_);
  input->read(repaired_.data(), window);
  std::vector<int32_t> one(static_cast<size_t>(window));
  for (size_t c = 0; c < ch; ++c) {
    for (size_t i = 0; i < one.size(); ++i) one[i] = repaired_[i * ch + c];
    bool any = false;
    for (ClickSpan k : detectClicks(one, st)) {
      const int64_t first = int64_t{k.first} + windowStart_, end = int64_t{k.end} + windowStart_;
      // Only the detected clicks that overlap the selection are bridged.
      if (end <= start_ || first >= end_) continue;  // not the selected click
      bridge(one, k);
      any = true;
    }
    // When no detected click overlaps the selection, the selection itself is bridged, using
    // offsets within the window.
    if (!any) bridge(one, {static_cast<int32_t>(start_ - windowStart_), static_cast<int32_t>(end_ - windowStart_)});
    for (size_t i = 0; i < one.size(); ++i) repaired_[i * ch + c] = one[i];
  }
  // Progress is pumped once, after the work is done.
  return progress.pump() ? TaskResult::Cancelled : TaskResult::Done;
}

namespace {

// The input with a stretch of frames replaced by the repaired copy.
class PatchFilter final : public FilterSource {
 public:
  PatchFilter(SourceRef in, int32_t at, std::vector<int32_t> patch)
      : FilterSource(std::move(in)), at_(at), patch_(std::move(patch)) {}
  void read(int32_t* buffer, int32_t count) override {
    // The position is taken before the read, because the read moves it.
    const int64_t from = input->position();
    input->read(buffer, count);
    const size_t ch = channels;
    const int64_t frames = static_cast<int64_t>(patch_.size() / ch);
    // Only the frames that lie in both the read span [from, from + count) and the patch span [at_,
    // at_ + frames) are replaced. For example, reading frames 100–199 over a patch at 150 of 80
    // frames replaces frames 150–199.
    const int64_t lo = std::max<int64_t>(from, at_), hi = std::min<int64_t>(from + count, int64_t{at_} + frames);
    for (int64_t f = lo; f < hi; ++f)
      std::copy_n(&patch_[static_cast<size_t>(f - at_) * ch], ch, &buffer[static_cast<size_t>(f - from) * ch]);
  }

 private:
  int32_t at_;
  std::vector<int32_t> patch_;
};

}  // namespace

SourceRef ClickRepairEffect::build(SourceRef source) {
  // An empty repaired_ means an empty selection or a window read of nothing, so the source passes
  // through unchanged.
  if (!manual_) return makeSource<ClickFilter>(source, clickSettings(source->sampleRate, sensitivity_, maxUs_));
  if (repaired_.empty()) return source;
  return makeSource<PatchFilter>(source, windowStart_, repaired_);
}

}  // namespace tv
