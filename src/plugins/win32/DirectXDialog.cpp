#include "plugins/win32/DirectXDialog.h"

#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "plugins/win32/PluginDialogIds.h"

namespace tv {

namespace {

int chosenRow(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageW(dialog, IDC_DMO_LIST, CB_GETCURSEL, 0, 0));
}

}  // namespace

std::optional<size_t> runDirectXDialog(HWND parent, const std::vector<DmoClass>& classes, DmoInstances& instances) {
  std::optional<size_t> chosen;
  FormDialog form;
  form.init = [&](HWND dialog) {
    HWND combo = GetDlgItem(dialog, IDC_DMO_LIST);
    for (const DmoClass& c : classes) addComboRow(combo, c.name);
    if (!classes.empty()) SendMessageW(combo, CB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(dialog, IDOK), !classes.empty());
    EnableWindow(GetDlgItem(dialog, IDC_DMO_PROPERTIES), !classes.empty());
  };
  form.command = [&](HWND dialog, int id, int) {
    if (id != IDC_DMO_PROPERTIES) return false;
    const int row = chosenRow(dialog);
    if (row < 0 || static_cast<size_t>(row) >= classes.size()) return true;
    // A button that shows nothing says why.
    switch (instances.showProperties(dialog, classes[size_t(row)].clsid)) {
      case DmoInstances::Properties::Shown: break;
      case DmoInstances::Properties::NoPages:
        MessageBoxW(dialog, wide("Cet effet DirectX n'a pas de propriétés à régler.").c_str(), L"Trelvox",
                    MB_OK | MB_ICONINFORMATION);
        break;
      case DmoInstances::Properties::Unusable:
        MessageBoxW(dialog, wide("Cet effet DirectX ne peut pas être utilisé : il n'a pas pu être créé ou a échoué.").c_str(),
                    L"Trelvox", MB_OK | MB_ICONWARNING);
        break;
    }
    return true;
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    const int row = chosenRow(dialog);
    if (row >= 0 && static_cast<size_t>(row) < classes.size()) chosen = size_t(row);
    return std::nullopt;
  };
  if (runFormDialog(parent, L"LDirectXDlg", form) != IDOK) return std::nullopt;
  return chosen;
}

}  // namespace tv
