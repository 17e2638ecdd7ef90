// Work the user waits for runs on the interface thread inside the modeless dialog
// "LProgressDialog", pumping messages between chunks so the window stays live; closing the dialog
// (its "Annuler" button or the system menu) is the cancel request, seen at the next PumpMessages.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "core/TaskResult.h"

namespace tv {

enum : int { kProgressText1 = 100, kProgressText2 = 101, kProgressBar = 102, kProgressExtra = 199 };

class ProgressTask {
 public:
  virtual ~ProgressTask() = default;
  // The work; its result is what RunWithProgress returns.
  virtual bool Run() = 0;
  // Messages of the dialog other than Cancel; true when handled.
  virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) { return false; }

  HWND dialog = nullptr;  // null when no dialog is open
  HWND parent = nullptr;  // set by RunWithProgress: owns error boxes once the dialog is gone
  std::string title;
  // Failed until the task says otherwise, so that a task that never ran is not taken for done;
  // a task sets Cancelled itself so that a cancel is never taken for a failure.
  TaskResult status = TaskResult::Failed;
};

// Opens the dialog owned by `parent` (caption = title, bar at 0), disables `parent` while Run()
// executes, then gives it back its earlier enabled state, activates it and closes the dialog.
// False without running when the task already has a dialog or the dialog cannot be created.
bool RunWithProgress(ProgressTask& task, HWND parent);
// How many tasks are running (nested ones included).
int RunningProgressTasks();
// The innermost running task (null when none runs), whoever started it.
ProgressTask* CurrentProgressTask();
// Cancels every running task, nested ones included (the program is closing).
void CancelAllProgressTasks();

// One count of everything that runs a message loop of its own on the interface thread: progress
// tasks (RunWithProgress raises it, whoever calls it), the frame's modal dialogs and message boxes,
// popup menus, the menu loop and the move/size loop. While it is not 0 the frame queues what would
// close, replace or open documents or run a command, and replays it once the count is back at 0.
void EnterBusy();
void LeaveBusy();
int BusyDepth();
// Called each time the count falls back to 0 (null: nothing).
void SetBusyEndedCallback(void (*callback)());
// Dispatches every waiting message; false once the queue is empty, true when the dialog is gone
// (cancelled). A WM_QUIT taken here is posted again and reported as a cancel.
bool PumpMessages(ProgressTask& task);
// The cancel request (the "Annuler" button, or the frame closing under the task): closes the dialog
// and gives the activation back to its owner, which stays disabled until the task has returned.
void CancelTask(ProgressTask& task);
void SetProgress(ProgressTask& task, double fraction);  // 0 … 1
void SetProgressText(ProgressTask& task, int line, const std::string& text);  // control 100 + line
// A warning box captioned "Erreur", owned by the dialog (or its owner once the dialog is gone).
void ShowTaskError(ProgressTask& task, const std::string& text);
// Waits up to `ms`, pumping whenever input arrives; true as soon as the task is cancelled.
bool WaitWithPump(ProgressTask& task, DWORD ms);
// 0 when `handle` is signalled (or abandoned), 1 when cancelled, 2 after `ms` — however much input
// keeps arriving meanwhile.
int WaitForObjectWithPump(ProgressTask& task, HANDLE handle, DWORD ms);

}  // namespace tv
