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
  explicit JobTask(const std::function<int(IProgress&)>& job) : job_(job) {}
  bool Run() override {
    TaskProgress progress(*this);
    const int result = job_(progress);
    status = result == 0 || result == 1 ? result : 2;
    return status == 0;
  }

 private:
  const std::function<int(IProgress&)>& job_;
};

}  // namespace

int RunProgressJob(const std::string& title, HWND parent, const std::function<int(IProgress&)>& job) {
  JobTask task(job);
  task.title = title;
  task.status = 2;
  RunWithProgress(task, parent);
  return task.status;
}

}  // namespace tv
