// What a long operation needs from the progress dialog that hosts it: two text lines, a bar and a
// pump that keeps the interface alive and tells whether the user cancelled. The Win32 dialog and the
// headless implementation below both satisfy it, so the same loop runs in the editor, the CLI and
// the tests.
#pragma once
#include <cstdint>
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

// When a copy loop that reports after every chunk lets the interface's messages through: at most
// once per interval of the millisecond clock (still live to the eye and to "Annuler"). Under Wine
// the clock moves every millisecond, not every 16 as on Windows, so a change of its value alone
// would let messages through after almost every chunk, each time a round trip to Wine's server and
// to the X server. The clock wraps after 49 days; the unsigned difference does not care.
class PumpThrottle {
 public:
  static constexpr uint32_t kIntervalMs = 16;
  // True when messages should be taken now (the first call always); then the interval restarts.
  bool due(uint32_t nowMs) {
    if (started_ && nowMs - last_ < kIntervalMs) return false;
    started_ = true;
    last_ = nowMs;
    return true;
  }

 private:
  uint32_t last_ = 0;
  bool started_ = false;
};

// When the progress dialog's bar moves. Each move repaints the bar at once, and under Wine a themed
// bar draws every segment through a memory DC of its own, each one a font selection that makes the X
// library look for resource files on disk: moved at every percent, the bar took a large share of a
// load lasting well under a second. It moves when its percentage changes, at most once per interval,
// and to its end at once (the last thing shown before the dialog closes).
class ProgressBarThrottle {
 public:
  static constexpr uint32_t kIntervalMs = 100;
  // The percentage to show now, or -1 to leave the bar as it is. NaN counts as 0.
  int step(double fraction, uint32_t nowMs) {
    if (!(fraction >= 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    // 0.35 is stored a hair below itself: x87 arithmetic (the 32-bit Windows build) keeps that
    // hair in the product and would show 34; the margin gives the same percentage everywhere.
    const int percent = static_cast<int>(fraction * 100 + 1e-6);
    if (percent == shown_) return -1;
    if (shown_ >= 0 && percent != 100 && nowMs - last_ < kIntervalMs) return -1;
    shown_ = percent;
    last_ = nowMs;
    return percent;
  }

 private:
  int shown_ = -1;
  uint32_t last_ = 0;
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
