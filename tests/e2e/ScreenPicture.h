// A window's client area as it is on the screen, read back through the screen DC (another
// process's window DC cannot be read), so that scenarios check what the editor drew pixel by pixel.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace e2e {

// The client area of a window as it is on the screen, as COLORREFs.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const {
    const uint32_t p = px[static_cast<size_t>(y) * w + x];
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
  }
};

inline Picture capture(HWND h) {
  Picture pic;
  RECT rc;
  GetClientRect(h, &rc);
  POINT o = {0, 0};
  ClientToScreen(h, &o);
  pic.w = rc.right;
  pic.h = rc.bottom;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = pic.w;
  bi.bmiHeader.biHeight = -pic.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, pic.w, pic.h, screen, o.x, o.y, SRCCOPY);
  GdiFlush();
  pic.px.assign(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + static_cast<size_t>(pic.w) * pic.h);
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return pic;
}

// Captures `h` until `ready` holds for the picture (a window may draw in the background, and
// a loaded machine may take a while), at most `ms`; the last capture either way.
template <class Ready>
Picture waitFor(HWND h, Ready ready, DWORD ms = 8000) {
  const DWORD start = GetTickCount();
  Picture p = capture(h);
  while (!ready(p) && GetTickCount() - start < ms) {
    Sleep(100);
    p = capture(h);
  }
  return p;
}

}  // namespace e2e
