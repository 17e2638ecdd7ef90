#include "app/win32/ManualWin32.h"

#include <shellapi.h>

#include "app/win32/BusyScope.h"
#include "core/win32/WideText.h"

namespace tv {

namespace {

std::string programPath() {
  wchar_t buf[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? narrow(buf, n) : std::string();
}

}  // namespace

ManualOpen openManual(HWND owner) {
  const std::string path = manualPathBeside(programPath());
  const std::wstring w = wide(path);
  ManualOpen result = ManualOpen::Opened;
  const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(w.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result = ManualOpen::Missing;
  } else {
    // ShellExecute answers above 32 when the browser was started.
    const auto code = reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (code <= 32) result = ManualOpen::Failed;
  }
  if (result != ManualOpen::Opened) {
    BusyScope loop;  // the message box runs a loop of its own
    MessageBoxW(owner, wide(manualMessage(result, path)).c_str(), L"Trelvox",
                MB_OK | (result == ManualOpen::Missing ? MB_ICONERROR : MB_ICONWARNING));
  }
  return result;
}

}  // namespace tv
