#include "core/win32/ProgressTask.h"

#include <commctrl.h>

#include <vector>

#include "core/win32/WideText.h"

namespace tv {

namespace {

ProgressTask* taskOf(HWND dialog) { return reinterpret_cast<ProgressTask*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

INT_PTR CALLBACK progressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  ProgressTask* task = taskOf(dialog);
  if (!task) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // The cancel request: the task sees the dialog gone at its next PumpMessages.
        CancelTask(*task);
        return TRUE;
      }
      break;
    case WM_DESTROY:
      if (task->dialog == dialog) task->dialog = nullptr;
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
    default:
      break;
  }
  return task->HandleMessage(message, wParam, lParam) ? TRUE : FALSE;
}

int runningTasks = 0;  // interface thread only
std::vector<ProgressTask*> taskStack;  // running tasks, innermost last
int busyDepth = 0;     // likewise
void (*busyEnded)() = nullptr;

void initCommonControls() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  done = true;
}

}  // namespace

bool RunWithProgress(ProgressTask& task, HWND parent) {
  if (task.dialog) return false;
  initCommonControls();
  HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), L"LProgressDialog", parent, progressDialogProc,
                                   reinterpret_cast<LPARAM>(&task));
  if (!dialog) return false;
  task.dialog = dialog;
  task.parent = parent;
  SetWindowTextW(dialog, wide(task.title).c_str());
  SendDlgItemMessageW(dialog, kProgressBar, PBM_SETRANGE32, 0, 100);
  SendDlgItemMessageW(dialog, kProgressBar, PBM_SETPOS, 0, 0);
  ShowWindow(dialog, SW_SHOW);
  UpdateWindow(dialog);

  // A task run from inside another task finds the parent already disabled and must leave it so.
  const bool parentWasDisabled = parent && EnableWindow(parent, FALSE) != 0;
  ++runningTasks;
  taskStack.push_back(&task);
  EnterBusy();
  const bool result = task.Run();
  --runningTasks;
  taskStack.pop_back();
  LeaveBusy();
  if (parent && !parentWasDisabled) {
    EnableWindow(parent, TRUE);
    SetActiveWindow(parent);
    SetFocus(parent);
  }
  if (task.dialog) DestroyWindow(task.dialog);
  task.dialog = nullptr;
  return result;
}

int RunningProgressTasks() { return runningTasks; }

ProgressTask* CurrentProgressTask() { return taskStack.empty() ? nullptr : taskStack.back(); }

void CancelAllProgressTasks() {
  for (auto it = taskStack.rbegin(); it != taskStack.rend(); ++it) CancelTask(**it);
}

void EnterBusy() { ++busyDepth; }

void LeaveBusy() {
  if (busyDepth > 0 && --busyDepth == 0 && busyEnded) busyEnded();
}

int BusyDepth() { return busyDepth; }

void SetBusyEndedCallback(void (*callback)()) { busyEnded = callback; }

bool PumpMessages(ProgressTask& task) {
  MSG msg;
  while (task.dialog) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
      // The application is ending: leave the request for the main loop and stop the task.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return true;
    }
    if (task.dialog && IsDialogMessageW(task.dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void CancelTask(ProgressTask& task) {
  HWND dialog = task.dialog;
  if (!dialog) return;
  // Destroying the active window while its owner is disabled would hand the activation (and the
  // keyboard) to another program: let the owner take it, then disable it again until Run returns.
  HWND owner = GetWindow(dialog, GW_OWNER);
  const bool lendOwner = owner && !IsWindowEnabled(owner);
  if (lendOwner) EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
  if (lendOwner) EnableWindow(owner, FALSE);
}

void SetProgress(ProgressTask& task, double fraction) {
  if (!task.dialog) return;
  if (!(fraction >= 0)) fraction = 0;  // NaN too
  if (fraction > 1) fraction = 1;
  SendDlgItemMessageW(task.dialog, kProgressBar, PBM_SETPOS, static_cast<WPARAM>(fraction * 100), 0);
}

void SetProgressText(ProgressTask& task, int line, const std::string& text) {
  if (task.dialog) SetDlgItemTextW(task.dialog, kProgressText1 + line, wide(text).c_str());
}

void ShowTaskError(ProgressTask& task, const std::string& text) {
  HWND owner = task.dialog ? task.dialog : task.parent;
  MessageBoxW(owner, wide(text).c_str(), L"Erreur", MB_OK | MB_ICONWARNING);
}

bool WaitWithPump(ProgressTask& task, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (PumpMessages(task)) return true;
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
  }
}

int WaitForObjectWithPump(ProgressTask& task, HANDLE handle, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - start;
    const DWORD left = elapsed >= ms ? 0 : ms - elapsed;
    DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) return 0;
    if (r == WAIT_OBJECT_0 + 1) {
      if (PumpMessages(task)) return 1;
      if (left == 0) return 2;
      continue;
    }
    return 2;  // time-out, or a wait that failed
  }
}

}  // namespace tv
