// Fuzzes what a CDDB server sends: reply codes, match lines and the lines of an entry, applied to a
// disc whose track count comes from the input.
#include <cstdint>
#include <string>

#include "cd/CddbEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  tv::DiscRecord disc;
  disc.tracks.resize(data[0] % 100);
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  tv::CddbEntry entry;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    (void)tv::cddbReplyCode(line);
    std::string category, id;
    if (tv::parseCddbMatch(line, category, id) && (category.empty() || id.empty())) __builtin_trap();
    entry.addLine(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  entry.apply(disc);
  for (const tv::CdTrack& t : disc.tracks)
    if (t.name.size() > tv::kMaxCddbValue * 2) __builtin_trap();
  return 0;
}
