// The names of an ISO 9660 image: the primary tree's short upper-case names, the Joliet tree's
// UCS-2 names, the numbering of names already taken in a folder, and the volume labels.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace tv {

// Longest parts of a primary name (d-characters: A–Z, 0–9, "_").
constexpr size_t kPrimaryBaseChars = 8, kPrimaryExtChars = 3;
// Longest parts of a Joliet name: the base, and the extension with its dot (63 characters in all,
// within Joliet's 64).
constexpr size_t kJolietBaseChars = 58, kJolietExtChars = 5;
// Numbers tried for a primary name already taken (2 … 1999).
constexpr int kPrimaryLastNumber = 1999;
// Characters of the volume identifier: 32 bytes, 16 UCS-2 characters in the Joliet descriptor.
constexpr size_t kVolumeIdBytes = 32;

// A name split for the primary tree: the base (never empty: "_" when nothing of it is kept) and the
// extension, both filtered and cut. The extension is empty when the name has none or none of it
// is kept.
struct PrimaryStem {
  std::string base, ext;
};
PrimaryStem primaryStem(std::string_view utf8Name);

// UTF-8 → UCS-2 for Joliet: each character as itself (never byte by byte), with the characters
// Joliet forbids (controls, * / : ; ? \) and those outside UCS-2 or not valid UTF-8 replaced by "_".
std::u16string jolietText(std::string_view utf8);

// A name split for the Joliet tree: base cut to 58 characters, extension with its dot cut to 5.
struct JolietStem {
  std::u16string base, ext;
};
JolietStem jolietStem(std::string_view utf8Name);

// Gives the entries of one folder names that no other entry of the folder has, in the order asked.
class FolderNames {
 public:
  // "BASE.EXT;1" for a file, "BASE.EXT" for a folder; a name taken gets a number (2 … 1999)
  // between the base, shortened to keep base and number within 8 characters, and the extension.
  // False when all are taken. Names differing only by ";1" count as taken.
  bool primary(std::string_view utf8Name, bool folder, std::string& out);
  // The Joliet name; a name taken (without regard to case) gets "~N" before the extension, the
  // base shortened to keep base and "~N" within 58 characters. False when none is free.
  bool joliet(std::string_view utf8Name, std::u16string& out);

 private:
  std::set<std::string> primary_;
  std::set<std::u16string> joliet_;
};

// ISO 9660's order of identifiers in a folder: name, then extension, each compared as if padded with
// blanks, then version (higher first).
bool isoNameLess(std::string_view a, std::string_view b);

// The primary volume identifier: upper case, keeping A–Z, 0–9, "_" and blanks, cut and padded with
// blanks to 32 bytes.
std::string primaryVolumeLabel(std::string_view utf8Label);
// The Joliet volume identifier: the label as typed, at most 16 UCS-2 characters.
std::u16string jolietVolumeLabel(std::string_view utf8Label);

}  // namespace tv
