/*
 * Holds the state behind the mix, silence, repeat and automatic-split dialogs. Each model starts
 * from values stored in the user settings. Its accept method parses the typed text and either
 * returns a Refusal (caption and message) or stores the values in the model and writes them back
 * to the settings. A refusal changes neither the model nor the settings, so the dialog can ask
 * again.
 */
#include "document/EditDialogs.h"

#include <limits>

#include "core/Int.h"
#include "document/EditSettings.h"

namespace tv {

const char* const kMixVolumeMessage = "Le Volume de Mixage doit être inférieur à 100. Veuillez réessayer.";
const char* const kSilenceTimeMessage = "La durée de silence spécifiée n'est pas valide. Veuillez réessayer.";
const char* const kSilenceTimeCaption = "Durée de Silence Invalide";
const char* const kInvalidValueCaption = "Valeur Invalide";

namespace {

// Reads one integer setting from the given section, with its fallback.
int32_t stored(ISettings& s, const char* section, const IntSetting& setting) {
  return s.readUserInt(section, setting.key, setting.fallback);
}

}  // namespace

// The longer-selection mode is read only when the document has a selection; otherwise it is
// kMixOver. Either way, a mode outside kLengthenDocument … kFadeAtEnd becomes kLengthenDocument,
// and pan starts at 50.
MixDialogModel::MixDialogModel(ISettings& settings, const std::string& title, bool documentHasSelection, bool stereo)
    : settings_(settings), title_(title), choicesEnabled_(documentHasSelection), panEnabled_(stereo) {
  params_.volume = stored(settings, kStoredValuesSection, kPasteMixVolume);
  params_.mode = documentHasSelection ? stored(settings, kStoredValuesSection, kLongerSelection) : kMixOver;
  if (params_.mode < kLengthenDocument || params_.mode > kFadeAtEnd) params_.mode = kLengthenDocument;
  params_.fadeFrames = stored(settings, kStoredValuesSection, kFadeOutTime);
  params_.pan = 50;
}

std::optional<Refusal> MixDialogModel::accept(const std::string& volumeText, int32_t mode, const std::string& fadeText,
                                              int32_t pan) {
  const int32_t volume = parseSettingInt(volumeText);
  // A negative volume would turn the gains far beyond twice unity: refused like one above 100.
  if (volume > 100 || volume < 0) return Refusal{kInvalidValueCaption, kMixVolumeMessage};
  // Without a selection the typed mode is ignored, as in the constructor.
  if (!choicesEnabled_) mode = kMixOver;
  if (mode < kLengthenDocument || mode > kFadeAtEnd) mode = kLengthenDocument;
  // The fade is parsed only for the fade-at-end mode; otherwise the stored fade is kept and not
  // written back.
  int32_t fade = params_.fadeFrames;
  if (mode == kFadeAtEnd) {
    fade = parseSettingInt(fadeText);
    if (fade < 0)
      return Refusal{kInvalidValueCaption, "La durée du fondu doit être positive ou nulle. Veuillez réessayer."};
  }
  params_.volume = volume;
  params_.mode = mode;
  params_.fadeFrames = fade < 0 ? 0 : fade;
  // Pan counts only in stereo and is clamped to 0 … 100. At 50 both gains are equal: volume 80
  // gives (100 − 50) × 80 / 50 = 80 on each side.
  params_.pan = panEnabled_ ? static_cast<int32_t>(clamp64(pan, 0, 100)) : 50;
  settings_.writeUserInt(kStoredValuesSection, kPasteMixVolume.key, volume);
  settings_.writeUserInt(kStoredValuesSection, kLongerSelection.key, mode);
  if (mode == kFadeAtEnd) settings_.writeUserInt(kStoredValuesSection, kFadeOutTime.key, fade);
  return std::nullopt;
}

SilenceDialogModel::SilenceDialogModel(ISettings& settings)
    : settings_(settings), ms_(stored(settings, kStoredValuesSection, kSilenceTimes)) {}

std::optional<Refusal> SilenceDialogModel::accept(const std::string& text) {
  const int32_t ms = parseSettingInt(text);
  // Zero, a negative number or text that parses to one is refused.
  if (ms <= 0) return Refusal{kSilenceTimeCaption, kSilenceTimeMessage};
  ms_ = ms;
  settings_.writeUserInt(kStoredValuesSection, kSilenceTimes.key, ms);
  return std::nullopt;
}

RepeatDialogModel::RepeatDialogModel(ISettings& settings, int32_t rangeFrames, int32_t soundFrames,
                                     int32_t rangeSegments)
    : settings_(settings), times_(stored(settings, kStoredValuesSection, kRepeatNumTimes)) {
  // times copies are added: the length becomes soundFrames + times × rangeFrames.
  const int64_t room = int64_t{std::numeric_limits<int32_t>::max()} - (soundFrames > 0 ? soundFrames : 0);
  // Example: soundFrames 1000 and rangeFrames 1000 give room 2147482647 and byLength 2147482. An
  // empty range puts no length limit.
  int64_t byLength = rangeFrames > 0 ? room / rangeFrames : std::numeric_limits<int32_t>::max();
  // A range with no segments counts as one, so there is no division by zero.
  int64_t bySegments = kMaxRepeatSegments / (rangeSegments > 0 ? rangeSegments : 1);
  // The smaller limit wins. A maximum of 0 refuses every count, while the message still names 1 as
  // the bound.
  maximum_ = static_cast<int32_t>(clamp64(byLength < bySegments ? byLength : bySegments, 0,
                                          std::numeric_limits<int32_t>::max()));
}

std::optional<Refusal> RepeatDialogModel::accept(const std::string& text) {
  const int32_t times = parseSettingInt(text);
  if (times < 1 || times > maximum_)
    return Refusal{kInvalidValueCaption, "Le nombre de répétitions doit être compris entre 1 et " +
                                             std::to_string(maximum_ < 1 ? 1 : maximum_) + ". Veuillez réessayer."};
  times_ = times;
  settings_.writeUserInt(kStoredValuesSection, kRepeatNumTimes.key, times);
  return std::nullopt;
}

AutoSplitDialogModel::AutoSplitDialogModel(ISettings& settings)
    : settings_(settings),
      threshold_(static_cast<int32_t>(clamp64(stored(settings, kAutoSplitSection, kAutoSplitThreshold), -127, 127))),
      duration_(stored(settings, kAutoSplitSection, kAutoSplitDuration)) {}

// A duration of 0 is accepted, unlike a silence length. The threshold is clamped to −127 … 127
// rather than refused.
std::optional<Refusal> AutoSplitDialogModel::accept(const std::string& thresholdText, const std::string& durationText) {
  const int32_t duration = parseSettingInt(durationText);
  if (duration < 0) return Refusal{kSilenceTimeCaption, kSilenceTimeMessage};
  threshold_ = static_cast<int32_t>(clamp64(parseSettingInt(thresholdText), -127, 127));
  duration_ = duration;
  settings_.writeUserInt(kAutoSplitSection, kAutoSplitThreshold.key, threshold_);
  settings_.writeUserInt(kAutoSplitSection, kAutoSplitDuration.key, duration_);
  return std::nullopt;
}

}  // namespace tv
