// ISO 9660 images with a Joliet supplementary tree, for data CDs and ".iso" files.
//
// Two steps. `IsoLayout::build` walks the chosen files and folders once, names every entry in both
// trees (IsoNames.h), places every extent and returns the total sector count; it refuses what an
// image cannot hold (files of 4 GiB or more, names that cannot be told apart) with a French
// message. `writeIsoImage` then streams the image sector by sector into an `ISectorSink` (a file, a
// disc's WRITE commands, memory), reading each file exactly as long as the layout recorded it: a
// file that changed in between fails the write instead of shifting the files after it. Memory
// holds the directory entries only; file data passes through one buffer.
//
// Layout (sector numbers from `firstSector`): 0–15 zero, 16 primary descriptor, 17 Joliet
// descriptor, 18 terminator, then the primary tree's directory extents, the Joliet tree's, the
// path tables (primary L and M, Joliet L and M; each tree's pair shares an area in equal halves),
// then the files' data in depth-first order of the sorted tree, each on whole sectors.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "core/TaskResult.h"

namespace tv {

constexpr uint32_t kIsoSectorBytes = 2048;

// A date as the image records it: local calendar fields and the offset from Greenwich time in
// 15-minute steps, positive to the east.
struct IsoDate {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int offsetQuarterHours = 0;
};

// Where the image's dates come from: the time of writing, and the local form of a file's time.
class IIsoClock {
 public:
  virtual ~IIsoClock() = default;
  virtual int64_t now() const = 0;                          // seconds since 1970 (UTC)
  virtual IsoDate local(int64_t unixSeconds) const = 0;     // in the local time zone
};
// The system's clock and time zone.
const IIsoClock& systemIsoClock();
// A fixed time and a fixed offset from Greenwich time (tests, reproducible images).
class FixedIsoClock final : public IIsoClock {
 public:
  FixedIsoClock(int64_t now, int offsetMinutes) : now_(now), offsetMinutes_(offsetMinutes) {}
  int64_t now() const override { return now_; }
  IsoDate local(int64_t unixSeconds) const override;

 private:
  int64_t now_;
  int offsetMinutes_;
};

// Where the sectors go. The writer hands over whole 2048-byte sectors in order, at most
// `IsoWriteOptions::maxSectorsPerWrite` at a time.
class ISectorSink {
 public:
  virtual ~ISectorSink() = default;
  // False when the sectors could not be written (the image then fails).
  virtual bool writeSectors(const uint8_t* sectors, uint32_t count) = 0;
  // What to tell the user after a failed write (French).
  virtual std::string failureMessage() const { return "L'écriture de l'image a échoué."; }
};

// Sectors kept in memory (tests, small images).
class MemorySectorSink final : public ISectorSink {
 public:
  std::vector<uint8_t> bytes;
  bool writeSectors(const uint8_t* sectors, uint32_t count) override {
    bytes.insert(bytes.end(), sectors, sectors + static_cast<size_t>(count) * kIsoSectorBytes);
    return true;
  }
};

struct IsoRequest {
  std::vector<std::string> paths;  // the root's entries: each a file, or a folder with its whole tree
  std::string label;               // volume label (UTF-8), as typed
  uint32_t firstSector = 0;        // number of the image's first sector (a disc's next writable address)
};

enum class IsoBuildStatus {
  Ok,
  NoFiles,          // no path given
  Unreadable,       // a path is missing or cannot be listed or read
  NotFileOrFolder,  // a device, pipe or socket
  FileTooLarge,     // 4 GiB or more: the image's 32-bit sizes cannot hold it
  NameCollision,    // no free numbered name left in a folder
  FolderLoop,       // a folder contains itself through a link
  ImageTooLarge,    // more sectors than 32-bit sector numbers reach
};

// One file or folder of the image. Folders list their children sorted as the image stores them.
struct IsoNode {
  std::string source;           // path on disk (UTF-8)
  std::string primaryName;      // "NAME.EXT;1" for files, "NAME" for folders; empty for the root
  std::u16string jolietName;    // UCS-2; empty for the root
  bool folder = false;
  uint64_t size = 0;            // file bytes (files)
  int64_t modifiedNs = 0;       // last write as recorded at layout (files; compared before writing)
  IsoDate date;
  int parent = -1;              // index in IsoLayout::nodes(); the root is 0 and its own parent
  std::vector<int> children;
  // Folders: extents of both trees, their byte sizes (whole sectors), path table number (1 = root).
  uint32_t primaryExtent = 0, primaryBytes = 0, jolietExtent = 0, jolietBytes = 0;
  uint16_t number = 0;
  // Files: the data's first sector (shared by both trees); empty files name the first sector.
  uint32_t dataExtent = 0;
};

class IsoLayout {
 public:
  // Walks `request.paths`, names and places everything. On failure `message` (French) says what
  // and which file.
  IsoBuildStatus build(const IsoRequest& request, const IIsoClock& clock, std::string& message);

  uint32_t totalSectors() const { return totalSectors_; }   // the image's sectors (from firstSector)
  uint64_t totalBytes() const { return static_cast<uint64_t>(totalSectors_) * kIsoSectorBytes; }
  uint64_t fileBytes() const { return fileBytes_; }          // sum of the files' sizes
  const std::vector<IsoNode>& nodes() const { return nodes_; }
  // Folder indices in path-table order (level by level, then parent number, then name).
  const std::vector<int>& folders() const { return folders_; }
  // File indices in data order (depth-first over the sorted tree).
  const std::vector<int>& files() const { return files_; }
  uint32_t firstSector() const { return first_; }
  uint32_t primaryPathTableBytes() const { return pathBytes_[0]; }
  uint32_t jolietPathTableBytes() const { return pathBytes_[1]; }
  // Sector of the type L table of tree 0 (primary) or 1 (Joliet); the type M table follows half
  // an area later.
  uint32_t pathTableL(int tree) const { return pathL_[tree]; }
  uint32_t pathTableM(int tree) const { return pathM_[tree]; }
  const std::string& primaryLabel() const { return primaryLabel_; }    // 32 bytes, blank-padded
  const std::u16string& jolietLabel() const { return jolietLabel_; }   // at most 16 characters
  const IsoDate& created() const { return created_; }
  // Sectors before the file data: system area, descriptors, directories and path tables.
  uint32_t metadataSectors() const { return metaSectors_; }

 private:
  friend class IsoLayoutBuilder;
  std::vector<IsoNode> nodes_;
  std::vector<int> folders_, files_;
  uint32_t first_ = 0, totalSectors_ = 0, metaSectors_ = 0;
  uint64_t fileBytes_ = 0;
  uint32_t pathBytes_[2] = {0, 0}, pathL_[2] = {0, 0}, pathM_[2] = {0, 0};
  std::string primaryLabel_;
  std::u16string jolietLabel_;
  IsoDate created_;
};

struct IsoWriteOptions {
  uint32_t maxSectorsPerWrite = 27;  // the largest piece handed to the sink at once
};

// Streams the image of `layout` into `sink`. Progress: 0.05 at the start, 0.1 after the
// directories, then up to 1 over the files' bytes; `progress.pump()` returning true cancels.
// Failed: `message` (French) names the file that changed or could not be read, or the failed write.
TaskResult writeIsoImage(const IsoLayout& layout, ISectorSink& sink, IProgress& progress, std::string& message,
                         const IsoWriteOptions& options = {});

// Writes the image to `path` through a temporary beside it that takes its place only when complete;
// on a failure (disk full included) or a Cancel the temporary is removed and `path` left as it was.
TaskResult writeIsoFile(const IsoLayout& layout, const std::string& path, IProgress& progress, std::string& message);

}  // namespace tv
