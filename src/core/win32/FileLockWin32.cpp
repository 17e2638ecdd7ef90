#include <windows.h>

#include <filesystem>

#include "core/FileLock.h"

namespace tv {

namespace {

// A handle opened without sharing is the lock: nobody else can open the file while it is held,
// and the system closes it when the process ends however it ends.
class Win32FileLock final : public FileLock {
 public:
  explicit Win32FileLock(HANDLE h) : h_(h) {}
  ~Win32FileLock() override { CloseHandle(h_); }

 private:
  HANDLE h_;
};

}  // namespace

std::unique_ptr<FileLock> FileLock::tryAcquire(const std::string& path) {
  std::filesystem::path p(std::u8string(path.begin(), path.end()));
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32FileLock>(h);
}

}  // namespace tv
