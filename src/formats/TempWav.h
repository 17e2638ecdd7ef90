// The temporary WAV a decoder writes: "Temp<n>.wav" in the temporary folder, with n from 1. While a
// load runs, "Temp<n>.lck" is held (created exclusively, gone when released, even when the process
// dies on Windows); a WAV that a source still reads is held in use. A later load deletes and
// reuses a number nobody holds, so at most one stale WAV per number stays behind.
#pragma once
#include <memory>
#include <string>

namespace tv {

// Released (closed, and for a lock file deleted) when the object goes.
class TempFileHandle {
 public:
  virtual ~TempFileHandle() = default;
};

enum class TempOpen { Done, InUse, Failed };

// The few file operations the choice needs, so that it can be checked with a scripted file system
// as well as with the real one (posix/ and win32/).
class ITempFiles {
 public:
  virtual ~ITempFiles() = default;
  // Creates `path` exclusively: InUse when someone else holds it, Failed for any other refusal.
  // The file is deleted when the handle goes.
  virtual std::unique_ptr<TempFileHandle> createLock(const std::string& path, TempOpen* outcome) = 0;
  virtual bool exists(const std::string& path) = 0;
  // Opens the file exclusively for reading and closes it again: InUse while anyone has it open (on
  // Windows) or holds it with holdInUse (everywhere).
  virtual TempOpen probeExclusive(const std::string& path) = 0;
  virtual bool remove(const std::string& path) = 0;
  // Marks an existing file as in use for as long as the handle lives; null when it cannot be opened.
  virtual std::unique_ptr<TempFileHandle> holdInUse(const std::string& path) = 0;
};

ITempFiles& systemTempFiles();
// The system's temporary folder (GetTempPath; TMPDIR or /tmp natively), without a final separator.
std::string systemTempFolder();

// Numbers tried before the choice gives up: a folder full of held files, or one where every lock is
// refused, must end the load rather than loop.
constexpr int kMaxTempWavNumber = 1000;

struct TempWavChoice {
  bool chosen = false;  // false: none (error says why)
  int number = 0;
  std::string path;                       // "<folder>/Temp<n>.wav"
  std::unique_ptr<TempFileHandle> lock;   // "<folder>/Temp<n>.lck", held until the load ends
  std::string error;
};

TempWavChoice chooseTempWav(const std::string& folder, ITempFiles& files, int maxNumber = kMaxTempWavNumber);

}  // namespace tv
