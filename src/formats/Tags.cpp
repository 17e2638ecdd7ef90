/*
 * Keeps the tag list and its text rules. Names are looked up exactly and in list order, values are
 * cut to the limit when stored, and the Latin-1 ↔ UTF-8 converters bridge the files' bytes and the
 * list. Reading and writing are routed by extension to the MP3 and WAV code, and the checks give
 * French messages for values the files cannot hold.
 */
#include "formats/Tags.h"

#include <cctype>

#include "core/Path.h"
#include "formats/Id3Tags.h"
#include "formats/WavTags.h"

namespace tv {

const char* const kTagNames[7] = {kTagTitle, kTagArtist, kTagAlbum, kTagGenre, kTagTrack, kTagDate, kTagComment};

namespace {

// Each name's position is the genre number stored in the file, so the order must not change.
const char* const kGenres[kGenreCount] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip",
    "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
    "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
    "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    // The common extensions, 80–147.
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
    "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock",
    "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club",
    "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
    "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore",
    "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "Synthpop"};

// Only ASCII letters are folded; other bytes must match exactly.
bool sameText(const std::string& a, const std::string& b) { return asciiLower(a) == asciiLower(b); }

}  // namespace

// Names match with case, and the first pair with the name wins.
std::string getTag(const TagList& tags, const std::string& name) {
  for (const auto& [n, v] : tags)
    if (n == name) return v;
  return std::string();
}

bool hasTagValue(const TagList& tags, const std::string& name) { return !getTag(tags, name).empty(); }

// Replacing keeps the pair's place in the list; a new name goes at the end.
void setTag(TagList& tags, const std::string& name, const std::string& value) {
  std::string cut = cutUtf8(value, kTagValueLimit);
  for (auto& [n, v] : tags)
    if (n == name) {
      v = std::move(cut);
      return;
    }
  tags.emplace_back(name, std::move(cut));
}

const char* genreName(int number) { return number >= 0 && number < kGenreCount ? kGenres[number] : nullptr; }

int genreNumber(const std::string& name) {
  for (int i = 0; i < kGenreCount; ++i)
    if (sameText(name, kGenres[i])) return i;
  return -1;
}

// Each byte from 0x80 up becomes two bytes: 0xE9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
std::string latin1ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string utf8ToLatin1(const std::string& utf8) {
  std::string out;
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Lead bytes from 0xF8 up are read as four-byte leads too.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
    size_t j = i + 1;
    for (int k = 0; k < extra && j < n && (static_cast<unsigned char>(utf8[j]) & 0xC0) == 0x80; ++k, ++j)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
    // A sequence cut short by the end of the text or by a non-continuation byte is not whole and
    // gives "?"; the continuation bytes it did read are skipped with it.
    const bool whole = extra > 0 && j == i + 1 + static_cast<size_t>(extra);
    // "é" (0xC3 0xA9) gives 0x03<<6 | 0x29 = 0xE9; "€" decodes above 0xFF and becomes "?".
    out += whole && cp < 0x100 ? static_cast<char>(cp) : '?';
    i = extra > 0 ? j : i + 1;  // a stray continuation byte is one unknown character
  }
  return out;
}

std::string cutUtf8(const std::string& utf8, size_t limit) {
  size_t chars = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // Continuation bytes are neither counted nor cut before, so a character is never split;
    // leading stray ones are kept.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    // The cut falls at the start of character limit+1; a limit of 0 gives an empty text.
    if (chars == limit) return utf8.substr(0, i);
    ++chars;
  }
  return utf8;
}

bool ReadFileTags(TagList& tags, const std::string& path) {
  const std::string ext = asciiLower(extensionOf(path));
  if (ext == ".mp3") return readMp3Tags(tags, path);
  if (ext == ".wav") return readWavFileTags(tags, path, true);
  return false;
}

TagWriteResult WriteFileTags(const TagList& tags, const std::string& path) {
  const std::string ext = asciiLower(extensionOf(path));
  if (ext == ".mp3") return writeId3v1File(tags, path) ? TagWriteResult::Written : TagWriteResult::Failed;
  if (ext == ".wav") return writeWavFileTags(tags, path) ? TagWriteResult::Written : TagWriteResult::Failed;
  return TagWriteResult::NotTagged;
}

namespace {
bool isNumberUpTo255(const std::string& v) {
  // At most three digits, so stoi cannot overflow; "007" passes, "256" fails below.
  if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoi(v) <= 255;
}
}  // namespace

std::optional<std::string> tagValueProblem(const std::string& name, const std::string& value) {
  if (value.empty()) return std::nullopt;
  if (name == kTagTrack && !isNumberUpTo255(value))
    return "Le numéro de piste doit être un nombre de 0 à 255 (\"" + value + "\" refusé).";
  // A genre may be given as a list name (any case) or as a number 0–255.
  if (name == kTagGenre && genreNumber(value) < 0 && !isNumberUpTo255(value))
    return "Le genre \"" + value + "\" ne fait pas partie de la liste des genres.";
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> parseTagAssignment(const std::string& text) {
  // Split at the first "=", so the value may itself hold "=" or be empty.
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return std::nullopt;
  std::string name = text.substr(0, eq);
  // No spaces are trimmed: " title=x" names no known tag.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* known : kTagNames)
    if (name == known) return std::make_pair(name, text.substr(eq + 1));
  return std::nullopt;
}

}  // namespace tv
