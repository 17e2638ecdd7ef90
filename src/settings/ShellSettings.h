// The values of section "Settings" that the shell owns, with their defaults, so that every reader
// of one value uses the same default.
#pragma once
#include <cstdint>

namespace tv {

inline constexpr const char* kSettingsSection = "Settings";

struct BoolSetting {
  const char* key;
  bool fallback;
};
struct IntSetting {
  const char* key;
  int32_t fallback;
};
struct TextSetting {
  const char* key;
  const char* fallback;
};

inline constexpr BoolSetting kUseDefaultWorkingDir{"UseDefaultWorkingDir", true};
inline constexpr TextSetting kWorkingFolder{"WorkingFolder", ""};
inline constexpr IntSetting kSoundOutDevice{"SoundOutDevice", 0};
inline constexpr IntSetting kPlaySpeed{"PlaySpeed", 1};
inline constexpr BoolSetting kPlayRepeat{"PlayRepeat", false};
inline constexpr BoolSetting kReduceVolWhenRewind{"ReduceVolWhenRewind", false};
inline constexpr BoolSetting kPlayWhenOpen{"PlayWhenOpen", true};
inline constexpr BoolSetting kAutoPlaybackAfterEffects{"AutoPlaybackAfterEffects", true};
inline constexpr BoolSetting kPlayBookMark{"PlayBookMark", false};
inline constexpr BoolSetting kPlayRegion{"PlayRegion", false};
inline constexpr IntSetting kAutoTrimThreshold{"AutoTrimThreshold", -20};
inline constexpr BoolSetting kAutoArrangeWindows{"AutoArrangeWindows", true};
inline constexpr BoolSetting kPromptSampleAndChannels{"PromptSampleAndChannels", true};
inline constexpr BoolSetting kAddToWEContext{"AddToWEContext", true};
inline constexpr BoolSetting kShowMainToolbar{"ShowMainToolbar", true};
inline constexpr BoolSetting kShowEffectsToolbar{"ShowEffectsToolbar", true};
inline constexpr BoolSetting kShowCommandBar{"ShowCommandBar", true};
inline constexpr BoolSetting kShowCommandBarLeft{"ShowCommandBarLeft", true};
inline constexpr TextSetting kSaveAsFormat{"SaveAsFormat", "wav"};
inline constexpr BoolSetting kTFFTFullZoomOn{"TFFTFullZoomOn", false};
inline constexpr IntSetting kTFFTVScroll{"TFFTVScroll", 25};
inline constexpr BoolSetting kGridToggle{"GridToggle", true};
// Rate and channels of new documents: the last choice of the "Nouveau Fichier" dialog, and the
// defaults used when that dialog is not shown.
inline constexpr IntSetting kSelectedSampleRate{"SelectedSampleRate", 44100};
inline constexpr IntSetting kSelectedChannels{"SelectedChannels", 1};
inline constexpr IntSetting kDefaultSampleRate{"DefaultSampleRate", 44100};
inline constexpr IntSetting kDefaultChannels{"DefaultChannels", 1};

}  // namespace tv
