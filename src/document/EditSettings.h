// The stored values of the edit commands, with their sections and defaults, so that the commands,
// their dialogs and the tests read each value the same way.
#pragma once
#include <cstdint>

#include "settings/ShellSettings.h"

namespace tv {

inline constexpr const char* kStoredValuesSection = "StoredValues";
inline constexpr const char* kAutoSplitSection = "AutoSplit";

inline constexpr IntSetting kPasteMixVolume{"PasteMixVolume", 100};
inline constexpr IntSetting kLongerSelection{"LongerSelection", 0};
inline constexpr IntSetting kFadeOutTime{"FadeOutTime", 250};
inline constexpr IntSetting kSilenceTimes{"SilenceTimes", 0};
inline constexpr IntSetting kRepeatNumTimes{"RepeatNumTimes", 1};
inline constexpr IntSetting kAutoSplitThreshold{"Threshold", -36};
inline constexpr IntSetting kAutoSplitDuration{"Duration", 0};
inline constexpr TextSetting kInsertFileDir{"InsertFileDir", ""};
inline constexpr TextSetting kMixFileDir{"MixFileDir", ""};
inline constexpr TextSetting kSaveAsDir{"SaveAsDir", ""};

}  // namespace tv
