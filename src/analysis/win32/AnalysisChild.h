// What the two analysis MDI children share: the class registration and the messages every such
// window handles alike (create, size, paint, erase, command, activation and close, told to the
// frame). Each window handles its own messages first and passes the rest here.
#pragma once
#include <windows.h>

namespace tv {

// One window's part: references into its state and what it does on each shared message.
struct AnalysisChild {
  HWND& window;          // set on creation, cleared on destruction
  HWND& frame;           // told of activation and closing (may be null)
  UINT closedMessage;    // posted to the frame when the window goes
  void (*create)(HWND);  // the controls
  void (*resized)(HWND); // layout after a size change
  void (*paint)(HWND);
  void (*command)(int id);
  void (*destroyed)();   // what else goes with the window; null for nothing
};

// The shared messages for `child`, then the MDI default.
LRESULT analysisChildProc(const AnalysisChild& child, HWND w, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the class `name` with `proc` (cross cursor, the application's icon) once.
bool registerAnalysisChildClass(const wchar_t* name, WNDPROC proc);

}  // namespace tv
