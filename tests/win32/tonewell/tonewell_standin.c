/* Stands in for the Tonewell tone generator in the end-to-end tests (the real program is not
 * packaged anywhere the tests can get it): it writes the file named by its argument, shows a window
 * titled "Tonewell" and runs until that window is closed. */
#include <windows.h>

static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR args, int show) {
  (void)previous;
  if (args && *args) {
    HANDLE f = CreateFileW(args, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (f != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(f, "tonewell", 8, &written, NULL);
      CloseHandle(f);
    }
  }
  WNDCLASSW c = {0};
  c.lpfnWndProc = proc;
  c.hInstance = instance;
  c.lpszClassName = L"TonewellStandin";
  RegisterClassW(&c);
  HWND w = CreateWindowW(L"TonewellStandin", L"Tonewell", WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, NULL, NULL, instance, NULL);
  ShowWindow(w, show);
  MSG m;
  while (GetMessageW(&m, NULL, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
