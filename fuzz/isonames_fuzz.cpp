// Fuzzes the naming of an image's entries from file names of any bytes (a file system hands over
// names that need not be valid UTF-8): every name given must fit its tree's rules and field, and
// no two entries of a folder may share a name.
#include <cstdint>
#include <set>
#include <string>

#include "cd/IsoNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tv::FolderNames names;
  std::set<std::string> primaries;
  std::set<std::u16string> joliets;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = text.find('\n', at);
    const std::string name = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const bool folder = !name.empty() && (name[0] & 1);
    std::string primary;
    std::u16string joliet;
    if (names.primary(name, folder, primary)) {
      const std::string shown = folder ? primary : primary.substr(0, primary.size() - 2);
      if (!folder && primary.compare(primary.size() - 2, 2, ";1") != 0) __builtin_trap();
      const size_t dot = shown.find('.');
      if (shown.empty() || dot == 0 || (dot == std::string::npos ? shown.size() : dot) > 8) __builtin_trap();
      if (dot != std::string::npos && (shown.size() - dot - 1 > 3 || shown.size() - dot - 1 == 0)) __builtin_trap();
      for (char c : shown)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) __builtin_trap();
      if (!primaries.insert(shown).second) __builtin_trap();
    }
    if (names.joliet(name, joliet)) {
      if (joliet.size() > 64) __builtin_trap();
      for (char16_t c : joliet)
        if (c < 0x20 || c == u'*' || c == u'/' || c == u':' || c == u';' || c == u'?' || c == u'\\') __builtin_trap();
      if (!joliets.insert(joliet).second) __builtin_trap();
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  const std::string label = tv::primaryVolumeLabel(text);
  if (label.size() != 32 || tv::jolietVolumeLabel(text).size() > 16) __builtin_trap();
  return 0;
}
