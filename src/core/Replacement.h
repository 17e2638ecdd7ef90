// Writing a file in place of another without ever losing the other: the new content goes to a
// temporary file created exclusively beside the target (the same folder, so the final rename stays
// on one volume) and replaces the target only once it is complete and on disk. The temporary keeps
// the target's name at its end, so its extension still chooses the format writer.
//
// While it is written the temporary is held (an advisory lock natively, a handle that refuses
// deletion on Windows), so that a later writer into the same folder can tell the temporary of a
// writer that died ("~tv<pid>-<n>~name", its process gone and its hold released) from one still
// being written: the first Replacement a process begins in a folder removes the former, never the
// latter.
#pragma once
#include <cstdint>
#include <string>

namespace tv {

enum class ReplacementStatus {
  Ready,          // the temporary file exists, empty, and is ours
  PathTooLong,    // the temporary's name would not fit the path limit (never cut)
  TargetIsFolder, // the target names a folder
  CannotCreate,   // the folder is missing, read-only or full
  TargetReadOnly, // the target exists and is write-protected: it is left as it is
};

class Replacement {
 public:
  Replacement() = default;
  ~Replacement() { abandon(); }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Creates the temporary file for `target`. Until commit() or abandon() its path is remembered for
  // removal should the process be interrupted (removeInterruptedTemporaries).
  ReplacementStatus begin(const std::string& target);
  const std::string& temporaryPath() const { return temp_; }
  const std::string& target() const { return target_; }

  // Puts the temporary's data on disk, gives it the permissions of the file it replaces, and renames
  // it over the target. False when that fails: the target is then untouched and the temporary gone.
  bool commit();
  // Removes the temporary (nothing happens once committed).
  void abandon();

 private:
  void release();
  std::string target_;
  std::string temp_;
  intptr_t hold_ = -1;
};

// Removes the temporaries in `folder` whose writer is gone (its process no longer runs and its hold
// can be taken). Returns how many went. Replacement::begin runs it once per folder and process.
int removeAbandonedTemporaries(const std::string& folder);

// French message for a status other than Ready.
std::string replacementMessage(ReplacementStatus status, const std::string& target);

// Removes the temporaries of every unfinished Replacement. Only async-signal-safe calls: meant for a
// signal or console handler of a process that is being stopped.
void removeInterruptedTemporaries();

// Platform parts (core/posix, core/win32).
namespace platform {
// Creates `path` exclusively (fails if it exists) and holds it (*hold, for releaseHold); false with
// *exists set when the name was taken.
bool createExclusive(const std::string& path, bool* exists, intptr_t* hold);
void releaseHold(intptr_t hold);
// Whether the hold must go before the temporary is renamed (Windows refuses to rename a file that a
// handle without delete sharing holds; a lock survives the rename natively).
bool releaseBeforeRename();
// Removes a temporary left by process `pid` when that process is gone and nobody holds the file.
bool removeIfAbandoned(const std::string& path, unsigned pid);
// Flushes a closed file's data to disk.
bool syncFile(const std::string& path);
// Copies the permission bits (read-only flag on Windows) of `from` to `to`; true when `from` is absent.
bool copyPermissions(const std::string& from, const std::string& to);
// Renames `from` over `to`, replacing it, and makes the rename durable.
bool replaceFile(const std::string& from, const std::string& to);
// Unlinks a path from a signal handler (async-signal-safe).
void unlinkForSignal(const char* path);
// A number that differs between processes (the process id).
unsigned processNumber();
}  // namespace platform

}  // namespace tv
