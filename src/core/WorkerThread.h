// A restartable thread object for work that runs beside the interface (the audio device feeders,
// background drawing), with a manual-reset stop event. Results reach the interface thread only
// through a Notifier (Notifier.h).
//
// On Windows the thread and events are the kernel's, so a feeder can wait on a device's event
// handle and the stop event together; elsewhere (the native tests) the same class runs on
// std::thread with events made of a mutex and a condition variable.
//
// Rules that keep threads and objects apart:
//  - Start never creates a second thread while an earlier one still lives (a Stop that timed out
//    leaves it): it then does nothing and the stop request stays set.
//  - A derived class must Stop its thread in its own destructor, since its Run() and members go
//    before ~WorkerThread runs. ~WorkerThread waits for a thread that is still there without limit
//    rather than free memory under it.
#pragma once
#include <cstdint>
#include <memory>

namespace tv {

class Event {
 public:
  explicit Event(bool manualReset = true);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  void set();
  void reset();
  // Waits up to `ms` (0: only tests); an auto-reset event is consumed by a successful wait.
  bool wait(uint32_t ms);
  void* nativeHandle() const;  // the kernel event on Windows, null elsewhere

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

constexpr uint32_t kWaitForever = 0xFFFFFFFF;

class WorkerThread {
 public:
  WorkerThread();
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts Run() on a new thread at a Windows thread priority (0 normal, 15 time-critical). Does
  // nothing while a thread is running, or while a finished-or-hung earlier one does not end within
  // 1000 ms. True when a new thread was started (it may already have finished when this returns:
  // ask this, not running(), whether the start succeeded).
  bool Start(int priority = 0);
  // Requests a stop and waits up to `timeoutMs`; returns at once when no thread exists. A thread
  // that does not end is not killed: it is kept, no longer counted as running.
  void Stop(uint32_t timeoutMs);
  bool StopRequested();
  // Waits for `event` or the stop request: false only when the time ran out.
  bool WaitForEventOrStop(Event& event, uint32_t timeoutMs);
  // 0 `event`, 1 stop (or a failed wait), 2 after 25000 ms without either.
  int WaitForEventOrStopLong(Event& event);
#ifdef _WIN32
  // The same on a kernel event handle (a wave device's, for instance).
  bool WaitForEventOrStop(void* eventHandle, uint32_t timeoutMs);
  int WaitForEventOrStopLong(void* eventHandle);
#endif

  bool running() const;    // from Start until Run returns
  bool hasThread() const;  // a thread exists (running, finished or hung)

 protected:
  virtual void Run() = 0;

 public:
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tv
