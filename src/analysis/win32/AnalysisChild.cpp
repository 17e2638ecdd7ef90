/*
 * Handles the window messages both analysis children share and registers their class.
 * analysisChildProc calls back through the AnalysisChild's function pointers and writes the handle
 * through its reference, so each window's own state follows creation and destruction. Size,
 * activation and destruction still reach DefMDIChildProcW after their own work.
 */
#include "analysis/win32/AnalysisChild.h"

#include "analysis/win32/AnalysisWindows.h"

namespace tv {

LRESULT analysisChildProc(const AnalysisChild& child, HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The opener tests this handle after WM_MDICREATE to learn whether creation succeeded. It is
      // set before the controls are made.
      child.window = w;
      child.create(w);
      return 0;
    case WM_SIZE:
      child.resized(w);
      break;  // the MDI default keeps the frame's window menu and maximised state right
    case WM_PAINT:
      child.paint(w);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painting covers everything through a memory bitmap
    case WM_COMMAND:
      child.command(LOWORD(wParam));
      return 0;
    case WM_MDIACTIVATE:
      // WM_MDIACTIVATE's lParam is the window gaining activation, so the frame is told only when
      // this window gains it, not when it loses it.
      if (reinterpret_cast<HWND>(lParam) == w && child.frame) PostMessageW(child.frame, kFrameAnalysisActivated, 0, 0);
      break;
    case WM_DESTROY:
      // The frame's message is posted, so the frame handles it after the window's destruction has
      // run.
      if (child.frame) PostMessageW(child.frame, child.closedMessage, 0, 0);
      child.window = nullptr;
      if (child.destroyed) child.destroyed();
      break;
  }
  return DefMDIChildProcW(w, message, wParam, lParam);
}

bool registerAnalysisChildClass(const wchar_t* name, WNDPROC proc) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof existing;
  // A class that is already registered counts as success, so opening a window a second time does
  // not fail.
  if (GetClassInfoExW(instance, name, &existing)) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_CROSS);
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace tv
