// Driving dialogs from a second thread as a user would: find them by title, read and set their items.
#pragma once
#include <windows.h>

#include <string>

#include "core/win32/WideText.h"

namespace tvtest {

namespace detail {
struct DialogSearch {
  const wchar_t* title;
  HWND found;
};
inline BOOL CALLBACK findVisibleDialog(HWND window, LPARAM param) {
  auto* f = reinterpret_cast<DialogSearch*>(param);
  wchar_t cls[32] = {}, text[128] = {};
  GetClassNameW(window, cls, 32);
  GetWindowTextW(window, text, 128);
  if (wcscmp(cls, L"#32770") == 0 && wcscmp(text, f->title) == 0 && IsWindowVisible(window)) {
    f->found = window;
    return FALSE;
  }
  return TRUE;
}
}  // namespace detail

// The visible dialog (class #32770) with this title, waited for up to five seconds.
inline HWND waitForDialog(const wchar_t* title) {
  for (int i = 0; i < 500; ++i, Sleep(10)) {
    detail::DialogSearch f{title, nullptr};
    EnumWindows(detail::findVisibleDialog, reinterpret_cast<LPARAM>(&f));
    if (f.found) return f.found;
  }
  return nullptr;
}

inline std::string textOf(HWND dialog, int item) { return tv::windowText(GetDlgItem(dialog, item)); }

// Sets an edit's text the way typing does: the edit notifies its dialog with EN_CHANGE.
inline void type(HWND dialog, int item, const wchar_t* text) {
  SendMessageW(GetDlgItem(dialog, item), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

}  // namespace tvtest
