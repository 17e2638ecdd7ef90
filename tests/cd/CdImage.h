// CUE/BIN images for the CD tests: tracks of broadband noise (full scale, with the most negative
// sample) written beside a CUE sheet in a scratch folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace tvtest {

struct ImageTrack {
  int32_t sectors;
  bool audio = true;
};

struct CdImage {
  std::string cue, bin;
  std::vector<int32_t> starts;  // LBA of each track
  int32_t leadOut = 0;
  std::vector<uint8_t> bytes;   // the whole BIN
};

CdImage writeCdImage(const ScratchDir& dir, const std::vector<ImageTrack>& tracks, const std::string& name = "disc");

}  // namespace tvtest
