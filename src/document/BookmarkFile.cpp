#include "document/BookmarkFile.h"

#include "core/File.h"
#include "core/Path.h"
#include "core/Replacement.h"
#include "document/Bookmarks.h"
#include "document/MarkBytes.h"

namespace tv {

namespace {
bool samePathNoCase(const std::string& a, const std::string& b) { return asciiLower(a) == asciiLower(b); }

// The largest side file a reader takes: 255 entries of two longest texts and nine bytes.
constexpr int64_t kMaxBookmarkFileBytes = 2 + 255 * (2 * (5 + kMaxMarkTextBytes) + 9);
}  // namespace

std::string bookmarkFilePath(const std::string& documentPath) {
  const std::string ext = extensionOf(documentPath);
  std::string side = documentPath.substr(0, documentPath.size() - ext.size()) + ".tbm";
  if (ext.empty() || samePathNoCase(side, documentPath)) side = documentPath + ".tbm";
  return side;
}

std::string encodeBookmarkFile(const std::vector<Bookmark>& list) {
  ByteWriter w;
  w.byte(kBookmarkFileVersion);
  w.byte(static_cast<uint8_t>(list.size()));
  for (const Bookmark& b : list) {
    w.text(b.name);
    w.text(b.documentName);
    w.int32(b.positionMs);
    w.byte(b.visits);
    w.int32(b.lastVisit);
  }
  return w.bytes();
}

std::optional<std::vector<Bookmark>> decodeBookmarkFile(std::string_view bytes) {
  ByteReader r(bytes);
  if (r.byte() != kBookmarkFileVersion || r.failed()) return std::nullopt;
  const int count = r.byte();
  std::vector<Bookmark> list;
  for (int i = 0; i < count && !r.failed(); ++i) {
    Bookmark b;
    b.name = r.text();
    b.documentName = r.text();
    b.positionMs = r.int32();
    b.visits = r.byte();
    b.lastVisit = r.int32();
    list.push_back(std::move(b));
  }
  if (r.failed() || r.remaining() != 0) return std::nullopt;
  return list;
}

bool readBookmarkFile(AudioDocument& doc) {
  if (doc.name.empty()) return false;
  const std::string side = bookmarkFilePath(doc.name);
  File f;
  if (!f.open(side, File::Mode::Read)) return false;
  const int64_t size = f.size();
  if (size < 2 || size > kMaxBookmarkFileBytes) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (f.read(bytes.data(), bytes.size()) != bytes.size()) return false;
  auto list = decodeBookmarkFile(bytes);
  if (!list || list->empty()) return false;
  for (Bookmark& b : *list) doc.bookmarks.push_back(std::move(b));
  return true;
}

BookmarkFileResult writeBookmarkFile(const AudioDocument& doc, void (*sleepMs)(int)) {
  if (doc.name.empty()) return BookmarkFileResult::NothingToDo;
  const std::string side = bookmarkFilePath(doc.name);
  if (samePathNoCase(side, doc.name)) return BookmarkFileResult::Failed;  // never the audio itself
  if (doc.bookmarks.empty()) {
    if (!fileExists(side)) return BookmarkFileResult::NothingToDo;
    return removeFile(side) ? BookmarkFileResult::Removed : BookmarkFileResult::Failed;
  }
  if (doc.bookmarks.size() > kMaxStoredMarks) return BookmarkFileResult::TooMany;
  const std::string bytes = encodeBookmarkFile(doc.bookmarks);
  // A file another program holds is tried again: 4 ms, then twice as long each time, about 1 s.
  int waited = 0;
  for (int delay = 4;; delay *= 2) {
    Replacement rep;
    if (rep.begin(side) == ReplacementStatus::Ready) {
      File f;
      bool ok = f.open(rep.temporaryPath(), File::Mode::CreateAlways) && f.write(bytes.data(), bytes.size());
      ok = f.close() && ok;
      if (ok && rep.commit()) return BookmarkFileResult::Written;
    }
    if (!sleepMs || waited >= 1000) return BookmarkFileResult::Failed;
    sleepMs(delay);
    waited += delay;
  }
}

std::string bookmarkFileMessage(BookmarkFileResult r, const std::string& sidePath) {
  switch (r) {
    case BookmarkFileResult::TooMany:
      return "Les signets n'ont pas été enregistrés dans \"" + sidePath +
             "\" : un fichier de signets en contient au plus 255. Supprimez des signets et enregistrez à nouveau.";
    case BookmarkFileResult::Failed:
      return "Impossible d'ouvrir et d'écrire sur le fichier \"" + sidePath + "\".";
    default:
      return {};
  }
}

}  // namespace tv
