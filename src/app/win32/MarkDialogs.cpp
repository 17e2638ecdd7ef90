#include "app/win32/MarkDialogs.h"

#include <shlobj.h>

#include "app/win32/MarkDialogIds.h"
#include "core/win32/FolderPicker.h"
#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "document/Regions.h"
#include "formats/FormatTable.h"
#include "settings/Settings.h"
#include "settings/ShellSettings.h"

namespace tv {

std::optional<std::string> askMarkName(HWND parent, const std::string& prompt, const std::string& initial) {
  std::string name;
  FormDialog form;
  form.init = [&](HWND dialog) {
    SetDlgItemTextW(dialog, IDC_NAME_PROMPT, wide(prompt).c_str());
    SetDlgItemTextW(dialog, IDC_NAME_EDIT, wide(initial).c_str());
    SendDlgItemMessageW(dialog, IDC_NAME_EDIT, EM_SETSEL, 0, -1);
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    name = windowText(GetDlgItem(dialog, IDC_NAME_EDIT));
    return std::nullopt;
  };
  if (runFormDialog(parent, L"LMarkNameDlg", form) != IDOK) return std::nullopt;
  return name;
}

std::optional<size_t> pickBookmark(HWND parent, const std::vector<std::string>& names) {
  LRESULT chosen = LB_ERR;
  FormDialog form;
  form.init = [&](HWND dialog) {
    for (const std::string& n : names)
      SendDlgItemMessageW(dialog, IDC_PICK_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(n).c_str()));
    SendDlgItemMessageW(dialog, IDC_PICK_LIST, LB_SETCURSEL, 0, 0);
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    chosen = SendDlgItemMessageW(dialog, IDC_PICK_LIST, LB_GETCURSEL, 0, 0);
    return std::nullopt;
  };
  form.command = [&](HWND dialog, int id, int code) {
    if (id != IDC_PICK_LIST || code != LBN_DBLCLK) return false;
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return true;
  };
  if (runFormDialog(parent, L"LBookmarkPickDlg", form) != IDOK || chosen < 0 ||
      static_cast<size_t>(chosen) >= names.size())
    return std::nullopt;
  return static_cast<size_t>(chosen);
}

std::vector<std::string> exportExtensions() {
  std::vector<std::string> out;
  for (const FileDialogType& t : saveFileTypes()) {
    // "*.wav;*.wave" → ".wav"; the closing "every file" type has no extension of its own.
    std::string first = t.patterns.substr(0, t.patterns.find(';'));
    if (first.size() < 3 || first.compare(0, 2, "*.") != 0 || first == "*.*") continue;
    out.push_back(first.substr(1));
  }
  return out;
}

std::optional<ExportChoice> runExportDialog(HWND parent) {
  const std::vector<std::string> extensions = exportExtensions();
  if (extensions.empty()) return std::nullopt;
  ExportChoice choice;
  FormDialog form;
  form.init = [&](HWND dialog) {
    SetDlgItemTextW(dialog, IDC_EXPORT_FOLDER, wide(ReadUserString(kSettingsSection, "ExportRegionFolder", "")).c_str());
    HWND combo = GetDlgItem(dialog, IDC_EXPORT_FORMAT);
    for (const std::string& e : extensions) addComboRow(combo, e);
    // The stored index is input: one that names no format is the first (".wav").
    int32_t index = ReadUserInt(kSettingsSection, "ExportRegionFormat", 0);
    if (index < 0 || static_cast<size_t>(index) >= extensions.size()) index = 0;
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  };
  form.command = [&](HWND dialog, int id, int code) {
    if (id != IDC_EXPORT_BROWSE || code != BN_CLICKED) return false;
    const std::string folder = browseFolder(dialog, "Localisation du Répertoire de Destination");
    if (!folder.empty()) SetDlgItemTextW(dialog, IDC_EXPORT_FOLDER, wide(folder).c_str());
    return true;
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    choice.folder = windowText(GetDlgItem(dialog, IDC_EXPORT_FOLDER));
    if (choice.folder.empty()) return FieldRefusal{IDC_EXPORT_FOLDER, kExportFolderInvalidText, "Erreur"};
    LRESULT index = SendDlgItemMessageW(dialog, IDC_EXPORT_FORMAT, CB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<size_t>(index) >= extensions.size()) index = 0;
    choice.extension = extensions[static_cast<size_t>(index)];
    WriteUserString(kSettingsSection, "ExportRegionFolder", choice.folder);
    WriteUserInt(kSettingsSection, "ExportRegionFormat", static_cast<int32_t>(index));
    return std::nullopt;
  };
  if (runFormDialog(parent, L"LExportRegionsDlg", form) != IDOK) return std::nullopt;
  return choice;
}

namespace {

// "AutoGap" and "AutoGapTime" (the length clamped to what a gap may be).
void runGapDialog(HWND parent) {
  FormDialog form;
  form.init = [&](HWND dialog) {
    CheckDlgButton(dialog, IDC_GAP_ON, ReadUserBool(kSettingsSection, "AutoGap", true) ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextW(dialog, IDC_GAP_TIME,
                    std::to_wstring(clampGapMs(ReadUserInt(kSettingsSection, "AutoGapTime", 300))).c_str());
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    const int32_t ms = signedIntField(dialog, IDC_GAP_TIME);
    if (ms < 0 || ms > kMaxGapMs)
      return FieldRefusal{IDC_GAP_TIME, "La durée du silence doit être comprise entre 0 et 3600000 ms."};
    WriteUserBool(kSettingsSection, "AutoGap", IsDlgButtonChecked(dialog, IDC_GAP_ON) == BST_CHECKED);
    WriteUserInt(kSettingsSection, "AutoGapTime", ms);
    return std::nullopt;
  };
  runFormDialog(parent, L"LGapDlg", form);
}

std::vector<size_t> selectedRows(HWND list) {
  std::vector<size_t> rows;
  const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) rows.push_back(static_cast<size_t>(i));
  return rows;
}

}  // namespace

std::optional<std::vector<size_t>> runAssembleDialog(HWND parent, const std::vector<std::string>& regionNames,
                                                     const std::function<void(size_t)>& play) {
  std::vector<size_t> assembly;
  auto refresh = [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_ASM_LIST);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (size_t i : assembly)
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(regionNames[i]).c_str()));
    EnableWindow(GetDlgItem(dialog, IDOK), !assembly.empty());
  };
  FormDialog form;
  form.init = [&](HWND dialog) {
    for (const std::string& n : regionNames)
      SendDlgItemMessageW(dialog, IDC_ASM_REGIONS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(n).c_str()));
    refresh(dialog);
  };
  form.command = [&](HWND dialog, int id, int code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
      case IDC_ASM_ADD:
        for (size_t r : selectedRows(GetDlgItem(dialog, IDC_ASM_REGIONS))) assembly.push_back(r);
        refresh(dialog);
        return true;
      case IDC_ASM_REMOVE: {
        const std::vector<size_t> rows = selectedRows(GetDlgItem(dialog, IDC_ASM_LIST));
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) assembly.erase(assembly.begin() + static_cast<std::ptrdiff_t>(*it));
        refresh(dialog);
        return true;
      }
      case IDC_ASM_PLAY: {
        const std::vector<size_t> rows = selectedRows(GetDlgItem(dialog, IDC_ASM_REGIONS));
        if (!rows.empty() && play) play(rows[0]);
        return true;
      }
      case IDC_ASM_GAP:
        runGapDialog(dialog);
        return true;
    }
    return false;
  };
  if (runFormDialog(parent, L"LAssembleDlg", form) != IDOK || assembly.empty()) return std::nullopt;
  return assembly;
}

}  // namespace tv
