// Click repair. The detector works per channel over a block: from the block's mean absolute value
// c, the mean absolute difference e between samples one lag apart and the standard deviation h of
// those differences it sets a level threshold e + c·s/50 and a jump threshold
// ((h·s/50) + e + 100) × (s/10) for sensitivity s. A sample at least at the level threshold that
// jumps by the jump threshold over the lag starts a click, which ends at the first sample below a
// third of the starting value within the longest click; when none comes, both thresholds grow by
// half and the search goes on from the next sample. A click is replaced by the straight line
// between its neighbours.
//
// Manual repair ("Clic Manuel/Réparation de Claquement") works on a selection of at most 1 ms:
// the statistics come from a window of rate/100 frames (at least two longest clicks) centred on
// the selection; clicks that overlap the selection are repaired, and when none is found the whole
// selection is bridged, since the user pointed at it. Automatic repair ("Clic
// Automatique/Restauration de Claquement") looks for clicks over the whole range, window by
// window, and changes nothing else.
#pragma once
#include <cstdint>
#include <vector>

#include "effects/RangeEffect.h"

namespace tv {

struct ClickSpan {
  int32_t first, end;  // samples [first, end) replaced
};

struct ClickSettings {
  int32_t sensitivity = 35;
  int32_t maxLength = 4;  // frames
  int32_t lag = 2;        // frames
};
ClickSettings clickSettings(int32_t rate, int32_t sensitivity, int32_t maxClickMicroseconds);

// Clicks in one channel's samples (any stride already removed).
std::vector<ClickSpan> detectClicks(const std::vector<int32_t>& x, const ClickSettings& settings);
// Replaces [first, end) by the line between x[first − 1] and x[end] (the ends held when outside).
void bridge(std::vector<int32_t>& x, ClickSpan span);

constexpr const char* kClickSelectionTooLong =
    "Trelvox ne peut effectuer de réduction manuelle sur une zone de cette taille. Veuillez sélectionner une zone de moins "
    "grande taille.";

// Repairs every click of its input, window by window (windows of rate/100 frames aligned on frame 0).
class ClickFilter final : public FilterSource {
 public:
  ClickFilter(SourceRef wrapped, const ClickSettings& settings);
  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return position_; }
  void seek(int32_t frame) override;

 private:
  void load(int64_t block);
  ClickSettings settings_;
  int32_t window_;
  std::vector<int32_t> block_, one_;
  int64_t loaded_ = -1;
  int32_t position_ = 0;
};

enum class ClickRepairMode { Manual, Automatic };

class ClickRepairEffect final : public RangeEffect {
 public:
  ClickRepairEffect(int32_t sensitivity, int32_t maxClickMicroseconds, ClickRepairMode mode)
      : sensitivity_(sensitivity), maxUs_(maxClickMicroseconds), mode_(mode) {}
  // The progress title; the undo label names the command.
  std::string name() const override {
    return mode_ == ClickRepairMode::Manual ? "Clic Manuel/Réparation de Claquement" : "Click Detecting";
  }
  std::string undoLabel() const override {
    return mode_ == ClickRepairMode::Manual ? name() : "Clic Automatique/Restauration de Claquement";
  }
  // The selection may be at most rate × 0.001 frames.
  static bool selectionFits(int32_t frames, int32_t rate) { return frames <= static_cast<int64_t>(rate) / 1000; }
  TaskResult analyse(SourceRef input, IProgress& progress) override;
  SourceRef build(SourceRef source) override;
  int32_t windowStart() const { return windowStart_; }

 private:
  int32_t sensitivity_, maxUs_;
  ClickRepairMode mode_;
  int32_t windowStart_ = 0;
  bool manual_ = false;
  std::vector<int32_t> repaired_;  // the analysis window, repaired, interleaved
};

}  // namespace tv
