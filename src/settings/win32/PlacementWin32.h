// Restoring and saving the main window's placement (section "MainWindow").
#pragma once
#include <windows.h>

#include "settings/Placement.h"

namespace tv {

// The primary desktop's work area.
ScreenRect desktopRect();
void RestoreMainWindowPlacement(HWND frame, ISettings& settings);
void SaveMainWindowPlacement(HWND frame, ISettings& settings);

}  // namespace tv
