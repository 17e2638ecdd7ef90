#include "cd/win32/CdImportDialog.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "cd/CdDrives.h"
#include "cd/win32/CdDialogIds.h"
#include "core/win32/MessageBoxPrompts.h"
#include "core/win32/WideText.h"
#include "net/SocketClient.h"
#include "settings/Settings.h"

namespace tv {
namespace {

struct DialogState {
  ICdImportHost& host;
  std::unique_ptr<ICdDrives> drives;
  std::unique_ptr<MessageBoxPrompts> prompts;
  std::unique_ptr<CdImport> import;
};

DialogState* stateOf(HWND dlg) { return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dlg, DWLP_USER)); }

void showTracks(HWND dlg, DialogState& s) {
  HWND list = GetDlgItem(dlg, IDC_CD_TRACKS);
  ListView_DeleteAllItems(list);
  int row = 0;
  for (const auto& [name, length] : s.import->rows()) {
    std::wstring wname = wide(name), wlength = wide(length);
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = wname.data();
    ListView_InsertItem(list, &item);
    ListView_SetItemText(list, row, 1, wlength.data());
    ++row;
  }
}

void selectDrive(HWND dlg, DialogState& s, int index) {
  s.import->setLookup(IsDlgButtonChecked(dlg, IDC_CD_LOOKUP) == BST_CHECKED);
  s.import->selectDrive(index);
  showTracks(dlg, s);
}

// Counts the drives and fills the list; false when there is none (the dialog then closes).
bool fillDrives(HWND dlg, DialogState& s) {
  HWND combo = GetDlgItem(dlg, IDC_CD_DRIVES);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  ListView_DeleteAllItems(GetDlgItem(dlg, IDC_CD_TRACKS));
  if (!s.import->countDrives()) return false;
  for (const std::string& label : s.import->driveLabels())
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(label).c_str()));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  selectDrive(dlg, s, 0);
  return true;
}

void load(HWND dlg, DialogState& s) {
  HWND list = GetDlgItem(dlg, IDC_CD_TRACKS);
  std::vector<int> chosen;
  for (int i = -1; (i = ListView_GetNextItem(list, i, LVNI_SELECTED)) >= 0;) chosen.push_back(i);
  CddbSettings settings = s.import->settings();
  settings.lookup = IsDlgButtonChecked(dlg, IDC_CD_LOOKUP) == BST_CHECKED;
  WriteUserBool("Settings", "UseFreeDB", settings.lookup);
  if (chosen.empty()) return;
  s.import->load(chosen);
  EndDialog(dlg, IDOK);
}

INT_PTR CALLBACK importProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  DialogState* s = stateOf(dlg);
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      s = reinterpret_cast<DialogState*>(lp);
      s->prompts = std::make_unique<MessageBoxPrompts>(dlg);
      CddbSettings settings = readCddbSettings(settingsStore());
      CheckDlgButton(dlg, IDC_CD_LOOKUP, settings.lookup ? BST_CHECKED : BST_UNCHECKED);
      s->import = std::make_unique<CdImport>(*s->drives, systemSockets(), *s->prompts, s->host, settings);
      HWND list = GetDlgItem(dlg, IDC_CD_TRACKS);
      ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
      // The two columns fill the list (less a vertical scroll bar), so no horizontal one shows.
      RECT area = {};
      GetClientRect(list, &area);
      const int lengthWidth = 70;
      LVCOLUMNW col = {};
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.cx = area.right - lengthWidth - GetSystemMetrics(SM_CXVSCROLL) - 4;
      col.pszText = const_cast<wchar_t*>(L"Piste");
      ListView_InsertColumn(list, 0, &col);
      col.cx = lengthWidth;
      col.pszText = const_cast<wchar_t*>(L"Durée");
      ListView_InsertColumn(list, 1, &col);
      // The drives are counted once the dialog shows, so the message box has it as owner.
      PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_CD_REFRESH, BN_CLICKED), 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (!s) return FALSE;
      switch (LOWORD(wp)) {
        case IDC_CD_REFRESH:
          if (!fillDrives(dlg, *s)) EndDialog(dlg, IDCANCEL);
          return TRUE;
        case IDC_CD_DRIVES:
          if (HIWORD(wp) == CBN_SELCHANGE)
            selectDrive(dlg, *s, static_cast<int>(SendDlgItemMessageW(dlg, IDC_CD_DRIVES, CB_GETCURSEL, 0, 0)));
          return TRUE;
        case IDOK:
          load(dlg, *s);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (s && hdr->idFrom == IDC_CD_TRACKS && hdr->code == NM_DBLCLK) load(dlg, *s);
      return FALSE;
    }
  }
  return FALSE;
}

std::wstring itemText(HWND dlg, int id) {
  const int n = GetWindowTextLengthW(GetDlgItem(dlg, id));
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  GetDlgItemTextW(dlg, id, text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

}  // namespace

void runCdImportDialog(HWND parent, HINSTANCE instance, ICdImportHost& host) {
  DialogState state{host, editorCdDrives(), nullptr, nullptr};
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_CD_IMPORT), parent, importProc, reinterpret_cast<LPARAM>(&state));
}

int cdOptionsPageTemplate() { return IDD_OPTIONS_CD; }

INT_PTR CALLBACK cdOptionsPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      CddbSettings s = readCddbSettings(settingsStore());
      SetDlgItemTextW(page, IDC_CD_OPT_SERVER, wide(s.server).c_str());
      SetDlgItemTextW(page, IDC_CD_OPT_EMAIL, wide(s.email).c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (HIWORD(wp) == EN_CHANGE) PropSheet_Changed(GetParent(page), page);
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lp)->code == PSN_APPLY) {
        CddbSettings s = readCddbSettings(settingsStore());
        s.server = narrow(itemText(page, IDC_CD_OPT_SERVER));
        s.email = narrow(itemText(page, IDC_CD_OPT_EMAIL));
        Endpoint endpoint;
        const char* refusal = nullptr;
        if (!splitEndpoint(s.server, kCddbPort, endpoint))
          refusal = "Le serveur CDDB doit être un nom ou une adresse, suivi au besoin de « : » et d'un port de 1 à 65535.";
        else if (!validCddbEmail(s.email))
          refusal = "L'adresse électronique doit avoir la forme nom@domaine, sans espace.";
        if (refusal) {
          MessageBoxW(page, wide(refusal).c_str(), L"Valeur Invalide", MB_OK | MB_ICONWARNING);
          SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
          return TRUE;
        }
        writeCddbSettings(settingsStore(), s);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace tv
