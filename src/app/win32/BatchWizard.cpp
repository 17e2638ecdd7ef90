#include "app/win32/BatchWizard.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
#include <windowsx.h>

#include <string>
#include <vector>

#include "app/win32/BatchWizardIds.h"
#include "app/win32/BusyScope.h"
#include "app/win32/WindowObject.h"
#include "batch/BatchCommands.h"
#include "batch/BatchRunner.h"
#include "batch/BatchWizardModel.h"
#include "core/File.h"
#include "core/Path.h"
#include "core/win32/FolderPicker.h"
#include "core/win32/TaskProgress.h"
#include "core/win32/WideText.h"
#include "document/EditDialogs.h"
#include "document/win32/EditDialogsWin32.h"
#include "effects/win32/EffectDialogs.h"
#include "formats/FormatTable.h"
#include "settings/Settings.h"

namespace tv {

namespace {

struct WizardState {
  std::string userFolder;
  BatchFileList files;
  HWND sheet = nullptr;
  // Dragging in the command list: the row taken, and whether the auto-scroll timer runs.
  int dragRow = -1;
  bool dragging = false;
};

// The command list outlives the wizard, until a New or an Open replaces it.
BatchScriptEditor& script() {
  static BatchScriptEditor editor;
  return editor;
}

HWND g_sheet = nullptr;
constexpr UINT_PTR kDragTimer = 1;

WizardState* stateOf(HWND page) { return reinterpret_cast<WizardState*>(GetWindowLongPtrW(page, DWLP_USER)); }

int box(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  BusyScope busy;
  return MessageBoxW(owner, wide(text).c_str(), wide(caption).c_str(), type);
}

std::vector<size_t> selectedListBoxRows(HWND list) {
  const int n = static_cast<int>(SendMessageW(list, LB_GETSELCOUNT, 0, 0));
  std::vector<int> rows(static_cast<size_t>(n > 0 ? n : 0));
  if (n > 0) SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(rows.data()));
  return {rows.begin(), rows.end()};
}

std::vector<size_t> selectedListViewRows(HWND list) {
  std::vector<size_t> rows;
  for (int i = -1; (i = ListView_GetNextItem(list, i, LVNI_SELECTED)) >= 0;) rows.push_back(static_cast<size_t>(i));
  return rows;
}

// Step 1 ---------------------------------------------------------------------------------------

void showFiles(HWND page, WizardState& s) {
  HWND list = GetDlgItem(page, IDC_BATCH_FILES);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& f : s.files.files()) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(f).c_str()));
  SendMessageW(list, LB_SETHORIZONTALEXTENT, 2000, 0);
  PropSheet_SetWizButtons(GetParent(page), s.files.canGoNext() ? PSWIZB_NEXT : 0);
}

std::string fileFilter() {
  std::vector<FileDialogType> types = openFileTypes();
  std::string video;
  for (const char* v : batchVideoExtensions()) video += (video.empty() ? "*" : ";*") + std::string(v);
  types.insert(types.end() - 1, {"Fichiers vidéo", video});
  return fileDialogFilter(types);
}

void addFiles(HWND page, WizardState& s) {
  std::vector<wchar_t> buffer(65536, L'\0');
  const std::wstring filter = wide(fileFilter());
  const std::wstring title = wide(kPickFilesTitle);
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = GetParent(page);
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_EXPLORER;
  BOOL ok;
  {
    BusyScope busy;
    ok = GetOpenFileNameW(&ofn);
  }
  if (!ok) return;
  // One file: its path; several: the folder, then each name.
  std::vector<std::string> parts;
  for (const wchar_t* p = buffer.data(); *p; p += wcslen(p) + 1) parts.push_back(narrow(p, wcslen(p)));
  std::vector<std::string> paths;
  if (parts.size() == 1) paths = parts;
  for (size_t i = 1; i < parts.size(); ++i)
    if (auto joined = joinPath(parts[0], parts[i])) paths.push_back(*joined);
  s.files.add(paths);
  showFiles(page, s);
}

// The folder chooser, opening on `start` (the last folder used) when there is one.
std::string pickFolder(HWND owner, const std::string& start) {
  BusyScope busy;
  return browseFolder(owner, kPickFolderTitle, start);
}

void addFolder(HWND page, WizardState& s) {
  const std::string folder = pickFolder(GetParent(page), readLastBatchFolder(settingsStore()));
  if (folder.empty()) return;
  writeLastBatchFolder(settingsStore(), folder);
  std::vector<std::string> paths;
  WIN32_FIND_DATAW found;
  const std::wstring pattern = wide(folder) + L"\\*";
  HANDLE h = FindFirstFileW(pattern.c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::string name = narrow(found.cFileName, wcslen(found.cFileName));
      if (!isBatchInputFile(name)) continue;
      if (auto joined = joinPath(folder, name)) paths.push_back(*joined);
    } while (FindNextFileW(h, &found));
    FindClose(h);
  }
  s.files.add(paths);
  showFiles(page, s);
}

INT_PTR CALLBACK filesPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  WizardState* s = stateOf(page);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<PROPSHEETPAGEW*>(lp)->lParam);
      return TRUE;
    case WM_COMMAND:
      if (!s || HIWORD(wp) != BN_CLICKED) return FALSE;
      if (LOWORD(wp) == IDC_BATCH_ADD_FILES) addFiles(page, *s);
      if (LOWORD(wp) == IDC_BATCH_ADD_FOLDER) addFolder(page, *s);
      if (LOWORD(wp) == IDC_BATCH_REMOVE_FILES) {
        s->files.remove(selectedListBoxRows(GetDlgItem(page, IDC_BATCH_FILES)));
        showFiles(page, *s);
      }
      return TRUE;
    case WM_NOTIFY:
      if (s && reinterpret_cast<NMHDR*>(lp)->code == PSN_SETACTIVE) {
        s->sheet = GetParent(page);
        showFiles(page, *s);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Step 2 ---------------------------------------------------------------------------------------

void showCommands(HWND page, int select = -1) {
  SetDlgItemTextW(page, IDC_BATCH_SCRIPT_NAME, wide(script().displayName()).c_str());
  HWND list = GetDlgItem(page, IDC_BATCH_COMMANDS);
  const int top = ListView_GetTopIndex(list);
  ListView_DeleteAllItems(list);
  int row = 0;
  for (size_t i : script().visibleRecords()) {
    const BatchCommand& c = script().commands()[i];
    std::wstring label = wide(batchCommandInfo(c.type)->label);
    std::wstring summary = wide(batchSummary(c, settingsStore()));
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = label.data();
    ListView_InsertItem(list, &item);
    ListView_SetItemText(list, row, 1, summary.data());
    ++row;
  }
  if (select >= 0 && select < row) {
    ListView_SetItemState(list, select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, select, FALSE);
  } else if (top > 0 && top < row) {
    ListView_EnsureVisible(list, std::min(row - 1, top + ListView_GetCountPerPage(list) - 1), FALSE);
  }
}

// The system's file dialog for a ".tvb" script, opening or saving; `buffer` holds the name.
bool askScriptFile(HWND owner, std::vector<wchar_t>& buffer, const char* titleText, bool save) {
  const std::wstring filter = wide(std::string(kScriptFilterLabel) + std::string(1, '\0') + "*.tvb" + std::string(1, '\0'));
  const std::wstring title = wide(titleText);
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = L"tvb";
  ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | (save ? OFN_PATHMUSTEXIST : OFN_FILEMUSTEXIST);
  BusyScope busy;
  return (save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn)) != FALSE;
}

// Save as: the name, the replace question (No asks again), the write. False when nothing was saved.
bool saveScriptAs(HWND owner) {
  for (;;) {
    std::vector<wchar_t> buffer(MAX_PATH * 4, L'\0');
    const std::wstring initial = wide(script().displayName());
    wcsncpy(buffer.data(), initial.c_str(), buffer.size() - 1);
    const bool ok = askScriptFile(owner, buffer, kSaveScriptTitle, true);
    if (!ok) return false;
    const std::string path = narrow(buffer.data(), wcslen(buffer.data()));
    if (fileExists(path)) {
      const int answer = box(owner, kReplaceFileQuestion, "Trelvox", MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) return false;
      if (answer == IDNO) continue;
    }
    if (script().saveAs(path)) return true;
    box(owner, kScriptCannotOpenText, kScriptErrorTitle, MB_OK | MB_ICONERROR);
    return false;
  }
}

// Before New or Open: the question, and the save it may lead to. False: the step is abandoned.
bool settleUnsaved(HWND owner) {
  if (!script().needsSaveQuestion()) return true;
  const int answer = box(owner, kSaveScriptQuestion, "Trelvox", MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  if (!script().path().empty()) {
    if (script().saveAs(script().path())) return true;
    box(owner, kScriptCannotOpenText, kScriptErrorTitle, MB_OK | MB_ICONERROR);
    return false;
  }
  return saveScriptAs(owner);
}

void openScriptFile(HWND page, const std::string& path) {
  const ScriptReadStatus status = script().open(path);
  if (status == ScriptReadStatus::BadVersion) box(GetParent(page), kScriptBadVersionText, kScriptErrorTitle, MB_OK | MB_ICONERROR);
  if (status == ScriptReadStatus::CannotOpen) box(GetParent(page), kScriptCannotOpenText, kScriptErrorTitle, MB_OK | MB_ICONERROR);
}

void openScript(HWND page) {
  if (!settleUnsaved(GetParent(page))) return;
  std::vector<wchar_t> buffer(MAX_PATH * 4, L'\0');
  const bool ok = askScriptFile(GetParent(page), buffer, kOpenScriptTitle, false);
  if (!ok) return;
  openScriptFile(page, narrow(buffer.data(), wcslen(buffer.data())));
  showCommands(page);
}

INT_PTR CALLBACK pickProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      HWND list = GetDlgItem(dlg, IDC_BATCH_PICK_LIST);
      for (const BatchCommandInfo& info : batchCommandTable())
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(info.label).c_str()));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || (LOWORD(wp) == IDC_BATCH_PICK_LIST && HIWORD(wp) == LBN_DBLCLK)) {
        auto* types = reinterpret_cast<std::vector<int32_t>*>(GetWindowLongPtrW(dlg, DWLP_USER));
        for (size_t r : selectedListBoxRows(GetDlgItem(dlg, IDC_BATCH_PICK_LIST))) types->push_back(static_cast<int32_t>(r));
        EndDialog(dlg, IDOK);
      } else if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
      }
      return TRUE;
  }
  return FALSE;
}

void addCommands(HWND page) {
  std::vector<int32_t> types;
  INT_PTR r;
  {
    BusyScope busy;
    r = DialogBoxParamW(appInstance(), L"LBatchPickDlg", GetParent(page), &pickProc, reinterpret_cast<LPARAM>(&types));
  }
  if (r != IDOK || types.empty()) return;
  script().add(types);
  showCommands(page, static_cast<int>(script().visibleRecords().size()) - 1);
}

// Settings: the command's own dialog over the record's values (or the remembered ones); OK stores
// what it accepted as the record's data, nothing is remembered for the editor.
void editSettings(HWND page, WizardState& s) {
  HWND list = GetDlgItem(page, IDC_BATCH_COMMANDS);
  const int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  const std::vector<size_t> shown = script().visibleRecords();
  if (row < 0 || static_cast<size_t>(row) >= shown.size()) return;
  const BatchCommand command = script().commands()[shown[static_cast<size_t>(row)]];
  const BatchCommandInfo& info = *batchCommandInfo(command.type);
  const RememberedValues remembered{settingsStore(), s.userFolder};
  std::optional<ResolvedCommand> resolved = resolveBatchCommand(command, remembered, nullptr);
  // A record the dialog would refuse opens on the remembered values instead.
  if (!resolved) resolved = resolveBatchCommand({command.type, {}}, remembered, nullptr);
  if (!resolved) return;
  const HWND owner = GetParent(page);
  std::vector<uint8_t> data;
  switch (batchSettingsWay(info)) {
    case BatchSettingsWay::None: return;
    case BatchSettingsWay::EffectDialog: {
      EffectArgs args = resolved->args;
      const Sound nothing;  // no document: the preview stays off
      BusyScope busy;
      if (!runEffectDialog(owner, *resolved->effect, args, nothing, nullptr)) return;
      data = batchDataFromArgs(info, args);
      break;
    }
    case BatchSettingsWay::RateList: {
      int32_t rate = resolved->values[0];
      BusyScope busy;
      if (!runConvertRateDialog(owner, rate)) return;
      data = batchData(info, {rate});
      break;
    }
    case BatchSettingsWay::SilenceLength: {
      // The dialog remembers what it accepts: here it remembers into a store of its own.
      MemorySettings own;
      own.writeUserInt("StoredValues", "SilenceTimes", resolved->values[0]);
      SilenceDialogModel model(own);
      BusyScope busy;
      if (!runSilenceDialog(owner, model)) return;
      data = batchData(info, {model.milliseconds()});
      break;
    }
    case BatchSettingsWay::ChannelChoice: {
      const int answer = box(owner, "Convertir en mono ? (Non : en stéréo)", "Convertir le Canal", MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) return;
      data = batchData(info, {answer == IDYES ? 1 : 2});
      break;
    }
  }
  script().setRowData(static_cast<size_t>(row), data);
  showCommands(page, row);
}

void removeCommands(HWND page) {
  script().removeRows(selectedListViewRows(GetDlgItem(page, IDC_BATCH_COMMANDS)));
  showCommands(page);
}

void runCommandAction(HWND page, WizardState& s, int id) {
  switch (id) {
    case IDC_BATCH_SETTINGS: editSettings(page, s); break;
    case IDC_BATCH_ADD: addCommands(page); break;
    case IDC_BATCH_REMOVE: removeCommands(page); break;
    case IDC_BATCH_OPEN: openScript(page); break;
    case IDC_BATCH_NEW:
      if (settleUnsaved(GetParent(page))) script().clear();
      showCommands(page);
      break;
    case IDC_BATCH_SAVE_AS:
      saveScriptAs(GetParent(page));
      showCommands(page);
      break;
  }
}

void showContextMenu(HWND page, WizardState& s, POINT at) {
  HWND list = GetDlgItem(page, IDC_BATCH_COMMANDS);
  if (at.x == -1 && at.y == -1) {  // from the keyboard: at the list's corner
    RECT r;
    GetWindowRect(list, &r);
    at = {r.left + 8, r.top + 8};
  }
  const bool selection = ListView_GetSelectedCount(list) > 0;
  HMENU menu = CreatePopupMenu();
  const UINT withSelection = selection ? MF_STRING : MF_STRING | MF_GRAYED;
  AppendMenuW(menu, withSelection, IDC_BATCH_SETTINGS, L"Réglages...");
  AppendMenuW(menu, MF_STRING, IDC_BATCH_ADD, L"Ajouter...");
  AppendMenuW(menu, withSelection, IDC_BATCH_REMOVE, L"Supprimer");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDC_BATCH_OPEN, L"Ouvrir le Script...");
  AppendMenuW(menu, MF_STRING, IDC_BATCH_NEW, L"Nouveau Script");
  AppendMenuW(menu, MF_STRING, IDC_BATCH_SAVE_AS, L"Enregistrer sous...");
  int chosen;
  {
    BusyScope busy;
    chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, page, nullptr);
  }
  DestroyMenu(menu);
  if (chosen) runCommandAction(page, s, chosen);
}

// Dragging: the row follows the mouse; near the list's top or bottom edge a timer scrolls it.
int rowAt(HWND list, POINT client) {
  LVHITTESTINFO hit = {};
  hit.pt = client;
  return ListView_HitTest(list, &hit);
}

void endDrag(HWND page, WizardState& s, bool drop) {
  if (!s.dragging) return;
  s.dragging = false;
  KillTimer(page, kDragTimer);
  ReleaseCapture();
  if (!drop) return;
  HWND list = GetDlgItem(page, IDC_BATCH_COMMANDS);
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(list, &p);
  int to = rowAt(list, p);
  if (to < 0) {
    RECT r;
    GetClientRect(list, &r);
    if (p.y < 0) to = ListView_GetTopIndex(list);
    else to = ListView_GetItemCount(list);  // below the last row: to the end
  }
  if (script().moveRow(static_cast<size_t>(s.dragRow), static_cast<size_t>(to)))
    showCommands(page, std::min(to, ListView_GetItemCount(list) - 1));
}

void dragScroll(HWND page) {
  HWND list = GetDlgItem(page, IDC_BATCH_COMMANDS);
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(list, &p);
  RECT r;
  GetClientRect(list, &r);
  RECT item = {};
  ListView_GetItemRect(list, 0, &item, LVIR_BOUNDS);
  const int rowHeight = item.bottom > item.top ? item.bottom - item.top : 16;
  // The header row sits inside the client area: the top band starts under it.
  HWND header = ListView_GetHeader(list);
  RECT h = {};
  if (header) GetWindowRect(header, &h);
  const int headerHeight = h.bottom - h.top;
  const int dir = dragScrollDirection(p.y - headerHeight, r.bottom - headerHeight, rowHeight);
  if (dir) ListView_Scroll(list, 0, dir * rowHeight);
}

LRESULT handleListNotify(HWND page, WizardState& s, NMHDR* n) {
  HWND list = n->hwndFrom;
  if (n->code == NM_DBLCLK) {
    editSettings(page, s);
  } else if (n->code == LVN_BEGINDRAG) {
    s.dragRow = reinterpret_cast<NMLISTVIEW*>(n)->iItem;
    s.dragging = s.dragRow >= 0;
    if (s.dragging) {
      SetCapture(page);
      SetTimer(page, kDragTimer, kDragScrollMs, nullptr);
    }
  } else if (n->code == LVN_KEYDOWN && reinterpret_cast<NMLVKEYDOWN*>(n)->wVKey == VK_DELETE) {
    removeCommands(page);
  }
  (void)list;
  return 0;
}

INT_PTR CALLBACK commandsPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  WizardState* s = stateOf(page);
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<PROPSHEETPAGEW*>(lp)->lParam);
      HWND list = GetDlgItem(page, IDC_BATCH_COMMANDS);
      ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
      RECT r;
      GetClientRect(list, &r);
      LVCOLUMNW col = {};
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.cx = (r.right - r.left) * 45 / 100;
      col.pszText = const_cast<wchar_t*>(L"Commande");
      ListView_InsertColumn(list, 0, &col);
      col.cx = (r.right - r.left) - col.cx;
      col.pszText = const_cast<wchar_t*>(L"Réglages");
      ListView_InsertColumn(list, 1, &col);
      showCommands(page);
      return TRUE;
    }
    case WM_COMMAND:
      if (s && HIWORD(wp) == BN_CLICKED) runCommandAction(page, *s, LOWORD(wp));
      return TRUE;
    case WM_CONTEXTMENU:
      if (s && reinterpret_cast<HWND>(wp) == GetDlgItem(page, IDC_BATCH_COMMANDS))
        showContextMenu(page, *s, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return TRUE;
    case WM_TIMER:
      if (s && wp == kDragTimer && s->dragging) dragScroll(page);
      return TRUE;
    case WM_LBUTTONUP:
      if (s) endDrag(page, *s, true);
      return TRUE;
    case WM_CAPTURECHANGED:
      if (s && s->dragging && reinterpret_cast<HWND>(lp) != page) endDrag(page, *s, false);
      return TRUE;
    case WM_NOTIFY: {
      auto* n = reinterpret_cast<NMHDR*>(lp);
      if (!s) return FALSE;
      if (n->idFrom == IDC_BATCH_COMMANDS) {
        handleListNotify(page, *s, n);
        return TRUE;
      }
      if (n->code == PSN_SETACTIVE) {
        PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_NEXT);
        showCommands(page);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// Step 3 ---------------------------------------------------------------------------------------

void enableOutputFields(HWND page) {
  const bool otherFormat = IsDlgButtonChecked(page, IDC_BATCH_OTHER_FORMAT) == BST_CHECKED;
  const bool otherFolder = IsDlgButtonChecked(page, IDC_BATCH_OTHER_FOLDER) == BST_CHECKED;
  EnableWindow(GetDlgItem(page, IDC_BATCH_FORMAT), otherFormat);
  EnableWindow(GetDlgItem(page, IDC_BATCH_FOLDER), otherFolder);
  EnableWindow(GetDlgItem(page, IDC_BATCH_BROWSE), otherFolder);
}

void showOutput(HWND page) {
  const BatchOutputSettings out = readBatchOutputSettings(settingsStore());
  HWND combo = GetDlgItem(page, IDC_BATCH_FORMAT);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const char* ext : batchFormats()) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(ext).c_str()));
  const int formats = static_cast<int>(batchFormats().size());
  SendMessageW(combo, CB_SETCURSEL, out.formatIndex >= 0 && out.formatIndex < formats ? out.formatIndex : 0, 0);
  CheckRadioButton(page, IDC_BATCH_SAME_FORMAT, IDC_BATCH_OTHER_FORMAT, out.sameFormat ? IDC_BATCH_SAME_FORMAT : IDC_BATCH_OTHER_FORMAT);
  CheckRadioButton(page, IDC_BATCH_SAME_FOLDER, IDC_BATCH_OTHER_FOLDER, out.sameFolder ? IDC_BATCH_SAME_FOLDER : IDC_BATCH_OTHER_FOLDER);
  SetDlgItemTextW(page, IDC_BATCH_FOLDER, wide(out.folder).c_str());
  enableOutputFields(page);
}

BatchOutputSettings pageOutput(HWND page) {
  BatchOutputSettings out;
  out.sameFormat = IsDlgButtonChecked(page, IDC_BATCH_OTHER_FORMAT) != BST_CHECKED;
  out.formatIndex = static_cast<int32_t>(SendDlgItemMessageW(page, IDC_BATCH_FORMAT, CB_GETCURSEL, 0, 0));
  if (out.formatIndex < 0) out.formatIndex = 0;
  out.sameFolder = IsDlgButtonChecked(page, IDC_BATCH_OTHER_FOLDER) != BST_CHECKED;
  out.folder = windowText(GetDlgItem(page, IDC_BATCH_FOLDER));
  return out;
}

bool folderExists(const std::string& path) {
  const DWORD a = GetFileAttributesW(wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Finish: the settings stored, the folder checked (and created on Yes), then the run. False keeps
// the wizard on this page.
bool finish(HWND page, WizardState& s) {
  const HWND owner = GetParent(page);
  const BatchOutputSettings out = pageOutput(page);
  writeBatchOutputSettings(settingsStore(), out);
  switch (checkOutputFolder(out.sameFolder, out.folder, folderExists(out.folder))) {
    case FinishCheck::EmptyFolder:
      box(owner, kEmptyFolderText, "Trelvox", MB_OK | MB_ICONWARNING);
      return false;
    case FinishCheck::AskCreateFolder:
      if (box(owner, missingFolderQuestion(out.folder), "Trelvox", MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return false;
      if (!CreateDirectoryW(wide(out.folder).c_str(), nullptr) && !folderExists(out.folder)) {
        box(owner, kCannotCreateFolderText, "Trelvox", MB_OK | MB_ICONERROR);
        return false;
      }
      break;
    case FinishCheck::Run: break;
  }
  BatchRunResult result;
  const BatchCommands commands = script().commands();
  const std::vector<std::string> files = s.files.files();
  RunProgressJob(kBatchProgressTitle, owner, [&](IProgress& progress) {
    result = runBatch(files, commands, out, {settingsStore(), s.userFolder}, progress);
    return result.result;
  });
  std::string message = result.refusal;
  for (const BatchFileResult& f : result.files)
    if (f.status == BatchFileStatus::Failed && message.empty()) message = f.error;
  if (result.result == TaskResult::Failed && !message.empty()) box(owner, message, "Trelvox", MB_OK | MB_ICONERROR);
  return true;
}

INT_PTR CALLBACK outputPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  WizardState* s = stateOf(page);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<PROPSHEETPAGEW*>(lp)->lParam);
      showOutput(page);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wp) != BN_CLICKED) return FALSE;
      if (LOWORD(wp) == IDC_BATCH_BROWSE) {
        const std::string folder = pickFolder(GetParent(page), windowText(GetDlgItem(page, IDC_BATCH_FOLDER)));
        if (!folder.empty()) SetDlgItemTextW(page, IDC_BATCH_FOLDER, wide(folder).c_str());
      }
      enableOutputFields(page);
      return TRUE;
    case WM_NOTIFY: {
      auto* n = reinterpret_cast<NMHDR*>(lp);
      if (!s) return FALSE;
      if (n->code == PSN_SETACTIVE) {
        PropSheet_SetWizButtons(GetParent(page), PSWIZB_BACK | PSWIZB_FINISH);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      if (n->code == PSN_WIZFINISH) {
        SetWindowLongPtrW(page, DWLP_MSGRESULT, finish(page, *s) ? FALSE : TRUE);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

int CALLBACK sheetCallback(HWND sheet, UINT msg, LPARAM) {
  if (msg == PSCB_INITIALIZED) g_sheet = sheet;
  return 0;
}

}  // namespace

void runBatchWizard(HWND parent, const std::string& userFolder, const std::string& scriptPath) {
  if (g_sheet && IsWindow(g_sheet)) {
    SetForegroundWindow(g_sheet);
    return;
  }
  WizardState state;
  state.userFolder = userFolder;
  if (!scriptPath.empty()) {
    const ScriptReadStatus status = script().open(scriptPath);
    if (status == ScriptReadStatus::BadVersion) box(parent, kScriptBadVersionText, kScriptErrorTitle, MB_OK | MB_ICONERROR);
    if (status == ScriptReadStatus::CannotOpen) box(parent, kScriptCannotOpenText, kScriptErrorTitle, MB_OK | MB_ICONERROR);
  }
  constexpr int kPages = 3;
  PROPSHEETPAGEW pages[kPages] = {};
  const DLGPROC procs[kPages] = {&filesPageProc, &commandsPageProc, &outputPageProc};
  const wchar_t* templates[kPages] = {L"LBatchFilesPage", L"LBatchCommandsPage", L"LBatchOutputPage"};
  for (int i = 0; i < kPages; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEW);
    pages[i].hInstance = appInstance();
    pages[i].pszTemplate = templates[i];
    pages[i].pfnDlgProc = procs[i];
    pages[i].lParam = reinterpret_cast<LPARAM>(&state);
  }
  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD | PSH_USECALLBACK;
  header.hwndParent = parent;
  header.hInstance = appInstance();
  header.pszCaption = L"Convertisseur de Lot";
  header.nPages = kPages;
  header.ppsp = pages;
  header.pfnCallback = &sheetCallback;
  {
    BusyScope busy;
    PropertySheetW(&header);
  }
  g_sheet = nullptr;
}

}  // namespace tv
