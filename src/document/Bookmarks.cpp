#include "document/Bookmarks.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/Path.h"
#include "document/MarkBytes.h"
#include "document/Time.h"

namespace tv {

const char* const kBookmarkNamePrompt = "Entrez un Nom de Signet";
const char* const kBookmarkExistsText = "Ce nom de signet existe déjà. Souhaitez-vous le remplacer?";
const char* const kBookmarkExistsCaption = "Le Signet Existe";
const char* const kNameEmptyText = "The name must contain text.";
const char* const kNameEmptyCaption = "Name Invalid";
const char* const kBookmarkRenameExistsText =
    "The bookmark cannot be renamed because another bookmark with the same name already exists. Please try another "
    "name.";
const char* const kBookmarkRenameExistsCaption = "Bookmark Name Exists";

void insertBookmark(std::vector<Bookmark>& list, Bookmark b) {
  auto at = list.begin();
  while (at != list.end() && at->positionMs <= b.positionMs) ++at;
  list.insert(at, std::move(b));
}

void addBookmark(AudioDocument& doc, const std::string& name, int64_t now) {
  Bookmark b;
  b.name = name;
  b.documentName = displayName(doc);
  b.positionMs = framesToMs(doc.cursor, doc.sound.sampleRate);
  b.visits = 1;
  b.lastVisit = static_cast<int32_t>(now);
  insertBookmark(doc.bookmarks, std::move(b));
  doc.modified = 1;
}

bool sameMarkName(std::string_view a, std::string_view b) {
  return foldCase(a) == foldCase(b);
}

bool hasBookmark(const AudioDocument& doc, std::string_view name) {
  for (const Bookmark& b : doc.bookmarks)
    if (sameMarkName(b.name, name)) return true;
  return false;
}

Bookmark* findBookmark(AudioDocument& doc, std::string_view name) {
  for (Bookmark& b : doc.bookmarks)
    if (sameMarkName(b.name, name)) return &b;
  return nullptr;
}

int bookmarkCount(const AudioDocument& doc) { return static_cast<int>(doc.bookmarks.size()); }

bool removeBookmarks(AudioDocument& doc, std::string_view name) {
  const size_t before = doc.bookmarks.size();
  std::erase_if(doc.bookmarks, [&](const Bookmark& b) { return sameMarkName(b.name, name); });
  if (doc.bookmarks.size() == before) return false;
  doc.modified = 1;
  return true;
}

std::string cutCharacters(std::string_view s, size_t characters) {
  size_t count = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) {
      if (count == characters) break;
      ++count;
    }
  }
  return std::string(s.substr(0, i));
}

std::string defaultBookmarkName(const AudioDocument& doc) {
  return cutCharacters(displayName(doc), 60) + "@" + formatTime(framesToMs(doc.cursor, doc.sound.sampleRate));
}

std::string filterMarkName(std::string_view text) {
  static constexpr std::string_view kDropped = "\"*./:<>?\\|";
  std::string out;
  for (char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (c == 0 || c < 32 || c > 127 || kDropped.find(ch) != std::string_view::npos) continue;
    out += ch;
    if (out.size() == 259) break;  // only ASCII is left: bytes are characters
  }
  return out;
}

bool isReservedDeviceName(std::string_view name) {
  std::string base = asciiLower(std::string(name.substr(0, name.find('.'))));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '1' && base[3] <= '9';
}

BookmarkHit findOpenBookmark(const DocumentList& docs, std::string_view name) {
  for (AudioDocument* d : docs)
    if (Bookmark* b = d ? findBookmark(*d, name) : nullptr) return {d, b};
  return {};
}

bool anyHasBookmark(const DocumentList& docs, std::string_view name) { return findOpenBookmark(docs, name).doc; }

BookmarkHit goToBookmark(const DocumentList& docs, std::string_view name, int64_t now) {
  BookmarkHit hit = findOpenBookmark(docs, name);
  if (!hit.doc) return hit;
  ++hit.bookmark->visits;
  hit.bookmark->lastVisit = static_cast<int32_t>(now);
  const int32_t p = msToFrames(hit.bookmark->positionMs, hit.doc->sound.sampleRate);
  hit.doc->selectionStart = hit.doc->selectionEnd = hit.doc->cursor = p;
  return hit;
}

bool selectToBookmark(AudioDocument& doc, std::string_view other, int64_t now) {
  Bookmark* b = findBookmark(doc, other);
  if (!b) return false;
  const int32_t a = msToFrames(b->positionMs, doc.sound.sampleRate);
  const int32_t lo = std::min(a, doc.cursor), hi = std::max(a, doc.cursor);
  doc.selectionStart = lo;
  doc.selectionEnd = hi;
  doc.cursor = hi;
  ++b->visits;
  b->lastVisit = static_cast<int32_t>(now);
  return true;
}

BookmarkRename renameBookmark(const DocumentList& docs, std::string_view oldName, std::string_view text,
                              std::string* newName) {
  const std::string name = filterMarkName(text);
  if (newName) *newName = name;
  if (name.empty()) return BookmarkRename::EmptyName;
  if (anyHasBookmark(docs, name)) return BookmarkRename::NameTaken;
  BookmarkHit hit = findOpenBookmark(docs, oldName);
  if (!hit.doc) return BookmarkRename::NotFound;
  hit.bookmark->name = name;
  hit.doc->modified = 1;
  return BookmarkRename::Renamed;
}

std::string lastVisitText(int32_t lastVisit) {
  if (lastVisit == 0) return {};
  const std::time_t t = static_cast<std::time_t>(lastVisit);
  std::tm tm{};
#ifdef _WIN32
  if (localtime_s(&tm, &t) != 0) return {};
#else
  if (!localtime_r(&t, &tm)) return {};
#endif
  char date[32], time[32], both[72];
  std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  std::snprintf(time, sizeof time, "%.2d:%.2d:%.2d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::snprintf(both, sizeof both, "%s %s", date, time);
  return both;
}

std::vector<BookmarkRow> bookmarkRows(const DocumentList& docs) {
  std::vector<BookmarkRow> rows;
  for (AudioDocument* d : docs) {
    if (!d) continue;
    for (const Bookmark& b : d->bookmarks)
      rows.push_back({d, b.name, formatTime(b.positionMs), std::to_string(b.visits), lastVisitText(b.lastVisit)});
  }
  return rows;
}

}  // namespace tv
