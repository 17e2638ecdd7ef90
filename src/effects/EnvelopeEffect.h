// The volume envelope and the fades built on it. Point k sits at frame
// t_k = (total div 255) × pos_k + (total mod 255) × pos_k div 255 of the range (the first point at
// frame 0) with the gain level_k × 2^17; between points the gain moves in chunks that never cross
// a point and never exceed 8192 frames, each with the step (next gain − gain) div (frames left),
// and snaps to each point's gain on arrival. Rendering stops at the last point, so a list ending
// before 255 shortens the range; Fade Out and Cut then drops everything after the range.
#pragma once
#include <cstdint>
#include <vector>

#include "effects/EnvelopePoints.h"
#include "effects/RangeEffect.h"

namespace tv {

class EnvelopeFilter final : public FilterSource {
 public:
  // Frames relative to `start`; `total` is the range length.
  EnvelopeFilter(SourceRef input, int32_t start, int32_t total, const EnvelopePoints& points);
  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return position_; }
  void seek(int32_t frame) override;
  // Frames rendered from `start`: up to the last point's frame.
  int64_t renderedFrames() const { return frames_.empty() ? 0 : frames_.back(); }

 private:
  void locate(int64_t r);  // sets the chunk holding relative frame r

  int32_t start_;
  std::vector<int64_t> frames_;  // t_k
  std::vector<int64_t> gains_;   // level_k × 2^17
  int32_t position_ = 0;
  bool located_ = false;
  // The chunk in progress: relative frames [chunkStart_, chunkEnd_), gain at its start and step.
  size_t next_ = 0;  // the point being approached
  int64_t chunkStart_ = 0, chunkEnd_ = 0, chunkGain_ = 0, step_ = 0;
};

enum class EnvelopeKind { Envelope, FadeIn, FadeOut, FadeOutAndCut };

class EnvelopeEffect final : public RangeEffect {
 public:
  EnvelopeEffect(EnvelopeKind kind, EnvelopePoints points);
  static EnvelopeEffect fadeIn() { return EnvelopeEffect(EnvelopeKind::FadeIn, fadeInPoints()); }

  std::string name() const override;
  std::string undoLabel() const override;
  // Fewer than two points: Failed, nothing done.
  TaskResult analyse(SourceRef input, IProgress& progress) override;
  SourceRef build(SourceRef source) override;
  Splice splice(int32_t inputLength) const override;
  const EnvelopePoints& points() const { return points_; }

 private:
  EnvelopeKind kind_;
  EnvelopePoints points_;
};

}  // namespace tv
