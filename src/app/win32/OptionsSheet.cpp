#include "app/win32/OptionsSheet.h"

#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "app/win32/KeyDialogs.h"
#include "app/win32/MainFrame.h"
#include "app/win32/OptionsSheetIds.h"
#include "cd/win32/CdImportDialog.h"
#include "core/File.h"
#include "core/Path.h"
#include "core/win32/FolderPicker.h"
#include "core/win32/MessageBoxPrompts.h"
#include "core/win32/WideText.h"
#include "document/DocumentCreate.h"
#include "document/win32/DocumentDialogs.h"
#include "settings/RecentFiles.h"
#include "settings/ShellSettings.h"
#include "settings/win32/RecentMenuWin32.h"

namespace tv {

namespace {

struct OptionsState {
  MainFrame* frame = nullptr;
  std::vector<KeyRecord> keys;
  bool optionsChanged = false;
  bool applied = false;
};

OptionsState* stateOf(HWND page) { return reinterpret_cast<OptionsState*>(GetWindowLongPtrW(page, DWLP_USER)); }

void initState(HWND page, LPARAM lp) {
  auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(lp);
  SetWindowLongPtrW(page, DWLP_USER, psp->lParam);
}

void check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

int box(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  return MessageBoxW(owner, wide(text).c_str(), wide(caption).c_str(), type);
}

// Keeps the sheet open on this page.
INT_PTR refuseApply(HWND page) {
  SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
  return TRUE;
}

INT_PTR acceptApply(HWND page) {
  if (OptionsState* s = stateOf(page)) s->applied = true;
  SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

// ---- "Général" ----

INT_PTR CALLBACK generalPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      initState(page, lp);
      const bool prompt = ReadUserBool(kSettingsSection, kPromptSampleAndChannels.key, kPromptSampleAndChannels.fallback);
      check(page, IDC_GENERAL_ASK_FORMAT, prompt);
      check(page, IDC_GENERAL_DEFAULT_FORMAT, !prompt);
      check(page, IDC_GENERAL_EXPLORER_MENU, ReadUserBool(kSettingsSection, kAddToWEContext.key, kAddToWEContext.fallback));
      check(page, IDC_GENERAL_AUTO_ARRANGE, ReadUserBool(kSettingsSection, kAutoArrangeWindows.key, kAutoArrangeWindows.fallback));
      for (const wchar_t* ext : {L".wav", L".mp3", L".aif", L".aiff", L".au", L".snd", L".gsm", L".vox", L".raw"})
        SendDlgItemMessageW(page, IDC_GENERAL_FILE_TYPES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ext));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDC_GENERAL_CLEAR_RECENT && HIWORD(wp) == BN_CLICKED) {
        MessageBoxPrompts prompts(page);
        if (clearRecentFiles(settingsStore(), prompts)) {
          if (OptionsState* s = stateOf(page)) {
            s->optionsChanged = true;
            if (s->frame && s->frame->hwnd) RebuildRecentMenu(GetSubMenu(GetMenu(s->frame->hwnd), 0), settingsStore());
          }
        }
      } else if (LOWORD(wp) == IDC_GENERAL_SET_DEFAULTS && HIWORD(wp) == BN_CLICKED) {
        NewFileDialogModel model(settingsStore(), NewFileDialogModel::Purpose::Defaults);
        runNewFileDialog(page, model);
      } else if (HIWORD(wp) == BN_CLICKED) {
        PropSheet_Changed(GetParent(page), page);
      }
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lp)->code == PSN_APPLY) {
        WriteUserBool(kSettingsSection, kPromptSampleAndChannels.key, checked(page, IDC_GENERAL_ASK_FORMAT));
        WriteUserBool(kSettingsSection, kAddToWEContext.key, checked(page, IDC_GENERAL_EXPLORER_MENU));
        WriteUserBool(kSettingsSection, kAutoArrangeWindows.key, checked(page, IDC_GENERAL_AUTO_ARRANGE));
        return acceptApply(page);
      }
      return FALSE;
  }
  return FALSE;
}

// ---- "Traîtement Audio" ----

void showThreshold(HWND page) {
  const int pos = static_cast<int>(SendDlgItemMessageW(page, IDC_AUDIO_TRIM_THRESHOLD, TBM_GETPOS, 0, 0));
  SetDlgItemTextW(page, IDC_AUDIO_THRESHOLD_TEXT, (std::to_wstring(pos) + L" dB").c_str());
}

void enableFolderEdit(HWND page) {
  const bool own = checked(page, IDC_AUDIO_OWN_FOLDER);
  EnableWindow(GetDlgItem(page, IDC_AUDIO_FOLDER), own);
  EnableWindow(GetDlgItem(page, IDC_AUDIO_BROWSE), own);
}

INT_PTR CALLBACK audioPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      initState(page, lp);
      HWND combo = GetDlgItem(page, IDC_AUDIO_DEVICE);
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"[Son Initial Sortant]"));
      const UINT devices = waveOutGetNumDevs();
      for (UINT i = 0; i < devices; ++i) {
        WAVEOUTCAPSW caps = {};
        waveOutGetDevCapsW(i, &caps, sizeof caps);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caps.szPname));
      }
      int device = ReadInt(kSettingsSection, kSoundOutDevice.key, kSoundOutDevice.fallback);
      if (device < 0 || static_cast<UINT>(device) > devices) device = 0;
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(device), 0);
      HWND slider = GetDlgItem(page, IDC_AUDIO_TRIM_THRESHOLD);
      SendMessageW(slider, TBM_SETRANGEMIN, FALSE, -40);
      SendMessageW(slider, TBM_SETRANGEMAX, TRUE, -12);
      int threshold = ReadUserInt(kSettingsSection, kAutoTrimThreshold.key, kAutoTrimThreshold.fallback);
      threshold = threshold < -127 ? -127 : threshold > 127 ? 127 : threshold;
      SendMessageW(slider, TBM_SETPOS, TRUE, threshold < -40 ? -40 : threshold > -12 ? -12 : threshold);
      showThreshold(page);
      const bool useDefault = ReadUserBool(kSettingsSection, kUseDefaultWorkingDir.key, kUseDefaultWorkingDir.fallback);
      check(page, IDC_AUDIO_DEFAULT_FOLDER, useDefault);
      check(page, IDC_AUDIO_OWN_FOLDER, !useDefault);
      SetDlgItemTextW(page, IDC_AUDIO_FOLDER, wide(settingsStore().readUserPath(kSettingsSection, kWorkingFolder.key)).c_str());
      enableFolderEdit(page);
      check(page, IDC_AUDIO_PLAY_AFTER_EFFECTS, ReadUserBool(kSettingsSection, kAutoPlaybackAfterEffects.key, kAutoPlaybackAfterEffects.fallback));
      check(page, IDC_AUDIO_PLAY_ON_OPEN, ReadUserBool(kSettingsSection, kPlayWhenOpen.key, kPlayWhenOpen.fallback));
      check(page, IDC_AUDIO_PLAY_FROM_BOOKMARK, ReadUserBool(kSettingsSection, kPlayBookMark.key, kPlayBookMark.fallback));
      check(page, IDC_AUDIO_PLAY_REGION, ReadUserBool(kSettingsSection, kPlayRegion.key, kPlayRegion.fallback));
      check(page, IDC_AUDIO_QUIET_REWIND, ReadUserBool(kSettingsSection, kReduceVolWhenRewind.key, kReduceVolWhenRewind.fallback));
      return TRUE;
    }
    case WM_HSCROLL:
      showThreshold(page);
      return TRUE;
    case WM_COMMAND:
      if ((LOWORD(wp) == IDC_AUDIO_DEFAULT_FOLDER || LOWORD(wp) == IDC_AUDIO_OWN_FOLDER) && HIWORD(wp) == BN_CLICKED) enableFolderEdit(page);
      if (LOWORD(wp) == IDC_AUDIO_BROWSE && HIWORD(wp) == BN_CLICKED) {
        // The chooser opens on the folder already typed, as the user left it.
        HWND field = GetDlgItem(page, IDC_AUDIO_FOLDER);
        std::wstring typed(static_cast<size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
        typed.resize(static_cast<size_t>(GetWindowTextW(field, typed.data(), static_cast<int>(typed.size()))));
        const std::string folder = browseFolder(page, "Répertoire de travail", narrow(typed.c_str(), typed.size()));
        if (!folder.empty()) SetDlgItemTextW(page, IDC_AUDIO_FOLDER, wide(folder).c_str());
      }
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lp)->code == PSN_APPLY) {
        const bool own = checked(page, IDC_AUDIO_OWN_FOLDER);
        const int n = GetWindowTextLengthW(GetDlgItem(page, IDC_AUDIO_FOLDER));
        std::wstring folder(static_cast<size_t>(n) + 1, L'\0');
        GetDlgItemTextW(page, IDC_AUDIO_FOLDER, folder.data(), n + 1);
        folder.resize(static_cast<size_t>(n));
        if (own) {
          if (folder.empty()) {
            box(page, "Veuillez entrer un répertoire valide.", "Répertoire Invalide", MB_OK | MB_ICONWARNING);
            return refuseApply(page);
          }
          const DWORD attributes = GetFileAttributesW(folder.c_str());
          if (folder.size() > 259 || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            box(page, "Le chemin d'accès au répertoire que vous avez entré n'existe pas. Veuillez réessayer.",
                "Répertoire Invalide", MB_OK | MB_ICONWARNING);
            return refuseApply(page);
          }
        }
        OptionsState* s = stateOf(page);
        const bool wasDefault = ReadUserBool(kSettingsSection, kUseDefaultWorkingDir.key, true);
        const std::string folderText = narrow(folder);
        if (s && (wasDefault == own || (own && settingsStore().readUserPath(kSettingsSection, kWorkingFolder.key) != folderText)))
          s->optionsChanged = true;  // the new working folder applies at the next start
        WriteUserBool(kSettingsSection, kUseDefaultWorkingDir.key, !own);
        if (own) WriteUserString(kSettingsSection, kWorkingFolder.key, folderText);
        WriteInt(kSettingsSection, kSoundOutDevice.key, static_cast<int32_t>(SendDlgItemMessageW(page, IDC_AUDIO_DEVICE, CB_GETCURSEL, 0, 0)));
        WriteUserInt(kSettingsSection, kAutoTrimThreshold.key, static_cast<int32_t>(SendDlgItemMessageW(page, IDC_AUDIO_TRIM_THRESHOLD, TBM_GETPOS, 0, 0)));
        WriteUserBool(kSettingsSection, kAutoPlaybackAfterEffects.key, checked(page, IDC_AUDIO_PLAY_AFTER_EFFECTS));
        WriteUserBool(kSettingsSection, kPlayWhenOpen.key, checked(page, IDC_AUDIO_PLAY_ON_OPEN));
        WriteUserBool(kSettingsSection, kPlayBookMark.key, checked(page, IDC_AUDIO_PLAY_FROM_BOOKMARK));
        WriteUserBool(kSettingsSection, kPlayRegion.key, checked(page, IDC_AUDIO_PLAY_REGION));
        WriteUserBool(kSettingsSection, kReduceVolWhenRewind.key, checked(page, IDC_AUDIO_QUIET_REWIND));
        return acceptApply(page);
      }
      return FALSE;
  }
  return FALSE;
}

// ---- "Touches" ----

void fillKeys(HWND page) {
  OptionsState* s = stateOf(page);
  HWND list = GetDlgItem(page, IDC_KEYS_LIST);
  ListView_DeleteAllItems(list);
  if (!s) return;
  for (size_t i = 0; i < s->keys.size(); ++i) {
    std::wstring name = wide(keyDisplayName(s->keys[i].keyCode));
    std::wstring commands = wide(formatCommandList(s->keys[i].commands));
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = name.data();
    ListView_InsertItem(list, &item);
    ListView_SetItemText(list, static_cast<int>(i), 1, commands.data());
  }
  EnableWindow(GetDlgItem(page, IDC_KEYS_REMOVE), FALSE);
  EnableWindow(GetDlgItem(page, IDC_KEYS_CHANGE), FALSE);
}

std::string keysPath(const OptionsState& s) {
  auto p = joinPath(s.frame->defaultFolder(), "keys.dat");
  return p ? *p : std::string();
}

// Written beside the old file and put in its place only once complete.
bool writeKeysFile(const std::string& path, const std::vector<KeyRecord>& keys) {
  if (path.empty()) return false;
  const std::string temp = path + ".tmp";
  {
    File f;
    if (!f.open(temp, File::Mode::CreateAlways)) return false;
    const std::string bytes = serializeKeysDat(keys);
    const bool ok = f.write(bytes.data(), bytes.size()) && f.close();
    if (!ok) {
      removeFile(temp);
      return false;
    }
  }
  if (!MoveFileExW(wide(temp).c_str(), wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    removeFile(temp);
    return false;
  }
  return true;
}

INT_PTR CALLBACK keysPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      initState(page, lp);
      HWND list = GetDlgItem(page, IDC_KEYS_LIST);
      ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
      LVCOLUMNW col = {};
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.cx = 110;
      col.pszText = const_cast<wchar_t*>(L"Touches");
      ListView_InsertColumn(list, 0, &col);
      col.cx = 240;
      col.pszText = const_cast<wchar_t*>(L"Macrocommandes");
      ListView_InsertColumn(list, 1, &col);
      if (OptionsState* s = stateOf(page)) {
        File f;
        std::string bytes;
        if (f.open(keysPath(*s), File::Mode::Read)) {
          const int64_t size = f.size();
          bytes.resize(static_cast<size_t>(size > 0 && size < (1 << 24) ? size : 0));
          bytes.resize(f.read(bytes.data(), bytes.size()));
        }
        if (parseKeysDat(bytes, s->keys) != KeysFileStatus::Ok) s->keys.clear();
      }
      fillKeys(page);
      return TRUE;
    }
    case WM_COMMAND: {
      OptionsState* s = stateOf(page);
      if (!s || HIWORD(wp) != BN_CLICKED) return TRUE;
      HWND list = GetDlgItem(page, IDC_KEYS_LIST);
      const int id = LOWORD(wp);
      if (id == IDC_KEYS_ADD) {
        auto key = captureKey(page);
        if (!key) return TRUE;
        // A key that already has a record edits that record rather than adding one the frame would
        // never reach.
        size_t index = s->keys.size();
        for (size_t i = 0; i < s->keys.size(); ++i)
          if (s->keys[i].keyCode == *key) index = i;
        KeyRecord record = index < s->keys.size() ? s->keys[index] : KeyRecord{*key, {}};
        if (editMacro(page, record)) {
          if (index < s->keys.size()) s->keys[index] = record;
          else s->keys.push_back(record);
          fillKeys(page);
          PropSheet_Changed(GetParent(page), page);
        }
      } else if (id == IDC_KEYS_CHANGE) {
        const int sel = ListView_GetNextItem(list, -1, LVNI_SELECTED);
        if (sel < 0 || static_cast<size_t>(sel) >= s->keys.size()) return TRUE;
        KeyRecord record = s->keys[static_cast<size_t>(sel)];
        if (editMacro(page, record)) {
          s->keys[static_cast<size_t>(sel)] = record;
          fillKeys(page);
          PropSheet_Changed(GetParent(page), page);
        }
      } else if (id == IDC_KEYS_REMOVE) {
        if (box(page, "Supprimer les touches sélectionnées?", "Confirmation de Suppression", MB_YESNO | MB_ICONQUESTION) != IDYES)
          return TRUE;
        std::vector<int> selected;
        for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0; i = ListView_GetNextItem(list, i, LVNI_SELECTED))
          selected.push_back(i);
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
          if (static_cast<size_t>(*it) < s->keys.size()) s->keys.erase(s->keys.begin() + *it);
        fillKeys(page);
        PropSheet_Changed(GetParent(page), page);
      }
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->idFrom == IDC_KEYS_LIST && hdr->code == LVN_ITEMCHANGED) {
        const bool any = ListView_GetNextItem(GetDlgItem(page, IDC_KEYS_LIST), -1, LVNI_SELECTED) >= 0;
        EnableWindow(GetDlgItem(page, IDC_KEYS_REMOVE), any);
        EnableWindow(GetDlgItem(page, IDC_KEYS_CHANGE), any);
        return TRUE;
      }
      if (hdr->code == PSN_APPLY) {
        OptionsState* s = stateOf(page);
        if (s && !writeKeysFile(keysPath(*s), s->keys)) {
          box(page, "Trelvox ne parvient pas à ouvrir ce fichier. Le fichier n'existe pas ou est peut être endommagé.",
              "Erreur Fichier", MB_OK | MB_ICONWARNING);
          return refuseApply(page);
        }
        return acceptApply(page);
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

bool runOptionsSheet(HWND parent, MainFrame& frame) {
  OptionsState state;
  state.frame = &frame;
  constexpr int kPages = 4;
  PROPSHEETPAGEW pages[kPages] = {};
  DLGPROC procs[kPages] = {&generalPageProc, &audioPageProc, &keysPageProc, &cdOptionsPageProc};
  const int templates[kPages] = {IDD_OPTIONS_GENERAL, IDD_OPTIONS_AUDIO, IDD_OPTIONS_KEYS, cdOptionsPageTemplate()};
  for (int i = 0; i < kPages; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEW);
    pages[i].hInstance = appInstance();
    pages[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
    pages[i].pfnDlgProc = procs[i];
    pages[i].lParam = reinterpret_cast<LPARAM>(&state);
  }
  PROPSHEETHEADERW header = {};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = parent;
  header.hInstance = appInstance();
  header.pszCaption = L"Options";
  header.nPages = kPages;
  header.ppsp = pages;
  PropertySheetW(&header);
  return state.applied;
}

}  // namespace tv
