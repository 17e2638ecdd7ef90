#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/Replacement.h"

namespace tv::platform {

namespace {

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool syncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace

bool createExclusive(const std::string& path, bool* exists, intptr_t* hold) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *exists = errno == EEXIST;
    return false;
  }
  ::flock(fd, LOCK_EX | LOCK_NB);  // just created: nobody else can hold it yet
  *hold = fd;
  return true;
}

void releaseHold(intptr_t hold) { ::close(static_cast<int>(hold)); }

bool releaseBeforeRename() { return false; }

bool removeIfAbandoned(const std::string& path, unsigned pid) {
  // A running process of that number may still be writing it (its lock comes a moment after the
  // file); a process that is gone left it for good.
  if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat held, named;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
      held.st_ino == named.st_ino && held.st_dev == named.st_dev && S_ISREG(named.st_mode))
    removed = ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

bool syncFile(const std::string& path) { return syncPath(path, O_RDONLY); }

bool copyPermissions(const std::string& from, const std::string& to) {
  struct stat st;
  if (::stat(from.c_str(), &st) != 0) return errno == ENOENT;
  return ::chmod(to.c_str(), st.st_mode & 07777) == 0;
}

bool replaceFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  syncPath(folderOf(to), O_RDONLY | O_DIRECTORY);  // the new name on disk too; best effort
  return true;
}

void unlinkForSignal(const char* path) { ::unlink(path); }

unsigned processNumber() { return static_cast<unsigned>(::getpid()); }

}  // namespace tv::platform
