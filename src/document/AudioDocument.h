// One open sound as the editor holds it: the sound, its name, the selection, cursor and visible
// range, the display choices, two marks, the undo ring, the tags and the bookmarks. Documents live
// on the interface thread and are held through counted DocumentRef handles (the window showing the
// document holds one, the workspace another); the last handle frees the record.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/Tags.h"
#include "store/Sound.h"

namespace tv {

constexpr int kUndoSlots = 8;

// One saved state of the undo ring; an empty label marks an empty slot.
struct UndoSlot {
  Sound sound;
  uint8_t modified = 0;
  int32_t selectionStart = 0, selectionEnd = 0, cursor = 0, viewStart = 0, viewEnd = 0;
  std::string label;
};

// A named position inside a document (document/Bookmarks.h holds what is done with it).
struct Bookmark {
  std::string name;
  std::string documentName;  // the document's display name when the bookmark was made
  int32_t positionMs = 0;
  uint8_t visits = 1;        // counts modulo 256
  int32_t lastVisit = 0;     // seconds since 1970 (UTC); 0: none recorded
};

struct AudioDocument {
  Sound sound;  // 44100 Hz, one channel, empty
  uint8_t modified = 0;
  int32_t selectionStart = 0;
  int32_t selectionEnd = 0;  // a selection exists when selectionStart < selectionEnd
  int32_t cursor = 0;
  int32_t viewStart = 0;
  int32_t viewEnd = 0;
  int32_t holders = 0;
  TagList tags;  // formats/Tags.h
  int32_t undoIndex = 0;
  UndoSlot undoSlots[kUndoSlots];
  std::string name;  // the full path, or the untitled name
  uint8_t waveOption = 0;
  int32_t waveLayout = 0;
  int32_t mark1 = 0;
  int32_t mark2 = 0;
  std::vector<Bookmark> bookmarks;
};

// A counted handle over `holders`. Dropping the last one frees the bookmarks, the sounds of the
// undo slots (the last slot first), the tags and the sound (releasing their blocks), then the record.
class DocumentRef {
 public:
  DocumentRef() = default;
  // Takes a new record and holds it (holders 1).
  static DocumentRef create();
  DocumentRef(const DocumentRef& other);
  DocumentRef& operator=(const DocumentRef& other);
  DocumentRef(DocumentRef&& other) noexcept : doc_(other.doc_) { other.doc_ = nullptr; }
  DocumentRef& operator=(DocumentRef&& other) noexcept;
  ~DocumentRef() { release(); }

  AudioDocument* get() const { return doc_; }
  AudioDocument& operator*() const { return *doc_; }
  AudioDocument* operator->() const { return doc_; }
  explicit operator bool() const { return doc_ != nullptr; }
  void reset() { release(); }

 private:
  explicit DocumentRef(AudioDocument* doc) : doc_(doc) {}
  void release();
  AudioDocument* doc_ = nullptr;
};

// The file name part of a name with a folder, the name itself otherwise.
std::string displayName(const AudioDocument& doc);
// True when the document was opened or saved under a file name (an absolute path), so that it can
// go into the recent-file list or be saved again without asking.
bool hasFileName(const AudioDocument& doc);

// "Sans Titre %d" with the smallest N in 1 … 19 that no open document's display name takes
// (compared without regard to case); N is 1 when all nineteen are taken.
std::string untitledName(const std::vector<std::string>& openDisplayNames);

}  // namespace tv
