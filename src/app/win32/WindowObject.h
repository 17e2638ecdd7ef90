// The window-object base of the frame and of every dialog: a window handle and a fixed set of
// virtual operations that the shared window and dialog procedures call.
#pragma once
#include <windows.h>

namespace tv {

class WindowObject {
 public:
  virtual ~WindowObject() = default;
  virtual void OnCreate() {}
  virtual void OnDestroy() {}
  virtual bool OnOk() { return true; }
  virtual bool OnCancel() { return true; }
  virtual void OnHelp() {}
  virtual void AfterCommand() {}
  virtual void OnCommand(int id, int notifyCode) {}
  // Re-enables the parent and destroys the window (ends a modal dialog with `result`).
  virtual void End(INT_PTR result);
  // The message handler; the default carries WM_DESTROY, IDOK, IDCANCEL, WM_HELP / command 9 and
  // every other WM_COMMAND to the operations above. Set `result` for messages whose return value
  // matters.
  virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Shows the dialog template `name` modally; true only when it ended with result 1. The dialog
  // counts as busy (ProgressTask.h) while it is open.
  bool ShowModal(HWND parent, const wchar_t* name);
  // Creates a plain window of a class registered with WindowObject::WindowProc; OnCreate is the
  // caller's to run once the window exists.
  HWND CreateObjectWindow(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x,
                          int y, int w, int h, HWND parent, HMENU menu);

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd = nullptr;
  LRESULT result = 0;

 protected:
  bool modal_ = false;
};

HINSTANCE appInstance();
void setAppInstance(HINSTANCE instance);

}  // namespace tv
