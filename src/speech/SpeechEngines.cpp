/*
 * Chooses the speech engines the editor uses and holds the engine-independent arithmetic of the
 * speech command: stream-format decoding, the voice list, voice-index clamping and the two
 * progress measures.
 */
#include "speech/SpeechEngines.h"

#include <algorithm>

namespace tv {

namespace {
SpeechEnginesFactory g_factory = nullptr;
}

void setSpeechEnginesFactory(SpeechEnginesFactory factory) { g_factory = factory; }

std::unique_ptr<ISpeechEngines> editorSpeechEngines() {
  // A factory that returns null falls back to the system's engines.
  if (g_factory)
    if (auto engines = g_factory()) return engines;
  return systemSpeechEngines();
}

bool sapiStreamWaveFormat(int index, SpeechWaveFormat& out) {
  static constexpr int32_t kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  // Index 22 gives k = 18, so the rate is kRates[4] = 22050, bit 0 is clear (mono) and bit 1 is
  // set (16 bits). Index 39 gives 48000 Hz stereo 16-bit.
  if (index < 4 || index > 39) return false;
  const int k = index - 4;
  out.rate = kRates[k / 4];
  out.channels = (k & 1) ? 2 : 1;
  out.bits = (k & 2) ? 16 : 8;
  return true;
}

std::vector<VoiceEntry> composeVoiceList(const std::vector<std::string>& sapi5, const std::vector<std::string>& sapi4) {
  std::vector<VoiceEntry> list;
  list.reserve(sapi5.size() + sapi4.size());
  for (size_t i = 0; i < sapi5.size(); ++i) list.push_back({sapi5[i], SpeechApi::Sapi5, static_cast<int>(i)});
  for (size_t i = 0; i < sapi4.size(); ++i) list.push_back({sapi4[i] + " (SAPI4)", SpeechApi::Sapi4, static_cast<int>(i)});
  return list;
}

int clampVoiceIndex(int32_t stored, size_t count) {
  if (count == 0) return -1;
  if (stored < 0) return 0;
  // A stored 5 with 3 voices gives 2, the last entry.
  return static_cast<size_t>(stored) >= count ? static_cast<int>(count - 1) : stored;
}

double wordProgress(uint64_t characterPosition, size_t textLength) {
  if (textLength == 0) return 0.0;
  return std::min(1.0, static_cast<double>(characterPosition) / static_cast<double>(textLength));
}

// A 4-character text gives 1 - 10/5 = -1, clamped to 0, so the first next() shows 0 and the second
// shows 1. A 999-character text gives x = 0.99.
CreepingProgress::CreepingProgress(size_t textLength)
    : x_(std::clamp(1.0 - 10.0 / (static_cast<double>(textLength) + 1.0), 0.0, 0.999)) {}

double CreepingProgress::next() {
  // The value is taken before v shrinks, so the first call always returns 0.
  const double shown = std::clamp(1.0 - v_, 0.0, 1.0);
  v_ *= x_;
  return shown;
}

}  // namespace tv
