/*
 * Writes a CUE/BIN pair into the scratch folder and returns what a reader should find. Each
 * track's sectors are filled with pseudo-random bytes, and the sheet gets a TRACK and INDEX 01
 * line at the track's running sector count. CdImage keeps the starts, the lead-out and every BIN
 * byte for comparison.
 */
#include "CdImage.h"

#include <cstdio>

#include "core/File.h"

namespace tvtest {

CdImage writeCdImage(const ScratchDir& dir, const std::vector<ImageTrack>& tracks, const std::string& name) {
  CdImage image;
  image.cue = dir.file(name + ".cue");
  image.bin = dir.file(name + ".bin");
  std::string sheet = "REM made by the tests\nFILE \"" + name + ".bin\" BINARY\n";
  // Fixed seed, so every run writes the same noise.
  uint32_t x = 0x9E3779B9u;
  int32_t at = 0;
  for (size_t i = 0; i < tracks.size(); ++i) {
    char line[96];
    // INDEX is minutes:seconds:frames at 75 frames a second, so a start of 4530 gives 01:00:30.
    std::snprintf(line, sizeof line, "  TRACK %02d %s\n    INDEX 01 %02d:%02d:%02d\n", int(i + 1),
                  tracks[i].audio ? "AUDIO" : "MODE1/2352", at / 4500, at / 75 % 60, at % 75);
    sheet += line;
    image.starts.push_back(at);
    for (int32_t s = 0; s < tracks[i].sectors * 2352; ++s) {
      x = x * 1664525u + 1013904223u;
      image.bytes.push_back(static_cast<uint8_t>(x >> 24));
    }
    at += tracks[i].sectors;
  }
  image.leadOut = at;
  // Full scale both ways, the most negative sample among them.
  if (image.bytes.size() >= 8) {
    image.bytes[0] = 0x00; image.bytes[1] = 0x80;  // −32768
    image.bytes[2] = 0xFF; image.bytes[3] = 0x7F;  // 32767
  }
  tv::File bin(image.bin, tv::File::Mode::CreateAlways);
  bin.write(image.bytes.data(), image.bytes.size());
  bin.close();
  tv::File cue(image.cue, tv::File::Mode::CreateAlways);
  cue.write(sheet.data(), sheet.size());
  cue.close();
  return image;
}

}  // namespace tvtest
