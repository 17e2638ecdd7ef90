// Fuzzes the READ TOC answer parser (the bytes a drive returns, and how many arrived) and the disc
// id and query built on an accepted table, and the CUE sheet parser of the simulated drive.
#include <cstdint>
#include <string>
#include <vector>

#include "cd/CueSheet.h"
#include "cd/DiscRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The parser gets exactly the bytes that arrived, on the heap, so a read beyond them is caught.
  std::vector<uint8_t> bytes(data + 1, data + size);
  const size_t returned = data[0] & 1 ? bytes.size() : bytes.size() / 2;
  tv::DiscRecord disc;
  if (tv::parseToc(bytes.data(), returned, disc) == tv::TocStatus::Ok) {
    if (disc.tracks.empty() || disc.tracks.size() > 99) __builtin_trap();
    for (size_t i = 0; i < disc.tracks.size(); ++i) {
      const tv::CdTrack& t = disc.tracks[i];
      if (t.end < t.start || t.end > disc.leadOut || t.seconds() < 0) __builtin_trap();
    }
    (void)tv::cddbQueryLine(disc);
  } else if (!disc.tracks.empty()) {
    __builtin_trap();
  }
  tv::CueSheet sheet;
  std::string reason;
  if (tv::parseCueSheet(std::string(reinterpret_cast<const char*>(data), size), sheet, reason)) {
    for (size_t i = 1; i < sheet.tracks.size(); ++i)
      if (sheet.tracks[i].start < sheet.tracks[i - 1].start) __builtin_trap();
  }
  return 0;
}
