// The "Options" property sheet (IDM_OPTIONS): pages "Général", "Traîtement Audio", "Touches"
// and "CD Audio" (cd/win32/CdImportDialog.h).
#pragma once
#include <windows.h>

namespace tv {

class MainFrame;

// True when OK applied the pages (the frame then reloads its shortcuts).
bool runOptionsSheet(HWND parent, MainFrame& frame);

}  // namespace tv
