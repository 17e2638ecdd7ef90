#include "formats/SaveTypeName.h"

#include <vector>

#include "core/Path.h"
#include "formats/FormatTable.h"

namespace tv {

namespace {

// The extensions (".aif") of a type's patterns ("*.aif;*.aiff"), in order.
std::vector<std::string> extensionsOf(const FileDialogType& type) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= type.patterns.size()) {
    size_t end = type.patterns.find(';', at);
    if (end == std::string::npos) end = type.patterns.size();
    const std::string pattern = type.patterns.substr(at, end - at);
    if (pattern.size() > 2 && pattern[0] == '*' && pattern[1] == '.' && pattern != "*.*")
      out.push_back(asciiLower(pattern.substr(1)));
    at = end + 1;
  }
  return out;
}

}  // namespace

std::string nameForSaveType(const std::string& name, int typeIndex, bool typeChosen) {
  const auto& types = saveFileTypes();
  if (name.empty() || typeIndex < 1 || typeIndex > static_cast<int>(types.size())) return name;
  const std::vector<std::string> extensions = extensionsOf(types[static_cast<size_t>(typeIndex) - 1]);
  if (extensions.empty()) return name;  // every file: the typed extension decides
  // A name ending in a separator or a dot names no file yet: nothing sensible to change.
  const char last = name.back();
  if (last == '\\' || last == '/') return name;
  const std::string extension = extensionOf(name);
  const std::string lower = asciiLower(extension);
  for (const std::string& e : extensions)
    if (e == lower) return name;
  if (!extension.empty() && formatForExtension(lower))
    return typeChosen ? name.substr(0, name.size() - extension.size()) + extensions.front() : name;
  if (last == '.') return name + extensions.front().substr(1);
  return name + extensions.front();
}

}  // namespace tv
