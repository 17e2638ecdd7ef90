#include "core/win32/TaskProgress.h"

#include "core/win32/WideText.h"

namespace tv {

void TaskProgress::setTitle(const std::string& text) {
  task_.title = text;
  if (task_.dialog) SetWindowTextW(task_.dialog, wide(text).c_str());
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
