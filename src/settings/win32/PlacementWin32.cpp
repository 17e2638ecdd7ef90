/*
 * Restores the saved main-window placement after clamping it to the primary work area, and saves
 * the window's rectangle and show state measured against that same area.
 */
#include "settings/win32/PlacementWin32.h"

namespace tv {

ScreenRect desktopRect() {
  RECT r;
  // Falls back to the whole desktop window's rectangle when the work area cannot be queried.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) GetWindowRect(GetDesktopWindow(), &r);
  return {r.left, r.top, r.right, r.bottom};
}

void RestoreMainWindowPlacement(HWND frame, ISettings& settings) {
  const MainPlacement p = clampRestorePlacement(readMainPlacement(settings), desktopRect());
  if (!p.maximized) {
    MoveWindow(frame, p.x, p.y, p.width, p.height, TRUE);
    return;
  }
  // A maximized window gets the saved rectangle as rcNormalPosition, so leaving the maximized
  // state returns to it. The current placement is read first so its other fields keep their
  // values.
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  GetWindowPlacement(frame, &wp);
  wp.showCmd = SW_SHOWMAXIMIZED;
  wp.rcNormalPosition = {p.x, p.y, p.x + p.width, p.y + p.height};
  SetWindowPlacement(frame, &wp);
}

void SaveMainWindowPlacement(HWND frame, ISettings& settings) {
  RECT r;
  GetWindowRect(frame, &r);
  WindowShow show = IsZoomed(frame) ? WindowShow::Maximized : IsIconic(frame) ? WindowShow::Minimized : WindowShow::Normal;
  saveMainPlacement(settings, show, {r.left, r.top, r.right, r.bottom}, desktopRect());
}

}  // namespace tv
