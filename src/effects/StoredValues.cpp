#include "effects/StoredValues.h"

namespace tv {

const std::vector<StoredValue>& storedValues() {
  static const std::vector<StoredValue> table = {
      {"StoredValues", "AmplifyGain", "amplify gain, percent", 100, 100, nullptr},
      {"StoredValues", "NormalizePeakLevel", "normalise target, percent of full scale", 100, 100, nullptr},
      {"StoredValues", "EchoTime", "echo delay, ms", 800, 800, nullptr},
      {"StoredValues", "EchoGain", "echo feedback, percent", 50, 50, nullptr},
      {"StoredValues", "ReverbTime", "reverberation time, ms", 50, 50, nullptr},
      {"StoredValues", "ReverbLevel", "reverberation level, percent", 100, 50, nullptr},
      {"StoredValues", "LowCutFreq", "high-pass cut-off, Hz", 250, 250, nullptr},
      {"StoredValues", "NoiseGateLevel", "noise gate level, dB", -30, -30, nullptr},
      {"StoredValues", "SSNoiseThreshold", "spectral noise reduction threshold", 30, 30, nullptr},
      {"StoredValues", "CompressorThreshold", "compressor threshold, dB", 0, -20, nullptr},
      {"StoredValues", "CompressorRatio", "compressor ratio index 0 … 6", 0, 0, nullptr},
      {"StoredValues", "CompressorLimit", "compressor limit, dB", 0, 3, nullptr},
      {"StoredValues", "SpSpeedPitch", "speed and pitch together, percent", 100, 100, nullptr},
      {"StoredValues", "ConstPitchSpeed", "speed with constant pitch, percent", 100, 100, nullptr},
      {"StoredValues", "ConstSpeedPitch", "pitch with constant speed, percent", 100, 100, nullptr},
      {"StoredValues", "StereoPan", "stereo pan position 0 … 100", 50, 50, nullptr},
      {"StoredValues", "SilenceTimes", "silence length, ms", 0, 0, nullptr},
      {"StoredValues", "ConvertSampleRate", "target rate for rate conversion", 44100, 44100, nullptr},
      {"StoredValues", "ConvertChannel", "target channel count", 1, 1, nullptr},
      {"StoredValues", "EQPreset", "last equaliser preset row", 0, 0, nullptr},
      {"StoredValues", "EQLinearView", "equaliser graph with linear frequency axis", 1, 1, nullptr},
      {"Settings", "ClickSensitivity", "click detection sensitivity", 50, 50, nullptr},
      {"Settings", "MaxClickLength", "maximum click length", 450, 450, nullptr},
      {"Settings", "AutoTrimThreshold", "auto trim threshold, dB", -20, -20, nullptr},
      {"Settings", "VSTFolder", "folder searched for VST plug-ins", 0, 0, ""},
      {"Phaser", "Time", "phaser delay, ms", 5, 5, nullptr},
      {"Phaser", "Gain", "phaser mix gain, percent", 100, 100, nullptr},
      {"Flanger", "Time", "flanger delay, ms", 5, 5, nullptr},
      {"Flanger", "Depth", "flanger depth, percent", 50, 50, nullptr},
      {"Flanger", "Gain", "flanger gain, percent", 75, 75, nullptr},
      {"Flanger", "Mod", "flanger modulation, Hz", 0, 0, "0.5"},
      {"Chorus", "Time", "chorus delay, ms", 40, 40, nullptr},
      {"Chorus", "Depth", "chorus depth, percent", 5, 5, nullptr},
      {"Chorus", "Gain", "chorus gain, percent", 70, 70, nullptr},
      {"Chorus", "Mod", "chorus modulation, Hz", 0, 0, "0.5"},
      {"Distortion", "Level", "distortion level, dB", -3, -3, nullptr},
      {"Distortion", "Degree", "distortion degree", 0, 0, "0.5"},
      {"CrossFade", "FadeInTimeMS", "cross-fade fade-in, ms", 300, 300, nullptr},
      {"CrossFade", "FadeOutTimeMS", "cross-fade fade-out, ms", 300, 300, nullptr},
      {"CrossFade", "GapTimeMS", "cross-fade gap, ms", 300, 300, nullptr},
  };
  return table;
}

const StoredValue* findStoredValue(const std::string& section, const std::string& key) {
  for (const StoredValue& v : storedValues())
    if (section == v.section && key == v.key) return &v;
  return nullptr;
}

int32_t readStoredInt(ISettings& settings, const std::string& section, const std::string& key) {
  const StoredValue* v = findStoredValue(section, key);
  return settings.readUserInt(section, key, v ? v->defaultValue : 0);
}

void writeStoredInt(ISettings& settings, const std::string& section, const std::string& key, int32_t value) {
  settings.writeUserInt(section, key, value);
}

}  // namespace tv
