// The logic of the edit commands' dialogs: the values they show, the checks on OK with their
// messages, and what is stored back. The Win32 dialogs only show these values and call accept.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "settings/Settings.h"

namespace tv {

// A refused value: the dialog shows the box and stays open.
struct Refusal {
  std::string caption;
  std::string text;
};

extern const char* const kMixVolumeMessage;     // "Le Volume de Mixage doit être inférieur à 100. …"
extern const char* const kSilenceTimeMessage;   // "La durée de silence spécifiée n'est pas valide. …"
extern const char* const kSilenceTimeCaption;   // "Durée de Silence Invalide"
extern const char* const kInvalidValueCaption;  // "Valeur Invalide"

// What to do when the mixed-in sound is longer than the selection.
enum LongerSelectionMode : int32_t { kLengthenDocument = 0, kMixOver = 1, kFadeAtEnd = 2 };

struct MixParams {
  int32_t volume = 100;  // percent, 0 … 100
  int32_t pan = 50;      // 0 left … 100 right
  int32_t mode = kLengthenDocument;
  int32_t fadeFrames = 250;
};

// "Coller le Mixage" / "Mixer le Fichier": item 101 volume, 103/102/104 the choices 0/1/2 (only
// with a selection; without one choice 1 is taken and the choices are disabled), 105 the fade
// length (enabled for choice 2), 106 the pan slider (stereo documents only, starts at 50).
class MixDialogModel {
 public:
  MixDialogModel(ISettings& settings, const std::string& title, bool documentHasSelection, bool stereo);
  const std::string& title() const { return title_; }
  bool choicesEnabled() const { return choicesEnabled_; }
  bool panEnabled() const { return panEnabled_; }
  bool fadeEnabled(int32_t mode) const { return choicesEnabled_ && mode == kFadeAtEnd; }
  const MixParams& params() const { return params_; }  // the values shown, then the accepted ones

  // OK: a volume outside 0 … 100 or a negative fade is refused; otherwise volume and choice are
  // stored, the fade when choice 2 is taken.
  std::optional<Refusal> accept(const std::string& volumeText, int32_t mode, const std::string& fadeText, int32_t pan);

 private:
  ISettings& settings_;
  std::string title_;
  bool choicesEnabled_, panEnabled_;
  MixParams params_;
};

// "Insérer Silence...": the duration in milliseconds, above 0.
class SilenceDialogModel {
 public:
  explicit SilenceDialogModel(ISettings& settings);
  int32_t milliseconds() const { return ms_; }
  std::optional<Refusal> accept(const std::string& text);

 private:
  ISettings& settings_;
  int32_t ms_;
};

// "Rejouer en Boucle...": how many copies to add after the range. Refused when the document would
// pass the longest sound or hold an unreasonable number of pieces.
class RepeatDialogModel {
 public:
  // rangeFrames: the length of the range repeated; soundFrames: the document's length;
  // rangeSegments: the pieces the range consists of.
  RepeatDialogModel(ISettings& settings, int32_t rangeFrames, int32_t soundFrames, int32_t rangeSegments);
  int32_t times() const { return times_; }
  int32_t maximumTimes() const { return maximum_; }
  std::optional<Refusal> accept(const std::string& text);

 private:
  ISettings& settings_;
  int32_t times_;
  int32_t maximum_;
};

// "Coupure Auto...": item 101 the level threshold in dB (clamped to −127 … 127), item 102 the
// minimum silence in milliseconds (not negative).
class AutoSplitDialogModel {
 public:
  explicit AutoSplitDialogModel(ISettings& settings);
  int32_t thresholdDb() const { return threshold_; }
  int32_t durationMs() const { return duration_; }
  std::optional<Refusal> accept(const std::string& thresholdText, const std::string& durationText);

 private:
  ISettings& settings_;
  int32_t threshold_, duration_;
};

// The number of pieces above which the automatic split asks before opening their windows.
constexpr int32_t kAutoSplitAskAbove = 50;
// The most segments a repeat may leave in a document.
constexpr int64_t kMaxRepeatSegments = 100000;

}  // namespace tv
