#include "effects/EnvelopeEffect.h"

#include <algorithm>

#include "dsp/Gain.h"

namespace tv {

namespace {

int64_t pointFrame(int64_t total, int position) { return (total / 255) * position + (total % 255) * position / 255; }

}  // namespace

EnvelopeFilter::EnvelopeFilter(SourceRef in, int32_t start, int32_t total, const EnvelopePoints& points)
    : FilterSource(std::move(in)), start_(start) {
  for (size_t k = 0; k < points.size(); ++k) {
    frames_.push_back(k == 0 ? 0 : pointFrame(total, points[k].position));
    gains_.push_back(int64_t{points[k].level} << 17);
  }
  // Positions are non-decreasing, but a list that was not normalised must not run backwards.
  for (size_t k = 1; k < frames_.size(); ++k) frames_[k] = std::max(frames_[k], frames_[k - 1]);
  peakBound = saturate32(int64_t{peakBound} * 2);  // levels reach ×1.99
  position_ = input->position();
}

void EnvelopeFilter::seek(int32_t frame) {
  position_ = frame;
  input->seek(frame);
  located_ = false;
}

void EnvelopeFilter::locate(int64_t r) {
  located_ = true;
  // The interval holding r; points that share a frame are passed over (their gain is taken on
  // arrival), so no step is ever divided by zero frames.
  next_ = 1;
  while (next_ < frames_.size() && frames_[next_] <= r) ++next_;
  if (next_ >= frames_.size()) {  // beyond the last point: nothing is rendered there
    chunkStart_ = r;
    chunkEnd_ = INT64_MAX;
    chunkGain_ = gains_.empty() ? 0 : gains_.back();
    step_ = 0;
    return;
  }
  // Walk the chunks from the interval's start: each chunk's gain follows from the one before.
  int64_t c = frames_[next_ - 1];
  int64_t g = gains_[next_ - 1];
  const int64_t target = frames_[next_];
  for (;;) {
    const int64_t end = std::min<int64_t>(c + kFramesPerChunk, target);
    const int64_t step = (gains_[next_] - g) / (target - c);
    if (r < end) {
      chunkStart_ = c;
      chunkEnd_ = end;
      chunkGain_ = g;
      step_ = step;
      return;
    }
    g += step * (end - c);
    c = end;
  }
}

void EnvelopeFilter::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  input->read(buffer, count);
  const int ch = channels;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t r = int64_t{position_} + i - start_;
    int32_t* frame = buffer + static_cast<size_t>(i) * ch;
    if (r < 0 || frames_.size() < 2) continue;  // before the range: untouched
    if (!located_ || r < chunkStart_ || r >= chunkEnd_) {
      // Arriving exactly at the chunk's end moves on without a fresh walk when possible.
      if (located_ && r == chunkEnd_ && next_ < frames_.size()) {
        const int64_t g = chunkGain_ + step_ * (chunkEnd_ - chunkStart_);
        if (r == frames_[next_]) {
          locate(r);  // a point reached: its gain exactly
        } else {
          const int64_t target = frames_[next_];
          chunkStart_ = r;
          chunkEnd_ = std::min<int64_t>(r + kFramesPerChunk, target);
          chunkGain_ = g;
          step_ = (gains_[next_] - g) / (target - r);
        }
      } else {
        locate(r);
      }
    }
    const int64_t gain = next_ >= frames_.size() ? 0 : chunkGain_ + step_ * (r - chunkStart_);
    const int32_t g32 = static_cast<int32_t>(gain);
    for (int c = 0; c < ch; ++c) frame[c] = gainMultiply(frame[c], g32);
  }
  position_ = saturate32(int64_t{position_} + count);
}

// ---- the effect ----

EnvelopeEffect::EnvelopeEffect(EnvelopeKind kind, EnvelopePoints points) : kind_(kind), points_(std::move(points)) {
  normalisePoints(points_);
}

std::string EnvelopeEffect::name() const {
  switch (kind_) {
    case EnvelopeKind::Envelope: return "Envelope";
    case EnvelopeKind::FadeIn: return "Fade In";
    case EnvelopeKind::FadeOut: return "Fade Out";
    case EnvelopeKind::FadeOutAndCut: return "Fermer en fondu et Couper";
  }
  return "Envelope";
}

std::string EnvelopeEffect::undoLabel() const { return kind_ == EnvelopeKind::Envelope ? "Enveloppe" : name(); }

TaskResult EnvelopeEffect::analyse(SourceRef, IProgress&) { return points_.size() < 2 ? TaskResult::Failed : TaskResult::Done; }

SourceRef EnvelopeEffect::build(SourceRef source) {
  return makeSource<EnvelopeFilter>(source, start_, std::max(0, end_ - start_), points_);
}

Splice EnvelopeEffect::splice(int32_t inputLength) const {
  const int64_t total = std::max(0, end_ - start_);
  const int64_t rendered = points_.size() < 2 ? 0 : pointFrame(total, points_.back().position);
  Splice s{start_, end_, static_cast<int32_t>(start_ + rendered)};
  if (kind_ == EnvelopeKind::FadeOutAndCut) s.inEnd = std::max(inputLength, end_);
  return s;
}

}  // namespace tv
