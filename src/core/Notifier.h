// How a worker thread reports to the interface thread: Notify() may be called from any thread and
// makes the owner's OnNotify() run later on the interface thread. On Windows it posts WM_USER to a
// hidden window of class "LTQN"; elsewhere notifications queue until the thread that stands for the
// interface thread calls deliverPendingNotifications().
#pragma once

namespace tv {

class NotifyTarget {
 public:
  virtual ~NotifyTarget() = default;
  virtual void OnNotify() = 0;
};

class Notifier {
 public:
  // Create it on the interface thread (the window belongs to the thread that creates it).
  explicit Notifier(NotifyTarget& owner);
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  void Notify();
  void* window() const { return window_; }  // the "LTQN" window's handle on Windows

  NotifyTarget& owner() { return owner_; }

 private:
  NotifyTarget& owner_;
  void* window_ = nullptr;
};

// Headless builds: runs the OnNotify() of everything notified so far, on the calling thread;
// returns how many ran. On Windows the message loop delivers them; this delivers what is pending
// for the calling thread's notifier windows, for code that runs without a loop (tests).
int deliverPendingNotifications();

}  // namespace tv
