// What the frame's side of the edit commands needs of the frame: its window, its player and
// tasks, and its open documents. The frame implements it, so FrameEdits does not see MainFrame.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "core/win32/MessageBoxPrompts.h"
#include "document/AudioDocument.h"

namespace tv {

class Transport;

class FrameEditsHost {
 public:
  virtual HWND frameWindow() const = 0;
  virtual MessageBoxPrompts prompts() = 0;
  virtual Transport* transport() = 0;  // null while there is no player
  virtual TaskResult RunTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) = 0;
  // Redraws the windows of `doc`, then refreshes the interface.
  virtual void redrawDocument(const AudioDocument& doc) = 0;
  // The names the open documents show (a new document takes a name none of them has).
  virtual std::vector<std::string> documentNames() = 0;
  // Opens a window on `doc` and refreshes the interface; false when it cannot be made.
  virtual bool addDocumentWindow(const DocumentRef& doc) = 0;
  virtual void tileWindowsHorizontally() = 0;
  // Saves `doc` under its own name when it is open; false otherwise or when the save fails.
  virtual bool saveOpenDocument(const AudioDocument& doc) = 0;
  virtual bool IsDocumentOpen(const AudioDocument* doc) = 0;
  virtual const std::string& defaultFolder() const = 0;

 protected:
  ~FrameEditsHost() = default;
};

}  // namespace tv
