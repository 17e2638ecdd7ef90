// Amplify and Normalise. In the editor both change segment gains only (no samples are written);
// the streams they build apply the same gain with the block reader's arithmetic, so the command
// line and the preview give what the edited document plays.
#pragma once
#include <cstdint>

#include "effects/RangeEffect.h"

namespace tv {

// Applies an 8.24 segment gain as the block reader does (applyGain: 64-bit, rounded, saturated).
class SegmentGainFilter final : public FilterSource {
 public:
  SegmentGainFilter(SourceRef input, int32_t gain);
  void read(int32_t* buffer, int32_t count) override;

 private:
  int32_t gain_;
};

class AmplifyEffect final : public RangeEffect {
 public:
  static constexpr int32_t kMinPercent = -32768, kMaxPercent = 400;
  explicit AmplifyEffect(int32_t percent);
  std::string name() const override { return "Amplifier"; }
  SourceRef build(SourceRef source) override;
  bool applyToSound(Sound& sound, IProgress& progress, TaskResult* result) override;
  int32_t percent() const { return percent_; }

 private:
  int32_t percent_;
};

class NormalizeEffect final : public RangeEffect {
 public:
  static constexpr int32_t kMaxAmplifyPercent = 400;
  explicit NormalizeEffect(int32_t levelPercent);
  std::string name() const override { return "Normalisation"; }
  std::string undoLabel() const override { return "Normaliser"; }
  // Scans the range for its peak: max(largest value, −smallest value) over every channel.
  TaskResult analyse(SourceRef input, IProgress& progress) override;
  SourceRef build(SourceRef source) override;
  bool applyToSound(Sound& sound, IProgress& progress, TaskResult* result) override;
  int64_t peak() const { return peak_; }
  // level × 524272 div peak, capped at 400; 100 (nothing to do) for silence.
  int32_t gainPercent() const;

 private:
  int32_t level_;
  int64_t peak_ = 0;
};

}  // namespace tv
