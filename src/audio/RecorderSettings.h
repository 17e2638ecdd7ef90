// The recorder's settings (section "Recorder") and what a recording takes from them.
#pragma once
#include <cstdint>

namespace tv {

inline constexpr const char* kRecorderSection = "Recorder";

struct RecorderSettings {
  int32_t device = 0;     // "Device": 0 the system's preferred input, n device n - 1
  int32_t channel = -1;   // "Channel": mixer source line, -1 none (the system's recording mixer)
  int32_t volume = 0;     // "Volume": recording volume step of the chosen line
  bool autostart = true;  // "Autostart": record as soon as the dialog opens
  bool autotrim = true;   // "Autotrim": wait for sound, cut silence at the end
  bool vor = false;       // "Vor": voice-activated, pauses longer than 5 s are cut
  int32_t threshold = -24;  // "Threshold" in dB, -40 … -6 from its control
};

constexpr int32_t kThresholdMin = -40, kThresholdMax = -6;

RecorderSettings readRecorderSettings();
// "Device", "Channel" and "Volume" (written when the dialog closes).
void writeRecorderDevice(const RecorderSettings& s);
// "Autostart", "Autotrim", "Vor" and "Threshold" (written by the advanced page).
void writeRecorderOptions(const RecorderSettings& s);

// What Recorder::Start takes from the settings: the sound threshold (-127 without "Autotrim", so
// that every buffer is sound) and the longest pause kept (5 s with "Vor", else 60 hours).
int8_t recordThreshold(const RecorderSettings& s);
int32_t recordPauseLimitMs(const RecorderSettings& s);

}  // namespace tv
