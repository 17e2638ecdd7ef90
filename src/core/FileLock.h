// An exclusively held lock file: open while the object lives, released by the system if the process
// dies, so another process can tell a live folder from one left by a crash.
#pragma once
#include <memory>
#include <string>

namespace tv {

class FileLock {
 public:
  virtual ~FileLock() = default;
  // Creates (or opens) the file and locks it without waiting; nullptr when another process holds it.
  static std::unique_ptr<FileLock> tryAcquire(const std::string& path);
};

}  // namespace tv
