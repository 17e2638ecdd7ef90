// Fuzzes the tag readers together: the same bytes as an MP3 (ID3v1 block, else ID3v2 tag), as an
// ID3v2 tag in memory and as a WAV file (INFO and DISP chunks), then the WAV tag writer over them.
// Any bytes must give tags within the length limit, never a crash or a read past the input.
#include <cstring>

#include "FuzzSupport.h"
#include "formats/Id3Tags.h"
#include "formats/Tags.h"

namespace {

void check(const tv::TagList& tags) {
  for (const auto& [name, value] : tags)
    if (value.size() > 4 * tv::kTagValueLimit || tv::cutUtf8(value, tv::kTagValueLimit) != value) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    tv::TagList tags;
    tv::parseId3v2(data, size, tags);
    check(tags);
  }
  for (const char* extension : {".mp3", ".wav"}) {
    const std::string path = tvfuzz::writeInput(data, size, extension);
    if (path.empty()) return 0;
    tv::TagList tags;
    tv::ReadFileTags(tags, path);
    check(tags);
    const tv::TagList mine{{tv::kTagTitle, "Titre"}, {tv::kTagArtist, "A"}, {tv::kTagGenre, "Jazz"}};
    if (tv::WriteFileTags(mine, path) == tv::TagWriteResult::Written) {
      tv::TagList back;
      tv::ReadFileTags(back, path);
      check(back);
    }
  }
  return 0;
}
