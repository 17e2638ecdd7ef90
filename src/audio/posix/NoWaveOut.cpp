// Native builds have no sound-card output: the engine's tests bring their own device.
#include "audio/WaveOutDevice.h"

namespace tv {

std::unique_ptr<WaveOutDevice> createSystemWaveOut() { return nullptr; }

void raiseThreadToTimeCritical() {}

}  // namespace tv
