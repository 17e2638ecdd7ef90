#include "cd/IsoFiles.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace tv {

namespace fs = std::filesystem;

bool readFileState(const std::string& utf8Path, IsoFileState& state) {
  const fs::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return false;
  state = IsoFileState();
  if (fs::is_directory(status)) {
    state.kind = IsoFileKind::Folder;
  } else if (fs::is_regular_file(status)) {
    state.kind = IsoFileKind::File;
    state.size = fs::file_size(path, ec);
    if (ec) return false;
  } else {
    return true;  // IsoFileKind::Other
  }
  const fs::file_time_type written = fs::last_write_time(path, ec);
  if (ec) return false;
  const auto system = std::chrono::file_clock::to_sys(written);
  state.modifiedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(system.time_since_epoch()).count();
  return true;
}

}  // namespace tv
