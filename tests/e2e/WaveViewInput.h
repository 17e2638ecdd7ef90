// Real mouse input to the wave window (SendInput, through the system's input queue) and what the
// transport panel shows back: the helpers of the tests that select with the mouse.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Driver.h"

namespace e2e {

// A mouse event at client point (x, y) of `h`, in absolute screen coordinates: button events
// carry the position too, so they never act where an earlier move had not yet arrived.
inline INPUT mouseAt(HWND h, int x, int y, DWORD flags) {
  POINT pt = {x, y};
  ClientToScreen(h, &pt);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  in.mi.dx = (pt.x * 65536 + sw / 2) / sw;
  in.mi.dy = (pt.y * 65536 + sh / 2) / sh;
  in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return in;
}

inline void sendInputs(std::vector<INPUT> inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  Sleep(80);
}

inline INPUT keyInput(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, 0));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

inline void drag(HWND view, int x0, int x1, int y) {
  sendInputs({mouseAt(view, x0, y, 0)});
  sendInputs({mouseAt(view, x0, y, MOUSEEVENTF_LEFTDOWN)});
  for (int i = 1; i <= 4; ++i) sendInputs({mouseAt(view, x0 + (x1 - x0) * i / 4, y, 0)});
  sendInputs({mouseAt(view, x1, y, MOUSEEVENTF_LEFTUP)});
  settle();
}

inline void click(HWND view, int x, int y, bool shift = false) {
  sendInputs({mouseAt(view, x, y, 0)});
  if (shift) {
    sendInputs({keyInput(VK_SHIFT, false)});
    sendInputs({mouseAt(view, x, y, MOUSEEVENTF_LEFTDOWN), mouseAt(view, x, y, MOUSEEVENTF_LEFTUP)});
    sendInputs({keyInput(VK_SHIFT, true)});
  } else {
    sendInputs({mouseAt(view, x, y, MOUSEEVENTF_LEFTDOWN), mouseAt(view, x, y, MOUSEEVENTF_LEFTUP)});
  }
  settle();
}

// "h:mm:ss.hh" of a time display, in seconds.
inline double displayedSeconds(HWND frame, int id) {
  const std::string t = text(GetDlgItem(frame, id));
  int h = 0, m = 0, s = 0, c = 0;
  if (std::sscanf(t.c_str(), "%d:%d:%d.%d", &h, &m, &s, &c) != 4) return -1;
  return h * 3600 + m * 60 + s + c / 100.0;
}

struct DocumentView {
  HWND frame, child, overview, main;
};

// Waits for the document window, makes it fill the MDI client and lets its views draw.
inline DocumentView openDocumentView(HWND frame) {
  DocumentView e{frame, nullptr, nullptr, nullptr};
  for (int i = 0; i < 100 && !e.child; ++i) {
    e.child = FindWindowExW(mdiClient(frame), nullptr, L"LDocumentWindow", nullptr);
    if (!e.child) Sleep(100);
  }
  if (!e.child) return e;
  // Filling the client area rather than maximising keeps the frame's title "Trelvox", by which the
  // fixture finds the editor to close it.
  RECT rc;
  GetClientRect(mdiClient(frame), &rc);
  MoveWindow(e.child, 0, 0, rc.right, rc.bottom, TRUE);
  e.overview = GetDlgItem(e.child, 80);
  e.main = GetDlgItem(e.child, 81);
  focus(frame);
  settle(800);  // the views' workers draw
  return e;
}

// Columns of a view: client width − 2.
inline int columns(HWND view) {
  RECT rc;
  GetClientRect(view, &rc);
  return rc.right - 2;
}

}  // namespace e2e
