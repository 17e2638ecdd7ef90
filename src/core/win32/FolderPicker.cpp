#include "core/win32/FolderPicker.h"

#include <shlobj.h>

#include "core/win32/WideText.h"

namespace tv {

namespace {

int CALLBACK browseStart(HWND dialog, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED && data) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

std::string browseFolder(HWND owner, const std::string& title, const std::string& start) {
  const std::wstring t = wide(title);
  const std::wstring from = wide(start);
  BROWSEINFOW bi = {};
  bi.hwndOwner = owner;
  bi.lpszTitle = t.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  bi.lpfn = &browseStart;
  bi.lParam = from.empty() ? 0 : reinterpret_cast<LPARAM>(from.c_str());
  std::string chosen;
  if (LPITEMIDLIST item = SHBrowseForFolderW(&bi)) {
    wchar_t path[MAX_PATH] = {};
    if (SHGetPathFromIDListW(item, path)) chosen = narrow(path, wcslen(path));
    CoTaskMemFree(item);
  }
  return chosen;
}

}  // namespace tv
