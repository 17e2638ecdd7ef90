#include "app/win32/WindowObject.h"

#include "core/win32/ProgressTask.h"

namespace tv {

namespace {
HINSTANCE g_instance = nullptr;
}

HINSTANCE appInstance() { return g_instance ? g_instance : GetModuleHandleW(nullptr); }
void setAppInstance(HINSTANCE instance) { g_instance = instance; }

void WindowObject::End(INT_PTR endResult) {
  if (!hwnd) return;
  HWND parent = GetWindow(hwnd, GW_OWNER);
  if (modal_) {
    EndDialog(hwnd, endResult);
    return;
  }
  if (parent) EnableWindow(parent, TRUE);
  DestroyWindow(hwnd);
}

bool WindowObject::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      OnDestroy();
      return false;
    case WM_HELP:
      OnHelp();
      result = TRUE;
      return true;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == IDOK && code == 0) {
        if (OnOk()) End(1);
      } else if (id == IDCANCEL && code == 0) {
        if (OnCancel()) End(2);
      } else if (id == 9 && code == 0) {
        OnHelp();
      } else {
        OnCommand(id, code);
      }
      AfterCommand();
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

bool WindowObject::ShowModal(HWND parent, const wchar_t* name) {
  modal_ = true;
  EnterBusy();  // the dialog's loop dispatches what arrives meanwhile: the frame makes it wait
  const INT_PTR r = DialogBoxParamW(appInstance(), name, parent, &WindowObject::DialogProc,
                                    reinterpret_cast<LPARAM>(this));
  hwnd = nullptr;
  LeaveBusy();
  return r == 1;
}

HWND WindowObject::CreateObjectWindow(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                                      int x, int y, int w, int h, HWND parent, HMENU menu) {
  return CreateWindowExW(exStyle, className, title, style, x, y, w, h, parent, menu, appInstance(), this);
}

LRESULT CALLBACK WindowObject::WindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<WindowObject*>(cs->lpCreateParams);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    if (self) self->hwnd = h;
  }
  auto* self = reinterpret_cast<WindowObject*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (self) {
    self->result = 0;
    const bool handled = self->HandleMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      self->hwnd = nullptr;
    }
    if (handled) return self->result;
  }
  return DefWindowProcW(h, message, wParam, lParam);
}

INT_PTR CALLBACK WindowObject::DialogProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<WindowObject*>(lParam);
    SetWindowLongPtrW(h, DWLP_USER, lParam);
    if (!self) return TRUE;
    self->hwnd = h;
    self->OnCreate();
    self->AfterCommand();
    return TRUE;
  }
  auto* self = reinterpret_cast<WindowObject*>(GetWindowLongPtrW(h, DWLP_USER));
  if (!self) return FALSE;
  self->result = 0;
  const bool handled = self->HandleMessage(message, wParam, lParam);
  if (handled) SetWindowLongPtrW(h, DWLP_MSGRESULT, self->result);
  return handled ? TRUE : FALSE;
}

}  // namespace tv
