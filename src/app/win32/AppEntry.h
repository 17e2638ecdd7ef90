// The editor process: one instance per user and desktop, the hand-off of a second start's command
// line, the restart with " -block", and the frame's message loop.
#pragma once
#include <windows.h>

namespace tv {

int runEditor(HINSTANCE instance, int argc, wchar_t** argv);
// Closes every running editor (installer modes): up to 6 rounds of close-now and WM_CLOSE.
bool CloseRunningInstances();
// The first top-level window that is a running editor's frame, or null.
HWND findRunningInstance();

}  // namespace tv
