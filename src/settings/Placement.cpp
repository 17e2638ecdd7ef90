#include "settings/Placement.h"

#include <algorithm>

namespace tv {

namespace {
const char* const kSection = "MainWindow";
}

MainPlacement readMainPlacement(ISettings& settings) {
  MainPlacement p;
  p.x = settings.readUserInt(kSection, "X", 160);
  p.y = settings.readUserInt(kSection, "Y", 80);
  p.width = settings.readUserInt(kSection, "Width", 740);
  p.height = settings.readUserInt(kSection, "Height", 627);
  p.maximized = settings.readUserBool(kSection, "Maximized", true);
  return p;
}

MainPlacement clampRestorePlacement(const MainPlacement& stored, const ScreenRect& desktop) {
  MainPlacement p = stored;
  const MainPlacement defaults;
  if (p.width < kMinRestoreWidth || p.height < kMinRestoreHeight) {
    p.width = defaults.width;
    p.height = defaults.height;
    p.x = defaults.x;
    p.y = defaults.y;
  }
  // A window whose rectangle does not meet the desktop at all was saved on another screen layout.
  const int64_t right = int64_t{p.x} + p.width, bottom = int64_t{p.y} + p.height;
  if (right <= desktop.left || bottom <= desktop.top || p.x >= desktop.right || p.y >= desktop.bottom) {
    p.x = defaults.x;
    p.y = defaults.y;
    p.width = defaults.width;
    p.height = defaults.height;
  }
  const int64_t w = std::min<int64_t>(p.width, std::max<int64_t>(desktop.width(), 0));
  const int64_t h = std::min<int64_t>(p.height, std::max<int64_t>(desktop.height(), 0));
  int64_t x = std::max<int64_t>(p.x, desktop.left);
  int64_t y = std::max<int64_t>(p.y, desktop.top);
  if (x + w > desktop.right) x = desktop.right - w;
  if (y + h > desktop.bottom) y = desktop.bottom - h;
  p.x = static_cast<int32_t>(x);
  p.y = static_cast<int32_t>(y);
  p.width = static_cast<int32_t>(w);
  p.height = static_cast<int32_t>(h);
  return p;
}

void saveMainPlacement(ISettings& settings, WindowShow show, const ScreenRect& window, const ScreenRect& desktop) {
  if (show == WindowShow::Minimized) return;
  if (show == WindowShow::Maximized) {
    settings.writeUserBool(kSection, "Maximized", true);
    return;
  }
  settings.writeUserBool(kSection, "Maximized", false);
  const int32_t right = std::min(window.right, desktop.right);
  settings.writeUserInt(kSection, "X", window.left);
  settings.writeUserInt(kSection, "Y", window.top);
  settings.writeUserInt(kSection, "Width", static_cast<int32_t>(std::clamp<int64_t>(int64_t{right} - window.left, INT32_MIN, INT32_MAX)));
  settings.writeUserInt(kSection, "Height", static_cast<int32_t>(window.height() > INT32_MAX ? INT32_MAX : window.height()));
}

}  // namespace tv
