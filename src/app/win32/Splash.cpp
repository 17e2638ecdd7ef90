// The start-up window "LAW": the artwork, the product name and version, a distributor notice. It
// goes after 7 s or a click, except when the About command shows it.
#include "app/win32/MainFrame.h"
#include "core/win32/Handles.h"

namespace tv {

namespace {

struct SplashState {
  bool about = false;
  UniqueBitmap art;
  UniqueFont bold, normal;
};

constexpr UINT kSplashShowMs = 7000;  // the splash closes itself after seven seconds

LRESULT CALLBACK splashProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<SplashState*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
      break;
    case WM_TIMER:
    case WM_LBUTTONDOWN:
      if (s && !s->about) DestroyWindow(h);
      return 0;
    case WM_PAINT: {
      PaintScope paint(h);
      HDC dc = paint.dc();
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
      int artH = 0;
      if (s && s->art) {
        BITMAP info;
        GetObjectW(s->art.get(), sizeof info, &info);
        MemoryDc mem(CreateCompatibleDC(dc));
        SelectScope selected(mem.get(), s->art.get());
        BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, mem.get(), 0, 0, SRCCOPY);
        artH = info.bmHeight;
      }
      SetBkMode(dc, TRANSPARENT);
      RECT text = {10, artH + 12, rc.right - 10, artH + 34};
      SelectScope font(dc, s ? s->bold.get() : GetStockObject(DEFAULT_GUI_FONT));
      DrawTextW(dc, L"Trelvox", -1, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, s ? s->normal.get() : GetStockObject(DEFAULT_GUI_FONT));
      RECT version = {10, artH + 36, rc.right - 10, artH + 56};
      DrawTextW(dc, L"Trelvox v 3.02", -1, &version, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
      RECT notice = {10, artH + 12, rc.right - 10, artH + 56};
      DrawTextW(dc, L"Distribué par Holvane\nTous droits réservés", -1, &notice, DT_RIGHT | DT_NOPREFIX);
      if (s && s->about) {
        SelectScope pen(dc, GetStockObject(BLACK_PEN));
        MoveToEx(dc, 0, rc.bottom - 1, nullptr);
        LineTo(dc, rc.right, rc.bottom - 1);
      }
      return 0;
    }
    case WM_NCDESTROY:
      delete s;  // with its artwork and fonts
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

void MainFrame::ShowSplash(bool aboutMode) {
  if (!hwnd) return;
  if (splash_ && IsWindow(splash_)) DestroyWindow(splash_);
  splash_ = nullptr;
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = &splashProc;
    wc.hInstance = appInstance();
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"LAW";
    RegisterClassExW(&wc);
    registered = true;
  }
  auto* s = new SplashState;
  s->about = aboutMode;
  s->art.reset(static_cast<HBITMAP>(LoadImageW(appInstance(), MAKEINTRESOURCEW(IDB_SPLASH), IMAGE_BITMAP, 0, 0, 0)));
  int w = 320, hgt = 120;
  if (s->art) {
    BITMAP info;
    GetObjectW(s->art.get(), sizeof info, &info);
    w = info.bmWidth;
    hgt = info.bmHeight;
  }
  // The system's message font, in bold (700) for the product name and normal (400) for the line.
  NONCLIENTMETRICSW ncm = {};
  ncm.cbSize = sizeof(ncm);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
  LOGFONTW lf = ncm.lfMessageFont;
  lf.lfHeight = -16;
  lf.lfWeight = FW_BOLD;
  s->bold.reset(CreateFontIndirectW(&lf));
  lf.lfHeight = -12;
  lf.lfWeight = FW_NORMAL;
  s->normal.reset(CreateFontIndirectW(&lf));
  // The client area is the artwork plus 4 pixels across and 88 below.
  RECT r = {0, 0, w + 4, hgt + 88};
  AdjustWindowRectEx(&r, WS_POPUP | WS_DLGFRAME, FALSE, 0);
  const int ww = r.right - r.left, wh = r.bottom - r.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - ww) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - wh) / 2;
  splash_ = CreateWindowExW(0, L"LAW", L"Trelvox", WS_POPUP | WS_DLGFRAME, x, y, ww, wh, hwnd, nullptr, appInstance(), s);
  if (!splash_) {
    delete s;
    return;
  }
  ShowWindow(splash_, SW_SHOWNORMAL);
  UpdateWindow(splash_);
  if (!aboutMode) SetTimer(splash_, IDT_SPLASH, kSplashShowMs, nullptr);
}

}  // namespace tv
