#include "app/win32/SaveAsDialog.h"

#include <commdlg.h>

#include <cwchar>
#include <vector>

#include "app/win32/BusyScope.h"
#include "core/File.h"
#include "core/Path.h"
#include "core/win32/WideText.h"
#include "formats/FormatTable.h"
#include "formats/SaveTypeName.h"
#include "settings/Settings.h"
#include "settings/ShellSettings.h"

namespace tv {

namespace {

// The name boxes of the Explorer-style dialog: a combo box on newer systems, an edit box on others.
constexpr int kNameCombo = 0x47C, kNameEdit = 0x480;

// A type change puts the type's extension on the name typed so far.
UINT_PTR CALLBACK hookProc(HWND hook, UINT msg, WPARAM, LPARAM lParam) {
  if (msg != WM_NOTIFY) return 0;
  const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
  if (notify->hdr.code != CDN_TYPECHANGE) return 0;
  HWND dialog = GetParent(hook);
  wchar_t typedName[MAX_PATH] = {};
  if (SendMessageW(dialog, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(typedName)) < 0) return 0;
  const std::string typed = narrow(typedName, wcslen(typedName));
  const std::string wanted = nameForSaveType(typed, static_cast<int>(notify->lpOFN->nFilterIndex));
  if (wanted == typed) return 0;
  const std::wstring text = wide(wanted);
  for (int id : {kNameCombo, kNameEdit})
    if (GetDlgItem(dialog, id)) SendMessageW(dialog, CDM_SETCONTROLTEXT, id, reinterpret_cast<LPARAM>(text.c_str()));
  return 0;
}

}  // namespace

std::optional<std::string> askSaveAsPath(HWND owner, const std::string& initialName, const wchar_t* title,
                                         bool askOverwrite) {
  std::string name = initialName;
  for (;;) {
    std::vector<wchar_t> file(MAX_PATH, L'\0');
    const std::wstring initial = wide(name);
    wcsncpy(file.data(), initial.c_str(), MAX_PATH - 1);
    const std::wstring dir = wide(ReadUserString(kSettingsSection, "SaveAsDir", ""));
    const std::wstring filter = wide(fileDialogFilter(saveFileTypes()));
    OPENFILENAMEW ofn = {sizeof(ofn)};
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(saveFileTypeIndex(extensionOf(name)));
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
    ofn.lpstrDefExt = L"wav";
    ofn.lpstrTitle = title;
    ofn.lpfnHook = hookProc;
    ofn.Flags = (askOverwrite ? OFN_OVERWRITEPROMPT : 0) | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLEHOOK |
                OFN_ENABLESIZING;
    BOOL ok;
    {
      BusyScope loop;
      ok = GetSaveFileNameW(&ofn);
    }
    if (!ok) return std::nullopt;
    const std::string chosen = narrow(file.data(), wcslen(file.data()));
    // A type the user chose wins over the typed extension; the type the dialog opened with does not.
    const int index = static_cast<int>(ofn.nFilterIndex);
    const std::string path = nameForSaveType(chosen, index, index != saveFileTypeIndex(extensionOf(name)));
    WriteUserString(kSettingsSection, "SaveAsDir", path.substr(0, path.size() - fileNameOf(path).size()));
    if (!askOverwrite || path == chosen || !fileExists(path)) return path;
    // The dialog asked about the name as typed; the name saved under is another one.
    const std::wstring question = wide("Ce nom de fichier existe déjà. Voulez-vous le remplacer?\n\n" + path);
    BusyScope box;
    const int answer = MessageBoxW(owner, question.c_str(), L"Trelvox", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) return path;
    if (answer == IDCANCEL) return std::nullopt;
    name = fileNameOf(path);  // No: choose again, from the name it would have had
  }
}

}  // namespace tv
