// Windows temporary files: the lock is created with CREATE_NEW, no sharing and delete-on-close, so
// the system removes it when its handle closes, however the process ends. A WAV that a source reads
// is open in that process, which makes an exclusive open fail with a sharing violation.
#include <windows.h>

#include "core/win32/WideText.h"
#include "formats/TempWav.h"

namespace tv {

namespace {

class Win32TempHandle final : public TempFileHandle {
 public:
  explicit Win32TempHandle(HANDLE h) : h_(h) {}
  ~Win32TempHandle() override { CloseHandle(h_); }

 private:
  HANDLE h_;
};

class Win32TempFiles final : public ITempFiles {
 public:
  std::unique_ptr<TempFileHandle> createLock(const std::string& path, TempOpen* outcome) override {
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      *outcome = TempOpen::Done;
      return std::make_unique<Win32TempHandle>(h);
    }
    // A lock that exists is held (delete-on-close removes it with its last handle); one being
    // deleted answers "access denied".
    const DWORD e = GetLastError();
    *outcome = e == ERROR_SHARING_VIOLATION || e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS ||
                       e == ERROR_ACCESS_DENIED
                   ? TempOpen::InUse
                   : TempOpen::Failed;
    return nullptr;
  }

  bool exists(const std::string& path) override {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  TempOpen probeExclusive(const std::string& path) override {
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? TempOpen::InUse : TempOpen::Failed;
    CloseHandle(h);
    return TempOpen::Done;
  }

  bool remove(const std::string& path) override {
    return DeleteFileW(wide(path).c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
  }

  std::unique_ptr<TempFileHandle> holdInUse(const std::string& path) override {
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32TempHandle>(h);
  }
};

}  // namespace

ITempFiles& systemTempFiles() {
  static Win32TempFiles files;
  return files;
}

std::string systemTempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return "C:\\";
  std::string folder = narrow(buffer, n);
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

}  // namespace tv
