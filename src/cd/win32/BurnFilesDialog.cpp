#include "cd/win32/BurnFilesDialog.h"

#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "cd/win32/CdDialogIds.h"
#include "core/win32/FolderPicker.h"
#include "core/win32/WideText.h"

namespace tv {
namespace {

std::string itemText(HWND dlg, int id) {
  HWND h = GetDlgItem(dlg, id);
  std::wstring w(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  w.resize(static_cast<size_t>(GetWindowTextW(h, w.data(), static_cast<int>(w.size()))));
  return narrow(w);
}

struct DialogState {
  DataBurnRequest& request;
};

DialogState* stateOf(HWND dlg) { return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dlg, DWLP_USER)); }

void showList(HWND dlg, const std::vector<std::string>& paths) {
  HWND list = GetDlgItem(dlg, IDC_FILES_LIST);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& p : paths) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(p).c_str()));
}

void add(HWND dlg, const std::string& path) {
  if (addBurnPath(stateOf(dlg)->request.paths, path)) showList(dlg, stateOf(dlg)->request.paths);
}

void enableIsoPath(HWND dlg) {
  EnableWindow(GetDlgItem(dlg, IDC_FILES_ISO_PATH), IsDlgButtonChecked(dlg, IDC_FILES_TO_ISO) == BST_CHECKED);
}

void browseFiles(HWND dlg) {
  std::vector<wchar_t> buffer(32768, L'\0');
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dlg;
  ofn.lpstrFilter = L"Tous les fichiers (*.*)\0*.*\0";
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&ofn)) return;
  // One file: its full path; several: the folder, then each name, each ended by a zero.
  const std::wstring first(buffer.data());
  const wchar_t* next = buffer.data() + first.size() + 1;
  if (*next == L'\0') return add(dlg, narrow(first));
  for (; *next; next += wcslen(next) + 1) add(dlg, narrow(first + L"\\" + next));
}

void addChosenFolder(HWND dlg) {
  const std::string folder = tv::browseFolder(dlg, "Choisissez un dossier à graver");
  if (!folder.empty()) add(dlg, folder);
}

void removeSelected(HWND dlg) {
  HWND list = GetDlgItem(dlg, IDC_FILES_LIST);
  std::vector<std::string>& paths = stateOf(dlg)->request.paths;
  for (int i = static_cast<int>(paths.size()) - 1; i >= 0; --i)
    if (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) paths.erase(paths.begin() + i);
  showList(dlg, paths);
}

bool accept(HWND dlg) {
  DataBurnRequest& r = stateOf(dlg)->request;
  // A path typed but not yet added counts as added.
  add(dlg, itemText(dlg, IDC_FILES_PATH));
  SetDlgItemTextW(dlg, IDC_FILES_PATH, L"");
  r.label = itemText(dlg, IDC_FILES_LABEL);
  r.toIsoFile = IsDlgButtonChecked(dlg, IDC_FILES_TO_ISO) == BST_CHECKED;
  r.isoPath = itemText(dlg, IDC_FILES_ISO_PATH);
  const std::string problem = dataBurnRequestProblem(r);
  if (problem.empty()) return true;
  MessageBoxW(dlg, wide(problem).c_str(), L"Trelvox", MB_OK | MB_ICONWARNING);
  return false;
}

INT_PTR CALLBACK filesDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      DataBurnRequest& r = reinterpret_cast<DialogState*>(lp)->request;
      showList(dlg, r.paths);
      SetDlgItemTextW(dlg, IDC_FILES_LABEL, wide(r.label).c_str());
      SetDlgItemTextW(dlg, IDC_FILES_ISO_PATH, wide(r.isoPath).c_str());
      CheckRadioButton(dlg, IDC_FILES_TO_DISC, IDC_FILES_TO_ISO, r.toIsoFile ? IDC_FILES_TO_ISO : IDC_FILES_TO_DISC);
      enableIsoPath(dlg);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDC_FILES_ADD:
          add(dlg, itemText(dlg, IDC_FILES_PATH));
          SetDlgItemTextW(dlg, IDC_FILES_PATH, L"");
          return TRUE;
        case IDC_FILES_BROWSE:
          browseFiles(dlg);
          return TRUE;
        case IDC_FILES_FOLDER:
          addChosenFolder(dlg);
          return TRUE;
        case IDC_FILES_REMOVE:
          removeSelected(dlg);
          return TRUE;
        case IDC_FILES_TO_DISC:
        case IDC_FILES_TO_ISO:
          enableIsoPath(dlg);
          return TRUE;
        case IDOK:
          if (accept(dlg)) EndDialog(dlg, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

bool runBurnFilesDialog(HWND parent, HINSTANCE instance, DataBurnRequest& request) {
  DialogState state{request};
  return DialogBoxParamW(instance, L"LBurnFilesDlg", parent, filesDialogProc, reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace tv
