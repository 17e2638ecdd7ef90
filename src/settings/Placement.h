// The main window's placement in section "MainWindow": what is restored at start and what is saved
// when the frame goes. The Win32 side (PlacementWin32.h) only reads and sets the window.
#pragma once
#include <cstdint>

#include "settings/Settings.h"

namespace tv {

struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int64_t width() const { return int64_t{right} - left; }
  int64_t height() const { return int64_t{bottom} - top; }
};

struct MainPlacement {
  int32_t x = 160, y = 80, width = 740, height = 627;
  bool maximized = true;
};

// Below this size a restored window is not usable: the defaults are taken instead.
constexpr int32_t kMinRestoreWidth = 365;
constexpr int32_t kMinRestoreHeight = 305;

MainPlacement readMainPlacement(ISettings& settings);

// The placement to apply inside `desktop`: width and height at most the desktop's, the window
// moved so that it lies wholly on it. Stored values that are too small, negative or far off the
// desktop (as a window once dragged past the right edge saves) give the default rectangle, in both
// the normal and the maximised case, so the window never comes back invisible.
MainPlacement clampRestorePlacement(const MainPlacement& stored, const ScreenRect& desktop);

enum class WindowShow { Normal, Maximized, Minimized };

// Writes what the frame's state calls for: maximised → "Maximized" = "1" only; minimised →
// nothing; otherwise "Maximized" = "0" and the rectangle, its right edge first clipped to the
// desktop's right edge.
void saveMainPlacement(ISettings& settings, WindowShow show, const ScreenRect& window, const ScreenRect& desktop);

}  // namespace tv
