#include "effects/win32/PointGraphWindow.h"

#include <windowsx.h>

#include "core/win32/Handles.h"

namespace tv {

void PointGraphWindow::registerClass(const wchar_t* className) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc = {};
  if (GetClassInfoW(instance, className, &wc)) return;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_CROSS);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
}

void PointGraphWindow::attach(HWND window, PointGraphWindow* graph) {
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(graph));
}

LRESULT CALLBACK PointGraphWindow::procedure(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* g = reinterpret_cast<PointGraphWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  PointGraph* m = g ? g->model() : nullptr;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_PAINT: {
      PaintScope paint(h);
      if (g) {
        g->paint(h, paint.dc());
      } else {
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(paint.dc(), &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (m && m->leftDown(g->modelX(h, x), y)) {
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (m) {
        m->mouseMove(g->modelX(h, x), y);
        if (m->dragging() >= 0) InvalidateRect(h, nullptr, TRUE);
        g->pointerMoved(h, x, y);
      }
      return 0;
    case WM_LBUTTONUP:
      if (m && m->leftUp()) {
        ReleaseCapture();
        g->dragEnded(h);
      }
      return 0;
    case WM_RBUTTONDOWN:
      if (m && m->rightDown(g->modelX(h, x), y)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProcW(h, message, wParam, lParam);
  }
}

}  // namespace tv
