// What the image needs to know of a file or folder on disk, read the same way when the layout is
// made and again just before the file's data is copied (a file that changed in between must not
// be written with the old layout).
#pragma once
#include <cstdint>
#include <string>

namespace tv {

enum class IsoFileKind { File, Folder, Other };

struct IsoFileState {
  IsoFileKind kind = IsoFileKind::Other;
  uint64_t size = 0;
  int64_t modifiedNs = 0;  // last write, nanoseconds since 1970 (UTC)
};

// False when the path is missing or cannot be examined. Links are followed.
bool readFileState(const std::string& utf8Path, IsoFileState& state);

}  // namespace tv
