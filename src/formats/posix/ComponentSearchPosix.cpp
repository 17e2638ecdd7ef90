#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "formats/ComponentSearch.h"

namespace tv {

namespace {

// The system program that takes a component's command line as it is.
const char* programFor(const std::string& name) {
  if (name == "mp3el") return "lame";
  if (name == "flacenc" || name == "flacdec") return "flac";
  if (name == "oggenc") return "oggenc";
  if (name == "oggdec") return "oggdec";
  return nullptr;
}

bool isProgram(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> findSystemComponent(const std::string& name) {
  const char* program = programFor(name);
  const char* path = std::getenv("PATH");
  if (!program || !path) return std::nullopt;
  const std::string dirs = path;
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + program;
    if (isProgram(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace tv
