#include <windows.h>

#include <string>

#include "core/Replacement.h"
#include "core/win32/WideText.h"

namespace tv::platform {

bool createExclusive(const std::string& path, bool* exists) {
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    *exists = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
    return false;
  }
  return CloseHandle(h) != 0;
}

bool syncFile(const std::string& path) {
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = FlushFileBuffers(h) != 0;
  return CloseHandle(h) != 0 && ok;
}

// ReplaceFileW gives the new file the replaced one's attributes and security descriptor.
bool copyPermissions(const std::string& from, const std::string& to) {
  const DWORD a = GetFileAttributesW(wide(from).c_str());
  // A read-only target is refused rather than silently made writable.
  return a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_READONLY);
}

bool replaceFile(const std::string& from, const std::string& to) {
  const std::wstring f = wide(from), t = wide(to);
  if (GetFileAttributesW(t.c_str()) != INVALID_FILE_ATTRIBUTES &&
      ReplaceFileW(t.c_str(), f.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  return MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void unlinkForSignal(const char* path) {
  wchar_t buffer[1024];
  if (MultiByteToWideChar(CP_UTF8, 0, path, -1, buffer, 1024) > 0) DeleteFileW(buffer);
}

unsigned processNumber() { return static_cast<unsigned>(GetCurrentProcessId()); }

}  // namespace tv::platform
