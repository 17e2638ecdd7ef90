// The recovery journal: what the open documents and the regions are, so that a crashed or killed
// editor's unsaved work comes back at the next start. It names the blocks of the instance's working
// subfolder and copies no audio: for every document its name, rate, channels, modified flag,
// selection, cursor, view, bookmarks and segment chain; for every region its names, times, format and
// chain; and the project's path.
//
// The file is rewritten whole after every finished change through a temporary beside it that is
// flushed and renamed over it, so a kill leaves either the previous journal or the new one. Every
// record carries its length and a checksum; the reader bounds every count and position, so a
// damaged journal gives back the records that are whole and says how many it could not read.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include "document/Workspace.h"
#include "store/BlockStore.h"
#include "store/JournalFormat.h"

namespace tv {

// What a journal names: the project's path, the open documents in window order, the regions.
struct JournalContent {
  const std::string& projectPath;
  const std::vector<DocumentRef>& documents;
  const std::vector<Region>& regions;
};
inline JournalContent contentOf(const Workspace& ws) { return {ws.projectPath, ws.documents, ws.regions}; }

// The journal's bytes.
std::string encodeJournal(const JournalContent& content);
inline std::string encodeJournal(const Workspace& ws) { return encodeJournal(contentOf(ws)); }

// What reading a journal gave back and what it could not.
struct JournalReport {
  bool damaged = false;       // a record was unreadable, or the journal ends early
  int unreadableRecords = 0;  // records skipped for a bad length, checksum or content
  // Display names of documents and regions some of whose audio was gone (read as silence).
  std::vector<std::string> missingAudio;
};

// Rebuilds what the journal holds into `ws` (appended): documents marked modified, with their names,
// selections and bookmarks; regions; the project path. Segments naming a block the check refuses
// become silence of the same length; each rebuilt node takes its reference as any other.
JournalReport decodeJournal(std::string_view bytes, const IBlockCheck& blocks, Workspace& ws);

// The recovery question's text, naming the documents (at most ten, then "…").
std::string recoveryQuestion(const std::vector<std::string>& documentNames);
// What could not come back, or "" when everything did.
std::string recoveryLossText(const JournalReport& report);
// What a journal holds, for the question: the display names of its readable documents and the
// number of its regions (both nothing for a journal with nothing to give back).
struct JournalSummary {
  std::vector<std::string> documentNames;
  int regions = 0;
  bool damaged = false;
};
JournalSummary summarizeJournal(std::string_view bytes);

extern const char* const kRecoveryCaption;  // "Récupération"

// Keeps one journal file up to date. While a journal names blocks, this object holds one reference
// on each of them, so none is removed before the journal that names it has been replaced.
class RecoveryJournal {
 public:
  RecoveryJournal() = default;
  ~RecoveryJournal();
  RecoveryJournal(const RecoveryJournal&) = delete;
  RecoveryJournal& operator=(const RecoveryJournal&) = delete;

  // The file to keep (normally the store's folder joined with kRecoveryJournalName).
  void setPath(const std::string& path) {
    flush();
    path_ = path;
    written_.clear();
    posted_.clear();
  }
  const std::string& path() const { return path_; }
  // Rewrites the journal for the workspace. False (the previous journal and its references kept)
  // when it cannot be written.
  bool write(const JournalContent& content);
  bool write(const Workspace& ws) { return write(contentOf(ws)); }
  // Rewrites only when the content differs from what was last written: cheap to call after every
  // command and on a timer. True when the file is up to date.
  bool update(const JournalContent& content);
  // Removes the journal (a clean exit) and lets its blocks go.
  void remove();

  // update() off the caller's critical path: the content is encoded and its blocks held here, the
  // file is written (with its flush to disk) on the journal's own thread; a newer content handed
  // over before that thread took the previous one replaces it. The editor calls flush() before
  // each command, so a kill during a command always finds on disk the journal of the state before
  // it (or, once the command is over, the one after it).
  void post(const JournalContent& content);
  void post(const Workspace& ws) { post(contentOf(ws)); }
  // Waits until everything posted is written (or failed).
  void flush();

 private:
  struct Job {
    std::string bytes;
    std::vector<BlockId> pins;
  };
  bool writeBytes(const JournalContent& content, const std::string& bytes);
  bool writeFile(const std::string& bytes) const;
  void settle(bool ok, Job& job);
  void pin(const JournalContent& content, std::vector<BlockId>& into) const;
  void run();
  std::string path_;
  std::string written_;  // the bytes of the journal on disk
  std::vector<BlockId> pinned_;
  // The writer thread and what is handed to it; posted_ is the caller's last hand-over.
  std::mutex lock_;
  std::condition_variable changed_;
  std::optional<Job> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  std::atomic<bool> lastFailed_{false};
  std::string posted_;
  std::thread writer_;
};

}  // namespace tv
