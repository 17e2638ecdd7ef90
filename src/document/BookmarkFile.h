// The bookmark side file ("name.tbm" beside "name.wav"): version 2, a count byte, then each
// bookmark's name, document name, position, visits and last visit, in the project file's encoding.
// It is read after a document is loaded and written (or removed) after it is saved. A side file is
// written through a temporary beside it, so a failed write never loses the previous one, and it is
// never the document's own file.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/AudioDocument.h"

namespace tv {

constexpr uint8_t kBookmarkFileVersion = 2;
// A count is one byte: more bookmarks than this cannot be stored.
constexpr size_t kMaxStoredMarks = 255;

// The side file of a document file: its extension replaced by ".tbm"; when that would be the
// document's own path (an extension-less name, or a ".tbm" document) ".tbm" is appended instead.
std::string bookmarkFilePath(const std::string& documentPath);

// The whole file for a list (at most kMaxStoredMarks entries).
std::string encodeBookmarkFile(const std::vector<Bookmark>& list);
// The list of a side file; nullopt for any version but 2, a damaged or truncated file, or bytes
// left over after the last bookmark.
std::optional<std::vector<Bookmark>> decodeBookmarkFile(std::string_view bytes);

// Appends the side file's bookmarks to the document (file order); an absent, older or damaged
// side file changes nothing. True when bookmarks were read.
bool readBookmarkFile(AudioDocument& doc);

enum class BookmarkFileResult { Written, Removed, NothingToDo, TooMany, Failed };
// After a save under doc.name: writes the side file when the document has bookmarks, removes it
// otherwise. A file locked by another program is retried for about a second (`sleepMs` waits).
BookmarkFileResult writeBookmarkFile(const AudioDocument& doc, void (*sleepMs)(int) = nullptr);
// French message for TooMany and Failed (empty for the others).
std::string bookmarkFileMessage(BookmarkFileResult r, const std::string& sidePath);

}  // namespace tv
