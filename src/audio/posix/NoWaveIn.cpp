// Native builds have no sound-card input: the engine's tests bring their own device.
#include "audio/WaveInDevice.h"

namespace tv {

std::unique_ptr<WaveInDevice> createSystemWaveIn() { return nullptr; }

std::vector<std::string> waveInDeviceNames() { return {}; }

}  // namespace tv
