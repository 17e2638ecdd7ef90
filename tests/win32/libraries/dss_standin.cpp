// Stands in for the DSS decoder library: reads the stand-in's own file layout (StandinReports.h),
// hands out frames of known samples and keeps what it was called with.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "StandinReports.h"

namespace {

DssReport report;
unsigned long* options = nullptr;
int initResult = 0;
std::vector<uint8_t> frames;
size_t next = 0;
int startResult = 0;
uint8_t buffer[660];

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

}  // namespace

extern "C" {

int WINAPI DSSInitDecoder(int arg, unsigned long* optionWord) {
  report = DssReport{};
  ++report.initCalls;
  report.initArg = arg;
  options = optionWord;
  report.optionsAtInit = optionWord ? *optionWord : 0;
  return initResult;
}

int WINAPI DSSActiveFolder(const char* folder, int arg) {
  std::snprintf(report.folder, sizeof report.folder, "%s", folder ? folder : "");
  report.folderArg = arg;
  return 0;
}

int WINAPI DSSActiveFile(const char* path, long* length, long* mode) {
  std::snprintf(report.file, sizeof report.file, "%s", path ? path : "");
  frames.clear();
  next = 0;
  FILE* f = std::fopen(path, "rb");
  if (!f) return 3;
  uint8_t h[14];
  const bool ok = std::fread(h, 1, sizeof h, f) == sizeof h && std::memcmp(h, "SDSS", 4) == 0;
  if (ok) {
    *mode = h[4];
    *length = static_cast<long>(le32(h + 5));
    frames.resize(le32(h + 9));
    startResult = h[13];
    if (std::fread(frames.data(), 1, frames.size(), f) != frames.size()) frames.clear();
  }
  std::fclose(f);
  return ok ? 0 : 1;
}

int WINAPI DSSStartDecoding(int arg) {
  report.startArg = arg;
  report.optionsAtStart = options ? *options : 0;
  return startResult;
}

int WINAPI DSSDecodeToPCM(unsigned char** out, int* longFrame) {
  if (report.decodeCalls++ == 0) report.optionsAtFirstFrame = options ? *options : 0;
  *out = nullptr;
  *longFrame = 0;
  if (next < frames.size()) {
    const uint8_t kind = frames[next];
    if (kind != 2) {
      for (int i = 0; i < 330; ++i) {
        const uint16_t s = static_cast<uint16_t>(standinSample(static_cast<int>(next), i));
        buffer[2 * i] = static_cast<uint8_t>(s);
        buffer[2 * i + 1] = static_cast<uint8_t>(s >> 8);
      }
      *out = buffer;
      *longFrame = kind;
    }
    ++next;
  }
  return next < frames.size() ? 1 : 0;
}

void WINAPI StandinDssControl(int initFails) { initResult = initFails; }
void WINAPI StandinDssReport(DssReport* out) { *out = report; }

}
