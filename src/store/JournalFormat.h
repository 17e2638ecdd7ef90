// The recovery journal's byte layout, below the document so that the command-line tool reads it
// too: "TVRJ", a version byte, then records (a kind byte, an int32 payload length, the payload, and
// an FNV-1a checksum of kind and payload), the last of kind End holding the number of records before
// it. Integers are little-endian; texts are a length byte (or 255 and an int32 length) and UTF-8.
//
// The parser trusts nothing: every length and count is checked against the bytes that remain,
// texts must be well-formed UTF-8 of at most 259 characters' bytes, rates and channel counts must be
// ones a sound can have, segments must not overlap the end of 32-bit lengths. A record that fails
// is skipped and counted; a journal cut short keeps the records before the cut.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/Sound.h"

namespace tv {

enum class JournalKind : uint8_t { End = 0, Project = 1, Document = 2, Region = 3 };

struct JournalBookmark {
  std::string name, documentName;
  int32_t positionMs = 0;
  uint8_t visits = 1;
  int32_t lastVisit = 0;
};

struct JournalSegment {
  int32_t block = NO_BLOCK, offset = 0, length = 0, gain = UNITY_GAIN;
};

// One record as read: a document (name, format, positions, bookmarks, chain), a region (name,
// source name, times, format, chain) or the project's path (in `name`).
struct JournalEntry {
  JournalKind kind = JournalKind::Document;
  std::string name, sourceName;
  int32_t sampleRate = 44100;
  int channels = 1;
  uint8_t modified = 0;
  // selection start and end, cursor, view start and end
  int32_t positions[5] = {};
  int32_t startMs = 0, endMs = 0;
  std::vector<JournalBookmark> bookmarks;
  std::vector<JournalSegment> segments;
  int64_t length() const;
};

struct JournalContents {
  std::vector<JournalEntry> entries;
  bool damaged = false;       // a record was unreadable, or the journal ends early
  int unreadableRecords = 0;
};

JournalContents parseJournal(std::string_view bytes);

// Writing: the header, then records, then the end record with their count.
class JournalEncoder {
 public:
  JournalEncoder();
  void project(const std::string& path);
  void document(const std::string& name, const Sound& sound, uint8_t modified, const int32_t (&positions)[5],
                const std::vector<JournalBookmark>& bookmarks);
  void region(const std::string& name, const std::string& sourceName, int32_t startMs, int32_t endMs,
              const Sound& sound);
  // The finished journal (the end record appended once).
  std::string finish();

 private:
  void record(JournalKind kind);
  std::string out_, payload_;
  int32_t count_ = 0;
};

// Which blocks are usable: a block id, the channels of the sound naming it and the frames it must
// hold. The block store's own check in the editor and the command-line tool; a table in tests.
class IBlockCheck {
 public:
  virtual ~IBlockCheck() = default;
  virtual bool holds(BlockId id, int channels, int64_t frames) const = 0;
};

// The entry's chain as a sound; segments naming a block the check refuses become silence of the
// same length (*missing set). Each node takes its reference as any other.
Sound rebuildSound(const JournalEntry& entry, const IBlockCheck& blocks, bool* missing);

}  // namespace tv
