/*
 * Computes where the cross-fade join sits and streams it. crossFadeLayout fixes every boundary
 * once, in analyse. The filter mixes two reads of the same input, a fixed distance apart, through
 * two linear gain ramps. splice tells the caller which input range the H mixed frames replace.
 * Each output chunk seeks and reads the input twice, once for A and once for B.
 */
#include "effects/CrossFadeEffect.h"

#include <algorithm>
#include <vector>

#include "core/Int.h"
#include "dsp/Gain.h"

namespace tv {

CrossFadeLayout crossFadeLayout(int32_t rate, int32_t S, int32_t E, int32_t fadeInMs, int32_t fadeOutMs, int32_t gapMs) {
  // Negative rates and times count as zero. The 64-bit product keeps rate × ms from overflowing,
  // for example 768000 × 3600000.
  auto frames = [rate](int32_t ms) { return int64_t{std::max(rate, 0)} * std::max(ms, 0) / 1000; };
  CrossFadeLayout l;
  int64_t gap = frames(gapMs);
  l.fi = frames(fadeInMs);
  l.fo = frames(fadeOutMs);
  // At 1000 Hz with S = 100, E = 150, fi = 20, fo = 30 and gap = 80, one pass gives P = 100, lead
  // = 0, Eo = 30, Fi = 60, Gi = 80, H = 80 and bStart = 70.
  for (int pass = 0; pass < 2; ++pass) {
    l.P = gap < l.fi ? S + gap - l.fi : S;
    if (l.P < 0) l.P = 0;
    l.lead = S - l.P;
    l.Eo = l.lead + l.fo;
    l.Fi = l.lead + gap - l.fi;
    l.Gi = l.lead + gap;
    l.H = std::max(l.Gi, l.Eo);
    l.bStart = int64_t{E} - l.Gi;
    // With S = 10, E = 30 and gap = 50, bStart is −20; the gap drops to 30, and the second pass
    // gives bStart = 0.
    if (l.bStart >= 0) break;
    gap = std::max<int64_t>(0, gap + l.bStart);  // B would start before frame 0: a shorter gap
  }
  if (l.bStart < 0) {  // still (only with P pinned at 0): start B at 0 and keep the join
    // Moving both Gi and Fi back by the shortfall keeps Gi − Fi = fi, so B's ramp keeps its full
    // length.
    l.Gi += l.bStart;
    l.Fi = l.Gi - l.fi;
    l.H = std::max(l.Gi, l.Eo);
    l.bStart = 0;
  }
  return l;
}

namespace {

class CrossFadeFilter final : public FilterSource {
 public:
  CrossFadeFilter(SourceRef in, const CrossFadeLayout& l)
      : FilterSource(std::move(in)), l_(l), a_(static_cast<size_t>(kFramesPerChunk) * channels),
        b_(static_cast<size_t>(kFramesPerChunk) * channels) {
    // A and B each stay within the input's bound, so their sum stays within twice it.
    peakBound = saturate32(int64_t{peakBound} * 2);
  }
  void read(int32_t* buffer, int32_t count) override {
    while (count > 0) {
      const int32_t n = std::min(count, kFramesPerChunk);
      mix(buffer, n);
      buffer += static_cast<size_t>(n) * channels;
      count -= n;
      position_ = saturate32(int64_t{position_} + n);
    }
  }
  int32_t position() override { return position_; }
  // The stream is meaningful up to the end of the joined stretch.
  int32_t length() override { return saturate32(l_.P + l_.H); }
  void seek(int32_t frame) override { position_ = frame; }

 private:
  void mix(int32_t* out, int32_t n) {
    // Since P + L0 equals position_, A is read from the requested frame and B from the same point
    // shifted by bStart − P.
    const int64_t L0 = int64_t{position_} - l_.P;  // output frame of the first one here
    input->seek(saturate32(l_.P + L0));
    input->read(a_.data(), n);
    input->seek(saturate32(l_.bStart + L0));
    input->read(b_.data(), n);
    const int ch = channels;
    for (int32_t i = 0; i < n; ++i) {
      const int64_t L = L0 + i;
      int64_t ga, gb;
      // The ramps divide by fo or fi only strictly between lead and Eo, or between Fi and Gi.
      // Because Eo = lead + fo and Gi = Fi + fi, those ranges are empty when fo or fi is 0, so
      // there is no division by zero.
      if (L <= l_.lead) ga = UNITY;
      else if (L < l_.Eo) ga = (l_.Eo - L) * UNITY / l_.fo;
      else ga = 0;
      if (L <= l_.Fi) gb = 0;
      else if (L < l_.Gi) gb = (L - l_.Fi) * UNITY / l_.fi;
      else gb = UNITY;
      const size_t o = static_cast<size_t>(i) * ch;
      // Each product is taken separately and the sum is saturated to int32.
      for (int c = 0; c < ch; ++c)
        out[o + c] = saturate32(int64_t{gainMultiply(a_[o + c], static_cast<int32_t>(ga))} +
                                gainMultiply(b_[o + c], static_cast<int32_t>(gb)));
    }
  }
  static constexpr int64_t UNITY = 0x1000000;
  CrossFadeLayout l_;
  int32_t position_ = 0;
  std::vector<int32_t> a_, b_;
};

}  // namespace

// All three times are clamped to 0 … kMaxMs before any conversion to frames.
CrossFadeEffect::CrossFadeEffect(int32_t fi, int32_t fo, int32_t gap)
    : fadeInMs_(std::clamp(fi, 0, kMaxMs)), fadeOutMs_(std::clamp(fo, 0, kMaxMs)), gapMs_(std::clamp(gap, 0, kMaxMs)) {}

TaskResult CrossFadeEffect::analyse(SourceRef input, IProgress&) {
  // The rate comes from the input, so a failed input ends the effect before a layout is set.
  if (input->status != kSourceReady) return TaskResult::Failed;
  layout_ = crossFadeLayout(input->sampleRate, start_, end_, fadeInMs_, fadeOutMs_, gapMs_);
  return TaskResult::Done;
}

SourceRef CrossFadeEffect::build(SourceRef source) { return makeSource<CrossFadeFilter>(source, layout_); }

Splice CrossFadeEffect::splice(int32_t inputLength) const {
  // The replaced input ends at bStart + H (that is, E + H − Gi), never before P and never past the
  // input. In the example above, the splice is {100, 150, 180}.
  const int64_t inEnd = std::min<int64_t>(std::max<int64_t>(layout_.bStart + layout_.H, layout_.P), inputLength);
  return {saturate32(layout_.P), saturate32(std::max<int64_t>(inEnd, layout_.P)), saturate32(layout_.P + layout_.H)};
}

}  // namespace tv
