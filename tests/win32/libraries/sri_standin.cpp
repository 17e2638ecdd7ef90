// Stands in for VoiceIt's SrPump.dll: converts the stand-in's own file layout (StandinReports.h)
// into a WAV file and keeps what it was called with.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "StandinReports.h"

namespace {

SriReport report;

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" {

int WINAPI Sr_CvtSri2WaveFile(const char* src, const char* wav) {
  ++report.calls;
  std::snprintf(report.src, sizeof report.src, "%s", src ? src : "");
  std::snprintf(report.wav, sizeof report.wav, "%s", wav ? wav : "");
  FILE* in = std::fopen(src, "rb");
  if (!in) return 2;
  uint8_t h[8] = {};
  const size_t got = std::fread(h, 1, sizeof h, in);
  std::fclose(in);
  if (got >= 4 && std::memcmp(h, "SRI0", 4) == 0) return 0;
  if (got < 8 || std::memcmp(h, "SRI!", 4) != 0) return 5;
  const uint32_t samples = h[4] | (h[5] << 8) | (h[6] << 16) | (uint32_t{h[7]} << 24);
  FILE* out = std::fopen(wav, "wb");
  if (!out) return 3;
  uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0};
  put32(header + 4, 36 + samples * 2);
  put32(header + 24, 8000);
  put32(header + 28, 16000);
  header[32] = 2;
  header[34] = 16;
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, samples * 2);
  std::fwrite(header, 1, sizeof header, out);
  for (uint32_t i = 0; i < samples; ++i) {
    const uint16_t s = static_cast<uint16_t>(standinSample(static_cast<int>(i / 1000), static_cast<int>(i % 1000)));
    const uint8_t b[2] = {static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8)};
    std::fwrite(b, 1, 2, out);
  }
  std::fclose(out);
  return 0;
}

void WINAPI StandinSriReport(SriReport* out) { *out = report; }

}
