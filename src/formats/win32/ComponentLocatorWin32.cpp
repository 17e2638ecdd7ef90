#include "formats/win32/ComponentLocatorWin32.h"

#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "core/win32/WideText.h"
#include "formats/Components.h"

namespace tv {

namespace {

class DialogLocator final : public IComponentLocator {
 public:
  std::optional<std::string> locate(const std::string& name, const std::string& message) override {
    // Owned by whatever is active: the progress dialog of the load or save that needs it.
    HWND owner = GetActiveWindow();
    if (MessageBoxW(owner, wide(message).c_str(), L"Composant introuvable", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return std::nullopt;
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring title = wide("Où se trouve « " + name + " » ?");
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"Programmes et bibliothèques (*.exe;*.dll)\0*.exe;*.dll\0Tous les fichiers (*.*)\0*.*\0";
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    return narrow(file.data(), wcslen(file.data()));
  }
};

}  // namespace

void installComponentLocatorDialog() {
  static DialogLocator locator;  // lives until the program ends
  setComponentLocator(&locator);
}

}  // namespace tv
