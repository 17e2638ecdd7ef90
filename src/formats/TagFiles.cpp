#include "formats/TagFiles.h"

#include <chrono>
#include <thread>

namespace tv {

bool openTagFile(File& file, const std::string& path, File::Mode mode) {
  constexpr auto kPatience = std::chrono::milliseconds(1000);
  constexpr auto kPause = std::chrono::milliseconds(50);
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (file.open(path, mode)) return true;
    // A missing file or one that stays locked: no tags.
    if (!fileExists(path) || std::chrono::steady_clock::now() - start >= kPatience) return false;
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace tv
