// The portable operations report through tv::IProgress; inside the editor that interface is the
// progress dialog of a running ProgressTask.
#pragma once
#include <functional>
#include <string>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "core/win32/ProgressTask.h"

namespace tv {

class TaskProgress : public IProgress {
 public:
  explicit TaskProgress(ProgressTask& task) : task_(task) {}
  void setTitle(const std::string& text) override;
  void setText(int line, const std::string& text) override { SetProgressText(task_, line, text); }
  void setProgress(double fraction) override;
  bool pump() override;

 private:
  ProgressTask& task_;
  // The copy loop reports after every chunk: 20 000 times for an hour of sound. The bar moves as
  // ProgressBarThrottle says, and messages are taken as PumpThrottle says; each call under Wine is
  // a round trip to its server, each move of the bar a repaint.
  ProgressBarThrottle bar_;
  PumpThrottle throttle_;
};

// The common wrapper: runs `job` as a task titled `title` inside the progress dialog owned by
// `parent`, and returns its result; Failed when the dialog could not open.
TaskResult RunProgressJob(const std::string& title, HWND parent, const std::function<TaskResult(IProgress&)>& job);

}  // namespace tv
