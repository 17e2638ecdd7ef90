#include <fcntl.h>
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

bool createExclusive(const std::string& path, bool* exists) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    *exists = errno == EEXIST;
    return false;
  }
  return ::close(fd) == 0;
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
