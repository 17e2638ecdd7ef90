// Path helpers shared by every subsystem. Paths are UTF-8; both "\" and "/" separate folders.
#pragma once
#include <optional>
#include <string>

namespace tv {

// Longest path the program hands to the file system (MAX_PATH less the terminator).
constexpr size_t kMaxPathChars = 259;

// Joins a folder and a name with one separator when needed. Never cuts: a result longer than
// kMaxPathChars is refused (nullopt), because a shortened path names another file.
std::optional<std::string> joinPath(const std::string& folder, const std::string& name);

// Text after the last "\" or "/".
std::string fileNameOf(const std::string& path);

// Text from the last "." of the file name ("" when there is none or the name starts with it).
std::string extensionOf(const std::string& path);

// ASCII lower-case copy, for comparing extensions without regard to case.
std::string asciiLower(std::string s);

// Length of a UTF-8 string in UTF-16 code units, the unit Windows counts path limits in.
size_t utf16Length(const std::string& utf8);

}  // namespace tv
