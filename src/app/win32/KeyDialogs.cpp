#include "app/win32/KeyDialogs.h"

#include "app/win32/KeyDialogIds.h"
#include "app/win32/WindowObject.h"
#include "core/win32/DialogValues.h"
#include "core/win32/WideText.h"

namespace tv {

namespace {

enum : uint32_t { kCaptureDone = WM_APP + 7 };

// The capture control wants every key, so that the dialog manager does not take them first.
LRESULT CALLBACK keyCaptureProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const uint32_t vk = static_cast<uint32_t>(wp);
      if (vk == VK_ESCAPE) {
        PostMessageW(GetParent(h), WM_COMMAND, IDCANCEL, 0);  // the dialog's own handling
        return 0;
      }
      if (isCaptureIgnoredKey(vk)) return 0;  // modifiers wait for their key; Enter is swallowed
      const uint32_t code = makeKeyCode(vk, GetKeyState(VK_MENU) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0);
      SendMessageW(GetParent(h), kCaptureDone, code, 0);
      return 0;
    }
    case WM_SYSCHAR:
    case WM_CHAR:
      return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

void registerCaptureClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &keyCaptureProc;
  wc.hInstance = appInstance();
  wc.lpszClassName = L"LKeyCapture";
  RegisterClassW(&wc);
}

class KeyCaptureDialog : public WindowObject {
 public:
  std::optional<uint32_t> key;
  void OnCreate() override { SetFocus(GetDlgItem(hwnd, IDC_KEY_CAPTURE)); }
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kCaptureDone) {
      key = static_cast<uint32_t>(wParam);
      End(1);
      return true;
    }
    return WindowObject::HandleMessage(message, wParam, lParam);
  }
};

class MacroDialog : public WindowObject {
 public:
  explicit MacroDialog(KeyRecord& r) : record_(r), work_(r) {}

  void OnCreate() override {
    HWND combo = GetDlgItem(hwnd, IDC_MACRO_COMMANDS);
    for (const MacroCommand& m : macroCommands()) addComboRow(combo, m.name);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    refresh();
  }
  void OnCommand(int id, int code) override {
    if (id == IDC_MACRO_CHANGE_KEY && code == BN_CLICKED) {
      if (auto k = captureKey(hwnd)) work_.keyCode = *k;
    } else if (id == IDC_MACRO_ADD && code == BN_CLICKED) {
      const LRESULT sel = SendDlgItemMessageW(hwnd, IDC_MACRO_COMMANDS, CB_GETCURSEL, 0, 0);
      if (sel >= 0 && static_cast<size_t>(sel) < macroCommands().size() && work_.commands.size() < kMaxMacroCommands)
        work_.commands.push_back(macroCommands()[static_cast<size_t>(sel)].id);
    } else if (id == IDC_MACRO_REMOVE && code == BN_CLICKED) {
      const LRESULT sel = SendDlgItemMessageW(hwnd, IDC_MACRO_LIST, LB_GETCURSEL, 0, 0);
      if (sel >= 0 && static_cast<size_t>(sel) < work_.commands.size())
        work_.commands.erase(work_.commands.begin() + sel);
    } else {
      return;
    }
    refresh();
  }
  bool OnOk() override {
    record_ = work_;
    return true;
  }

 private:
  void refresh() {
    SetDlgItemTextW(hwnd, IDC_MACRO_KEY, wide(keyDisplayName(work_.keyCode)).c_str());
    HWND list = GetDlgItem(hwnd, IDC_MACRO_LIST);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (int32_t id : work_.commands) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(macroCommandName(id)).c_str()));
    // A record holds at most 255 commands (its count is one byte).
    EnableWindow(GetDlgItem(hwnd, IDC_MACRO_ADD), work_.commands.size() < kMaxMacroCommands);
  }
  KeyRecord& record_;
  KeyRecord work_;
};

}  // namespace

std::string keyDisplayName(uint32_t keyCode) {
  return formatKeyName(keyCode, [](uint32_t vk) {
    const UINT scan = MapVirtualKeyW(vk, 0);
    wchar_t name[260] = {};
    const int n = GetKeyNameTextW(static_cast<LONG>((scan << 16) | vk), name, 259);
    return narrow(name, static_cast<size_t>(n > 0 ? n : 0));
  });
}

std::optional<uint32_t> captureKey(HWND parent) {
  registerCaptureClass();
  KeyCaptureDialog dialog;
  if (!dialog.ShowModal(parent, L"LKeyChangeDlg")) return std::nullopt;
  return dialog.key;
}

bool editMacro(HWND parent, KeyRecord& record) {
  MacroDialog dialog(record);
  return dialog.ShowModal(parent, MAKEINTRESOURCEW(IDD_MACRO));
}

}  // namespace tv
