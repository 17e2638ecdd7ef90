#include "core/win32/TaskProgress.h"

#include "core/win32/WideText.h"

namespace tv {

void TaskProgress::setTitle(const std::string& text) {
  task_.title = text;
  if (task_.dialog) SetWindowTextW(task_.dialog, wide(text).c_str());
}

void TaskProgress::setProgress(double fraction) {
  if (!task_.dialog) return;
  const int percent = bar_.step(fraction, GetTickCount());
  if (percent >= 0) SetProgress(task_, (percent + 0.5) / 100.0);  // the bar truncates: no 28.999 for 29
}

bool TaskProgress::pump() {
  if (!task_.dialog) return true;  // cancelled: seen at once
  if (!throttle_.due(GetTickCount())) return false;
  return PumpMessages(task_);
}

namespace {

class JobTask : public ProgressTask {
 public:
  explicit JobTask(const std::function<TaskResult(IProgress&)>& job) : job_(job) {}
  bool Run() override {
    TaskProgress progress(*this);
    status = job_(progress);
    return status == TaskResult::Done;
  }

 private:
  const std::function<TaskResult(IProgress&)>& job_;
};

}  // namespace

TaskResult RunProgressJob(const std::string& title, HWND parent, const std::function<TaskResult(IProgress&)>& job) {
  JobTask task(job);
  task.title = title;
  task.status = TaskResult::Failed;
  RunWithProgress(task, parent);
  return task.status;
}

}  // namespace tv
