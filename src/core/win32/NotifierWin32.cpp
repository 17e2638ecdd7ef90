#include <windows.h>

#include "core/Notifier.h"

namespace tv {

namespace {

const wchar_t kNotifierClass[] = L"LTQN";

LRESULT CALLBACK notifierProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    auto* notifier = reinterpret_cast<Notifier*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (notifier) notifier->owner().OnNotify();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void registerNotifierClass() {
  static bool registered = false;  // interface thread only
  if (registered) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = notifierProc;
  wc.cbWndExtra = 4;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kNotifierClass;
  registered = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

Notifier::Notifier(NotifyTarget& owner) : owner_(owner) {
  registerNotifierClass();
  HWND window = CreateWindowExW(0, kNotifierClass, L"", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window_ = window;
}

Notifier::~Notifier() {
  // Messages still queued for the window are discarded with it.
  if (window_) DestroyWindow(static_cast<HWND>(window_));
}

void Notifier::Notify() {
  if (window_) PostMessageW(static_cast<HWND>(window_), WM_USER, 0, 0);
}

// The message loop delivers notifications by itself; code without one (tests driving a player
// from their own thread) delivers what is pending for this thread's notifier windows here.
int deliverPendingNotifications() {
  int delivered = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE)) {
    wchar_t name[8] = {};
    const bool ours = msg.hwnd && GetClassNameW(msg.hwnd, name, 8) && lstrcmpW(name, kNotifierClass) == 0;
    DispatchMessageW(&msg);
    delivered += ours;
  }
  return delivered;
}

}  // namespace tv
