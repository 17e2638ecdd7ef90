// The editor's entry point; everything it does lives in the shell (app/win32/AppEntry).
#include <windows.h>

#include <cstdlib>

#include "app/win32/AppEntry.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  return tv::runEditor(instance, __argc, __wargv);
}
