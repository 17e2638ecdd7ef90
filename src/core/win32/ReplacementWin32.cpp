#include <windows.h>

#include <string>

#include "core/Replacement.h"
#include "core/win32/WideText.h"

namespace tv::platform {

// The hold is a handle that asks for no access and shares reading and writing but not deletion: the
// writer opens the file as usual, and nobody can delete it until the handle is closed, by us or by
// the system when the process ends however it ends.
bool createExclusive(const std::string& path, bool* exists, intptr_t* hold) {
  HANDLE h = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    *exists = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
    return false;
  }
  *hold = reinterpret_cast<intptr_t>(h);
  return true;
}

void releaseHold(intptr_t hold) { CloseHandle(reinterpret_cast<HANDLE>(hold)); }

bool releaseBeforeRename() { return true; }

bool removeIfAbandoned(const std::string& path, unsigned pid) {
  if (HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
    const bool running = WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
    CloseHandle(p);
    if (running) return false;
  }
  return DeleteFileW(wide(path).c_str()) != 0;  // refused while a hold is open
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
