// The part of a CUE sheet a CD image needs: one BINARY file of raw 2352-byte sectors and its tracks
// (AUDIO, MODE1/2352, MODE2/2352) with their INDEX 01 positions. Other lines (titles, REM, PREGAP,
// FLAGS, INDEX 00) are read past. A CUE sheet is untrusted text: every number is checked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

struct CueTrack {
  int number = 0;
  bool audio = true;
  int32_t start = 0;  // INDEX 01, in sectors from the start of the file
};

struct CueSheet {
  std::string binFile;  // as written in the sheet
  std::vector<CueTrack> tracks;
};

// False with a French reason when the text is not a sheet this program can serve.
bool parseCueSheet(const std::string& text, CueSheet& sheet, std::string& reason);

}  // namespace tv
