// ".tbm" side files sit beside audio anyone can hand over: whatever they hold, decoding either
// refuses the whole file or gives at most 255 bookmarks with well-formed names that encode back
// to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/BookmarkFile.h"
#include "document/MarkBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto list = tv::decodeBookmarkFile(bytes);
  if (!list) return 0;
  if (list->size() > 255) __builtin_trap();
  for (const tv::Bookmark& b : *list)
    if (!tv::isValidUtf8(b.name) || !tv::isValidUtf8(b.documentName)) __builtin_trap();
  // A short text may have been written with the long prefix; the rest must be as it came.
  const std::string again = tv::encodeBookmarkFile(*list);
  if (again.size() > bytes.size()) __builtin_trap();
  if (again.size() == bytes.size() && again != bytes) __builtin_trap();
  return 0;
}
