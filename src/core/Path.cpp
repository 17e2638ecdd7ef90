#include "core/Path.h"

namespace tv {

size_t utf16Length(const std::string& s) {
  size_t units = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += (c >= 0xF0) ? 2 : 1;      // 4-byte sequences become surrogate pairs
  }
  return units;
}

std::optional<std::string> joinPath(const std::string& folder, const std::string& name) {
  std::string out = folder;
  if (!out.empty() && out.back() != '\\' && out.back() != '/') {
    out += (out.find('\\') != std::string::npos) ? '\\' : '/';
  }
  out += name;
  if (utf16Length(out) > kMaxPathChars) return std::nullopt;
  return out;
}

std::string fileNameOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string extensionOf(const std::string& path) {
  std::string name = fileNameOf(path);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  return name.substr(dot);
}

std::string asciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace tv
