// Opens the user manual beside the program in the system's browser (ShellExecute "open"); tells
// the user in a message box owned by `owner` when it is missing or cannot be opened. For the
// frame's Help and the list windows' "&Aide" alike.
#pragma once
#include <windows.h>

#include "app/Manual.h"

namespace tv {

ManualOpen openManual(HWND owner);

}  // namespace tv
