// A document's tags: a short ordered list of (name, value) text pairs, at most one per name, read
// from an MP3 (ID3v1.1, else ID3v2 text frames) or WAV file (RIFF INFO entries and the DISP title)
// on opening and written back into the saved file. Other formats keep no tags.
//
// Values are held as UTF-8; the files store single-byte text (ISO-8859-1), so a character outside
// it is written as "?". A value holds at most kTagValueLimit characters.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tv {

using TagList = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kTagTitle = "TITLE";
inline constexpr const char* kTagArtist = "ARTIST";
inline constexpr const char* kTagAlbum = "ALBUM";
inline constexpr const char* kTagGenre = "GENRE";
inline constexpr const char* kTagTrack = "TRACKNUMBER";
inline constexpr const char* kTagDate = "DATE";
inline constexpr const char* kTagComment = "COMMENT";
// The seven names, in the order the tag dialog and `trelvox-cli tags` show them.
extern const char* const kTagNames[7];

inline constexpr size_t kTagValueLimit = 259;

// The value of `name`, empty when absent.
std::string getTag(const TagList& tags, const std::string& name);
// Adds or replaces `name`; the value is cut to kTagValueLimit characters (never inside one).
void setTag(TagList& tags, const std::string& name, const std::string& value);
bool hasTagValue(const TagList& tags, const std::string& name);

// The 148 ID3v1 genre names, 0 "Blues" … 147 "Synthpop".
inline constexpr int kGenreCount = 148;
const char* genreName(int number);  // nullptr outside 0…147
// The number of a genre name compared without regard to case, or -1.
int genreNumber(const std::string& name);

// Single-byte text of the files ↔ the UTF-8 of the tag list.
std::string latin1ToUtf8(const std::string& bytes);
std::string utf8ToLatin1(const std::string& utf8);
// At most `limit` characters of a UTF-8 text.
std::string cutUtf8(const std::string& utf8, size_t limit);

// Reads the tags of `path` by its extension (".mp3", ".wav"; others: nothing) into `tags`,
// replacing the values of the names found. The file is only ever opened for reading. True when
// tags were found.
bool ReadFileTags(TagList& tags, const std::string& path);

enum class TagWriteResult { Written, NotTagged, Failed };
// Writes `tags` into the existing file `path` by its extension (".mp3": ID3v1.1, ".wav": INFO and
// DISP; others: NotTagged, nothing done). Never creates the file. Meant for a save's temporary file
// before it replaces the target, so that a failure leaves the target as it was.
TagWriteResult WriteFileTags(const TagList& tags, const std::string& path);

// Why a value cannot be stored under `name` (a track number outside 0–255, a genre that is neither
// a name of the list nor a number 0–255), in French; nullopt when it can. Empty values always can.
std::optional<std::string> tagValueProblem(const std::string& name, const std::string& value);

// Parses "NAME=value" (the name in any case, one of kTagNames); nullopt otherwise.
std::optional<std::pair<std::string, std::string>> parseTagAssignment(const std::string& text);

}  // namespace tv
