// The block store: numbered, write-once sample files ("%d.aud", interleaved int32 little-endian
// frames) and their peak files ("%d.grf", high/low peak bytes per 256 frames and channel) in one
// working folder, with a reference count per block.
//
// Each running instance keeps its blocks in a subfolder of the configured working folder of its
// own, guarded by a lock file it holds open exclusively; at exit it deletes only that subfolder's
// block and peak files. A subfolder whose lock can be taken at start was left by a crash and is
// cleared. Files the program did not create are never touched.
//
// A crashed instance's subfolder that holds a recovery journal (kRecoveryJournalName, written by the
// document layer) is not cleared: the first such folder is taken over with every block file it holds
// reserved (never allocated anew), until settleRecovery() keeps the blocks that documents took
// references on again and removes the others.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace tv {

using BlockId = uint16_t;
constexpr BlockId NO_BLOCK = 0xFFFF;
// A count that reaches this value sticks: the block then lives until the store is purged.
constexpr uint16_t kStickyCount = 0xFFFF;

// The recovery journal's file name inside an instance's subfolder.
constexpr const char* kRecoveryJournalName = "session.tvj";

class FileLock;

class BlockStore {
 public:
  BlockStore();
  ~BlockStore();

  // Fixes the working folder (created if missing) and takes this instance's subfolder in it.
  // Fails (false, with a French message in *error) when the folder cannot be made or its names
  // would not fit the path limit; the caller then falls back to the default folder.
  bool open(const std::string& workingFolder, std::string* error = nullptr);
  bool isOpen() const { return !folder_.empty(); }
  // Reads a crashed instance's subfolder in place, for the command-line tool: takes its lock
  // (refused while its editor still runs), reserves its blocks like a take-over, and never deletes a
  // file of it. Fails with a French message when the folder holds no journal or is in use.
  bool openCrashedFolder(const std::string& instanceFolder, std::string* error = nullptr);
  // The folder block files are written to (this instance's subfolder).
  const std::string& folder() const { return folder_; }

  BlockId allocateBlock();
  void addBlockRef(BlockId id);
  void releaseBlock(BlockId id);
  uint16_t refCount(BlockId id) const;

  // The largest sampleReach() of a block's samples, recorded by the writer that made it, so that
  // readers know whether what they deliver can leave the range a file holds without looking at the
  // audio. kUnknownPeak until recorded.
  static constexpr int32_t kUnknownPeak = INT32_MAX;
  void setBlockPeak(BlockId id, int32_t peak);
  int32_t blockPeak(BlockId id) const;

  std::string sampleFilePath(BlockId id) const;
  std::string peakFilePath(BlockId id) const;

  // The journal of the crashed instance whose folder open() took over, or "" when there is none (or
  // once settled). Its blocks are reserved until settleRecovery().
  const std::string& pendingJournal() const { return pendingJournal_; }
  // Ends the take-over: reserved blocks nobody holds a reference on are removed, the others become
  // ordinary blocks. The journal file itself is left to its owner.
  void settleRecovery();
  // True when the reserved block's sample file holds at least `frames` frames of `channels`.
  bool blockHolds(BlockId id, int channels, int64_t frames) const;

  // Deletes this instance's block and peak files, its lock and its subfolder.
  void purgeWorkingFolder();

  // Testing aid: sets a count directly (used to reach the sticky value).
  void setRefCountForTest(BlockId id, uint16_t count);

 private:
  std::string nameInFolder(BlockId id, const char* extension) const;
  void reserveLeftovers(const std::filesystem::path& folder);

  mutable std::mutex lock_;
  // Per-id tables on the heap: together about a megabyte, more than a thread's stack holds on
  // Windows, and a store is sometimes a local (tests, the command line's recovery).
  static constexpr size_t kIds = 65536;
  std::unique_ptr<uint16_t[]> counts_ = std::make_unique<uint16_t[]>(kIds);
  std::unique_ptr<int32_t[]> peaks_ = std::make_unique<int32_t[]>(kIds);
  // Ids whose files are being deleted: not allocatable until both files are gone, so a new writer
  // can never create files that the finishing release then removes.
  std::unique_ptr<bool[]> dying_ = std::make_unique<bool[]>(kIds);
  // Blocks a crashed instance left, kept for recovery: not allocatable until settled.
  std::unique_ptr<bool[]> reserved_ = std::make_unique<bool[]>(kIds);
  std::unique_ptr<int64_t[]> reservedBytes_ = std::make_unique<int64_t[]>(kIds);
  std::string pendingJournal_;
  bool keepFiles_ = false;  // reading another instance's folder: nothing is ever deleted
  std::string base_;
  std::string folder_;
  std::unique_ptr<FileLock> instanceLock_;
};

// The process-wide store every Sound, reader and writer uses.
BlockStore& blockStore();

inline BlockId allocateBlock() { return blockStore().allocateBlock(); }
inline void addBlockRef(BlockId id) { blockStore().addBlockRef(id); }
inline void releaseBlock(BlockId id) { blockStore().releaseBlock(id); }
inline int32_t blockPeak(BlockId id) { return blockStore().blockPeak(id); }
inline std::string sampleFilePath(BlockId id) { return blockStore().sampleFilePath(id); }
inline std::string peakFilePath(BlockId id) { return blockStore().peakFilePath(id); }
inline void purgeWorkingFolder() { blockStore().purgeWorkingFolder(); }

}  // namespace tv
