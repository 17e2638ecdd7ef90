// Speed and pitch: the three commands that share one dialog, and the stages they use to act on the
// selection alone.
//   mode 0 (speed and pitch together): the selection resampled to rate / x and played at the
//          document's rate, so it runs x times faster and sounds x times higher;
//   mode 1 (speed, constant pitch): the selection time-stretched by x;
//   mode 2 (pitch, constant speed): time-stretched by 1 / x, then as mode 0.
// x = percent / 100, taken as at least 0.1 in every mode (a ratio of 0 would make an endless
// result). The result replaces the selection, whose length changes in modes 0 and 1.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "effects/RangeEffect.h"

namespace tv {

// Frames [start, end) of a source as a source of its own (zeros outside).
class SliceSource final : public FilterSource {
 public:
  SliceSource(SourceRef input, int32_t start, int32_t end);
  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return position_; }
  int32_t length() override { return end_ - start_; }
  void seek(int32_t frame) override { position_ = frame; }

 private:
  int32_t start_, end_, position_ = 0;
};

// A source whose frame 0 appears at frame `offset` (positions and seeks shifted).
class OffsetSource final : public FilterSource {
 public:
  OffsetSource(SourceRef input, int32_t offset) : FilterSource(std::move(input)), offset_(offset) {}
  void read(int32_t* buffer, int32_t count) override { input->read(buffer, count); }
  int32_t position() override;
  int32_t length() override;
  void seek(int32_t frame) override;

 private:
  int32_t offset_;
};

// The same samples labelled with another rate (what makes a resampled sound play faster).
class RelabelledSource final : public FilterSource {
 public:
  RelabelledSource(SourceRef input, int32_t rate) : FilterSource(std::move(input)) { sampleRate = rate; }
  void read(int32_t* buffer, int32_t count) override { input->read(buffer, count); }
};

enum class SpeedMode : uint8_t { SpeedAndPitch = 0, Speed = 1, Pitch = 2 };

// The dialog the three commands share: its title and label for a mode, and its check.
struct SpeedDialogText {
  const char* title;
  const char* label;
};
SpeedDialogText speedDialogText(SpeedMode mode);
constexpr const char* kSpeedTooHigh = "Le Taux de Variation de la Vitesse doit être inférieur à 300.";
// The refusal for a percentage (above 300, or 0 and below), shown for OK and for the preview alike.
std::optional<std::string> checkSpeedPercent(int32_t percent);
// The mode of the effect named `cliName` when it is one of the three ("speed", "tempo", "pitch").
std::optional<SpeedMode> speedModeOf(const std::string& cliName);
// What the preview button of a dialog refuses before playing: the speed dialog's check for the
// three speed and pitch commands (the others preview whatever the fields hold, sanitised).
std::optional<std::string> previewRefusal(const std::string& cliName, const std::vector<int32_t>& values);

class SpeedPitchEffect final : public RangeEffect {
 public:
  SpeedPitchEffect(SpeedMode mode, int32_t percent);
  std::string name() const override { return "Modification de Vitesse et Hauteur Tonale"; }
  std::string undoLabel() const override;
  SourceRef build(SourceRef source) override;
  // [start, end) becomes [start, start + new length).
  Splice splice(int32_t inputLength) const override;

  double factor() const { return factor_; }

 private:
  SpeedMode mode_;
  double factor_;
  int32_t newLength_ = 0;
};

// The whole sound at another rate and channel count (the "rate" and "channels" of the command
// line; the editor converts documents with convertSoundFormat).
class FormatEffect final : public RangeEffect {
 public:
  // 0 keeps the source's value.
  FormatEffect(int32_t rate, int channels) : rate_(rate), channels_(channels) {}
  std::string name() const override { return "Converting rate or channels..."; }
  SourceRef build(SourceRef source) override;
  Splice splice(int32_t inputLength) const override { return {0, inputLength, newLength_}; }

 private:
  int32_t rate_;
  int channels_;
  int32_t newLength_ = 0;
};

}  // namespace tv
