// Native builds (the command-line tool and the tests): no registry and no system codecs.
#include <cstdlib>
#include <string>

#include "formats/WavFormatStore.h"

namespace tv {

namespace platform {
std::string defaultUserDataFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) return std::string(config) + "/trelvox";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/trelvox";
  return "/tmp/trelvox";
}
}  // namespace platform

// The formats the program writes itself; nothing else can be encoded here.
bool CanEncodeFromPcm16(const WavFormat& format) {
  return format.tag() == kWaveFormatPcm || (format.tag() == kWaveFormatFloat && format.bitsPerSample() == 32);
}

}  // namespace tv
