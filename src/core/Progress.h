// What a long operation needs from the progress dialog that hosts it: two text lines, a bar and a
// pump that keeps the interface alive and tells whether the user cancelled. The Win32 dialog and the
// headless implementation below both satisfy it, so the same loop runs in the editor, the CLI and
// the tests.
#pragma once
#include <functional>
#include <string>

namespace tv {

class IProgress {
 public:
  virtual ~IProgress() = default;
  virtual void setTitle(const std::string& text) = 0;
  virtual void setText(int line, const std::string& text) = 0;
  virtual void setProgress(double fraction) = 0;  // 0 … 1
  // Lets pending work happen; returns true when the user has cancelled.
  virtual bool pump() = 0;
};

// Headless progress for the CLI and tests: records what was shown and cancels when the scripted
// predicate says so (for instance after a given number of pumps).
class HeadlessProgress : public IProgress {
 public:
  std::string title;
  std::string lines[2];
  double fraction = 0;
  int pumps = 0;
  std::function<bool(int pumps)> cancelWhen;   // optional
  std::function<void(double)> onProgress;      // optional

  void setTitle(const std::string& t) override { title = t; }
  void setText(int line, const std::string& t) override {
    if (line >= 0 && line < 2) lines[line] = t;
  }
  void setProgress(double f) override {
    fraction = f;
    if (onProgress) onProgress(f);
  }
  bool pump() override {
    ++pumps;
    return cancelWhen && cancelWhen(pumps);
  }
};

}  // namespace tv
