// The system's folder chooser, shared by every dialog with a "..." button beside a folder field.
#pragma once

#include <string>

#include <windows.h>

namespace tv {

// Asks for a folder under `title`, opening on `start` when it is not empty. Empty when the user
// cancelled or chose something that is not a file-system folder. UTF-8 in and out.
std::string browseFolder(HWND owner, const std::string& title, const std::string& start = {});

}  // namespace tv
