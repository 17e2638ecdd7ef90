#include "effects/win32/VstDialogs.h"

#include <commctrl.h>
#include <shlobj.h>

#include "core/win32/FolderPicker.h"
#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "effects/win32/VstDialogIds.h"

namespace tv {

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kFolderValue = "VSTFolder";
constexpr UINT_PTR kIdleTimer = 1;

void fillList(HWND dialog, IVstLibrary& library, std::vector<VstListing>& found) {
  found = listVstPlugins(library, windowText(GetDlgItem(dialog, TV_VST_FOLDER)));
  HWND combo = GetDlgItem(dialog, TV_VST_LIST);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const VstListing& l : found) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(l.name).c_str()));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  EnableWindow(GetDlgItem(dialog, IDOK), !found.empty());
}

}  // namespace

std::string runVstChooser(HWND parent, ISettings& settings, IVstLibrary& library) {
  std::vector<VstListing> found;
  std::string chosen;
  FormDialog form;
  form.init = [&](HWND dialog) {
    SetDlgItemTextW(dialog, TV_VST_FOLDER, wide(settings.readUserPath(kSection, kFolderValue)).c_str());
    fillList(dialog, library, found);
  };
  form.command = [&](HWND dialog, int id, int code) {
    if (id == TV_VST_FOLDER && code == EN_KILLFOCUS) {
      fillList(dialog, library, found);
      return true;
    }
    if (id != TV_VST_BROWSE || code != BN_CLICKED) return false;
    const std::string folder = browseFolder(dialog, "Localisation du répertoire:");
    if (!folder.empty()) {
      SetDlgItemTextW(dialog, TV_VST_FOLDER, wide(folder).c_str());
      fillList(dialog, library, found);
    }
    return true;
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    const std::string folder = windowText(GetDlgItem(dialog, TV_VST_FOLDER));
    settings.setValue(SettingsRoot::User, settingsKeyPath(kSection), kFolderValue, folder);
    const LRESULT index = SendDlgItemMessageW(dialog, TV_VST_LIST, CB_GETCURSEL, 0, 0);
    if (index >= 0 && static_cast<size_t>(index) < found.size()) chosen = found[static_cast<size_t>(index)].path;
    return std::nullopt;
  };
  if (runFormDialog(parent, L"LVSTSelectDlg", form) != IDOK) return {};
  return chosen;
}

namespace {

bool askValue(HWND parent, std::string& text) {
  FormDialog form;
  form.init = [&](HWND dialog) { SetDlgItemTextW(dialog, TV_VST_VALUE, wide(text).c_str()); };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    text = windowText(GetDlgItem(dialog, TV_VST_VALUE));
    return std::nullopt;
  };
  return runFormDialog(parent, L"LVSTValueDlg", form) == IDOK;
}

std::string rowValue(HWND list, int row) {
  wchar_t text[128] = {};
  LVITEMW item = {};
  item.iSubItem = 1;
  item.pszText = text;
  item.cchTextMax = 128;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return narrow(std::wstring(text));
}

void setRowValue(HWND list, int row, const std::string& value) {
  std::wstring text = wide(value);
  LVITEMW item = {};
  item.iSubItem = 1;
  item.pszText = text.data();
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void addColumn(HWND list, int index, const wchar_t* title, int width) {
  LVCOLUMNW c = {};
  c.mask = LVCF_TEXT | LVCF_WIDTH;
  c.pszText = const_cast<wchar_t*>(title);
  c.cx = width;
  SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c));
}

// The rectangle the plug-in's editor asks for (16-bit top, left, bottom, right).
struct EditorRect {
  int16_t top, left, bottom, right;
};

}  // namespace

bool runVstEditor(HWND parent, VstPlugin& plugin, std::vector<VstParameterValue>& values) {
  const bool ownEditor = plugin.hasEditor();
  bool editorOpen = false;
  // The plug-in destroys its own window on close: asked while the dialog (its parent) still exists,
  // never after the dialog took the plug-in's window down with it.
  auto closeEditor = [&](HWND dialog) {
    KillTimer(dialog, kIdleTimer);
    if (editorOpen && plugin.usable()) plugin.dispatch(kVstEditorClose, 0, 0, nullptr, 0.0f);
    editorOpen = false;
  };
  FormDialog form;
  form.init = [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, TV_VST_PARAMS);
    if (ownEditor) {
      // The plug-in draws into the dialog window itself; the dialog's own controls make room.
      for (int id : {TV_VST_PARAMS, IDOK, IDCANCEL}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
      EditorRect* rect = nullptr;
      plugin.dispatch(kVstEditorRect, 0, 0, &rect, 0.0f);
      plugin.dispatch(kVstEditorOpen, 0, 0, dialog, 0.0f);
      editorOpen = true;
      if (rect && rect->right > rect->left && rect->bottom > rect->top) {
        RECT r = {0, 0, rect->right - rect->left, rect->bottom - rect->top};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)));
        // Resized about the same centre, so the dialog stays where it was placed.
        RECT was = {};
        GetWindowRect(dialog, &was);
        const int w = r.right - r.left, h = r.bottom - r.top;
        SetWindowPos(dialog, nullptr, (was.left + was.right - w) / 2, (was.top + was.bottom - h) / 2, w, h, SWP_NOZORDER);
      }
      SetTimer(dialog, kIdleTimer, 50, nullptr);
      return;
    }
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    addColumn(list, 0, L"Paramètre", 220);
    addColumn(list, 1, L"Valeur", 140);
    for (int32_t i = 0; i < plugin.parameterCount(); ++i) {
      std::wstring name = wide(plugin.parameterName(i));
      LVITEMW item = {};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = name.data();
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      setRowValue(list, i, vstValueText(plugin.parameter(i)));
    }
    if (plugin.parameterCount() > 0) ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  };
  form.message = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_TIMER && wParam == kIdleTimer) {
      if (plugin.usable()) plugin.dispatch(kVstEditorIdle, 0, 0, nullptr, 0.0f);
      else EndDialog(dialog, IDCANCEL);  // the plug-in faulted: nothing of it is called again
      return TRUE;
    }
    if (message == WM_NOTIFY && !ownEditor) {
      const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr->idFrom == TV_VST_PARAMS && hdr->code == NM_DBLCLK) {
        const int row = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
        if (row < 0) return TRUE;
        std::string text = rowValue(hdr->hwndFrom, row);
        if (askValue(dialog, text)) {
          if (const std::optional<float> v = parseVstValueText(text)) setRowValue(hdr->hwndFrom, row, vstValueText(*v));
        }
        return TRUE;
      }
    }
    if (message == WM_CLOSE && ownEditor) {
      // The plug-in's editor has no buttons of the dialog's: closing the window accepts.
      closeEditor(dialog);
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    // Escape (Cancel) and OK end the dialog without WM_CLOSE; its children still exist here.
    if (message == WM_DESTROY) closeEditor(dialog);
    return FALSE;
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    values.clear();
    HWND list = GetDlgItem(dialog, TV_VST_PARAMS);
    if (!ownEditor)
      for (int32_t i = 0; i < plugin.parameterCount(); ++i)
        if (const std::optional<float> v = parseVstValueText(rowValue(list, i))) values.push_back({i, *v});
    return std::nullopt;
  };
  const INT_PTR end = runFormDialog(parent, L"LVSTEditor", form);
  return end == IDOK && plugin.usable();
}

}  // namespace tv
