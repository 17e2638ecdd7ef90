// Native temporary files: the lock is a file created with O_EXCL and flock-ed while held, unlinked
// when released. A lock left by a process that died is taken over once nobody holds its flock. A
// source reading a temporary WAV holds a shared flock on it, which an exclusive probe sees.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "formats/TempWav.h"

namespace tv {

namespace {

class PosixTempHandle final : public TempFileHandle {
 public:
  PosixTempHandle(int fd, std::string unlinkPath) : fd_(fd), unlinkPath_(std::move(unlinkPath)) {}
  ~PosixTempHandle() override {
    // Unlink while the flock is still held, so nobody can take the old file for a free one.
    if (!unlinkPath_.empty()) ::unlink(unlinkPath_.c_str());
    ::close(fd_);
  }

 private:
  int fd_;
  std::string unlinkPath_;
};

// True when `fd` is still the file `path` names (not one unlinked by its releasing holder).
bool sameFile(int fd, const std::string& path) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

class PosixTempFiles final : public ITempFiles {
 public:
  std::unique_ptr<TempFileHandle> createLock(const std::string& path, TempOpen* outcome) override {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // someone opened it between create and flock
        ::close(fd);
        *outcome = TempOpen::InUse;
        return nullptr;
      }
      *outcome = TempOpen::Done;
      return std::make_unique<PosixTempHandle>(fd, path);
    }
    if (errno != EEXIST) {
      *outcome = TempOpen::Failed;
      return nullptr;
    }
    *outcome = TempOpen::InUse;
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !sameFile(fd, path)) {
      ::close(fd);
      return nullptr;
    }
    *outcome = TempOpen::Done;  // left by a process that died
    return std::make_unique<PosixTempHandle>(fd, path);
  }

  bool exists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
  }

  TempOpen probeExclusive(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return TempOpen::Failed;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held ? TempOpen::InUse : TempOpen::Done;
  }

  bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

  std::unique_ptr<TempFileHandle> holdInUse(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixTempHandle>(fd, std::string());
  }
};

}  // namespace

ITempFiles& systemTempFiles() {
  static PosixTempFiles files;
  return files;
}

std::string systemTempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir && *dir ? dir : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace tv
