#include "core/win32/TaskProgress.h"

#include "core/win32/WideText.h"

namespace tv {

void TaskProgress::setTitle(const std::string& text) {
  task_.title = text;
  if (task_.dialog) SetWindowTextW(task_.dialog, wide(text).c_str());
}

void TaskProgress::setProgress(double fraction) {
  if (!(fraction >= 0)) fraction = 0;  // NaN too
  if (fraction > 1) fraction = 1;
  const int percent = static_cast<int>(fraction * 100);
  if (percent == shownPercent_ && task_.dialog) return;
  shownPercent_ = percent;
  SetProgress(task_, fraction);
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
