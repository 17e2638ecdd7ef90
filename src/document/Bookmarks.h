// Bookmarks: named positions of a document, kept sorted by time, with a visit count. What the
// commands and the list window decide lives here (names, uniqueness, going to one, selecting
// between two, renaming); the windows only show the results.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/AudioDocument.h"

namespace tv {

// Texts of the bookmark and region commands.
extern const char* const kBookmarkNamePrompt;     // "Entrez un Nom de Signet"
extern const char* const kBookmarkExistsText;     // "Ce nom de signet existe déjà. …"
extern const char* const kBookmarkExistsCaption;  // "Le Signet Existe"
extern const char* const kNameEmptyText;          // "The name must contain text."
extern const char* const kNameEmptyCaption;       // "Name Invalid"
extern const char* const kBookmarkRenameExistsText;
extern const char* const kBookmarkRenameExistsCaption;

// Inserts after every bookmark whose position is less than or equal to the new one's.
void insertBookmark(std::vector<Bookmark>& list, Bookmark b);
// A new bookmark at the cursor (visits 1, lastVisit `now`), inserted in order; marks modified.
void addBookmark(AudioDocument& doc, const std::string& name, int64_t now);
// Names compare without regard to (ASCII) case.
bool sameMarkName(std::string_view a, std::string_view b);
bool hasBookmark(const AudioDocument& doc, std::string_view name);
Bookmark* findBookmark(AudioDocument& doc, std::string_view name);
int bookmarkCount(const AudioDocument& doc);
// Removes every bookmark with that name; marks modified when one went. True when one went.
bool removeBookmarks(AudioDocument& doc, std::string_view name);

// The first `characters` characters of a UTF-8 text (never cut inside a character).
std::string cutCharacters(std::string_view utf8, size_t characters);
// "%s@%s": the display name cut to 60 characters and the cursor's time.
std::string defaultBookmarkName(const AudioDocument& doc);

// The name filter of renames and exported file names: drops codes 1 to 31, " * . / : < > ? \ |
// and every byte above 127, and keeps at most 259 characters.
std::string filterMarkName(std::string_view text);
// CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9, alone or before an extension: names of devices,
// never of files.
bool isReservedDeviceName(std::string_view name);

// The open documents, in window order: what going to, renaming and listing search.
using DocumentList = std::vector<AudioDocument*>;

struct BookmarkHit {
  AudioDocument* doc = nullptr;
  Bookmark* bookmark = nullptr;
};
// The first open document with a bookmark of that name, and the bookmark.
BookmarkHit findOpenBookmark(const DocumentList& docs, std::string_view name);
bool anyHasBookmark(const DocumentList& docs, std::string_view name);

// Going to a bookmark: one more visit, lastVisit `now`, an empty selection with the cursor at its
// position. The document is not marked modified. A null doc when no document has it.
BookmarkHit goToBookmark(const DocumentList& docs, std::string_view name, int64_t now);
// After going to one bookmark: selects from the cursor to `other` of the same document (cursor
// at the end of the range), one more visit for `other`. False when the document has no such one.
bool selectToBookmark(AudioDocument& doc, std::string_view other, int64_t now);

enum class BookmarkRename { Renamed, EmptyName, NameTaken, NotFound };
// Renames the bookmark `oldName` after filtering `text`; *newName receives the filtered name.
BookmarkRename renameBookmark(const DocumentList& docs, std::string_view oldName, std::string_view text,
                              std::string* newName);

// One row of the bookmark list window: the columns' texts.
struct BookmarkRow {
  AudioDocument* doc = nullptr;
  std::string name, time, visits, lastVisit;
};
std::vector<BookmarkRow> bookmarkRows(const DocumentList& docs);
// "yyyy-mm-dd hh:mm:ss" in local time; empty for 0 or a time the system cannot convert.
std::string lastVisitText(int32_t lastVisit);

}  // namespace tv
