/*
 * Loads and stores the recorder's seven values under one settings section, and turns them into the
 * sound threshold and pause limit a recording needs. Each read falls back on the struct's own
 * default when the key is absent. The two writers cover disjoint keys, so the dialog and the
 * advanced page never overwrite each other's values.
 */
#include "audio/RecorderSettings.h"

#include "settings/Settings.h"

namespace tv {

RecorderSettings readRecorderSettings() {
  RecorderSettings s;
  s.device = ReadInt(kRecorderSection, "Device", s.device);
  s.channel = ReadInt(kRecorderSection, "Channel", s.channel);
  s.volume = ReadInt(kRecorderSection, "Volume", s.volume);
  s.autostart = ReadBool(kRecorderSection, "Autostart", s.autostart);
  s.autotrim = ReadBool(kRecorderSection, "Autotrim", s.autotrim);
  s.vor = ReadBool(kRecorderSection, "Vor", s.vor);
  s.threshold = ReadInt(kRecorderSection, "Threshold", s.threshold);
  return s;
}

void writeRecorderDevice(const RecorderSettings& s) {
  WriteInt(kRecorderSection, "Device", s.device);
  WriteInt(kRecorderSection, "Channel", s.channel);
  WriteInt(kRecorderSection, "Volume", s.volume);
}

void writeRecorderOptions(const RecorderSettings& s) {
  WriteBool(kRecorderSection, "Autostart", s.autostart);
  WriteBool(kRecorderSection, "Autotrim", s.autotrim);
  WriteBool(kRecorderSection, "Vor", s.vor);
  WriteInt(kRecorderSection, "Threshold", s.threshold);
}

int8_t recordThreshold(const RecorderSettings& s) {
  if (!s.autotrim) return -127;
  // A stored value beyond the signed byte would wrap round into another threshold.
  const int32_t t = s.threshold < -127 ? -127 : s.threshold > 127 ? 127 : s.threshold;
  // For example a stored 200 would cast to -56; clamped, it gives 127.
  return static_cast<int8_t>(t);
}

// Without "Vor" the limit is large enough that pauses are kept.
int32_t recordPauseLimitMs(const RecorderSettings& s) { return s.vor ? 5000 : 216000000; }

}  // namespace tv
