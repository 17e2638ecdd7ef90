// Notifier and WorkerThread on Windows: OnNotify on the thread that owns the window, waits on
// kernel event handles.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

#include "core/Notifier.h"
#include "core/WorkerThread.h"

using namespace tv;

namespace {

class Feeder : public WorkerThread, public NotifyTarget {
 public:
  Feeder() : notifier(*this) {}
  ~Feeder() override { Stop(5000); }
  HANDLE deviceEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  Notifier notifier;
  std::atomic<int> buffers{0};
  std::atomic<DWORD> workerThread{0};
  DWORD notifiedOn = 0;
  int notifications = 0;

  void OnNotify() override {
    notifiedOn = GetCurrentThreadId();
    ++notifications;
  }

 protected:
  // The feeder pattern: wait for the device, do one buffer's work, tell the interface.
  void Run() override {
    workerThread = GetCurrentThreadId();
    while (!StopRequested()) {
      if (!WaitForEventOrStop(deviceEvent, 1000) || StopRequested()) continue;
      ++buffers;
      notifier.Notify();
    }
  }
};

}  // namespace

TEST(Notifier, OnNotifyArrivesOnTheInterfaceThread) {
  Feeder feeder;
  ASSERT_NE(feeder.notifier.window(), nullptr);
  wchar_t className[16] = {};
  GetClassNameW(static_cast<HWND>(feeder.notifier.window()), className, 16);
  EXPECT_STREQ(className, L"LTQN");

  feeder.Start(THREAD_PRIORITY_TIME_CRITICAL);
  for (int i = 0; i < 3; ++i) {
    SetEvent(feeder.deviceEvent);
    const DWORD end = GetTickCount() + 5000;
    while (feeder.notifications <= i && GetTickCount() < end) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(1);
    }
  }
  EXPECT_EQ(feeder.notifications, 3);
  EXPECT_EQ(feeder.notifiedOn, GetCurrentThreadId());
  EXPECT_NE(feeder.workerThread.load(), GetCurrentThreadId());
  const DWORD start = GetTickCount();
  feeder.Stop(30000);
  // The stop event ends the wait, instead of the 30 s timeout (a generous budget, far below it).
  EXPECT_LT(GetTickCount() - start, 15000u);
  EXPECT_FALSE(feeder.hasThread());
}

TEST(WorkerThreadWin32, LongWaitOnAKernelEvent) {
  struct Waiter : WorkerThread {
    ~Waiter() override { Stop(5000); }
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> result{-1};
    void Run() override { result = WaitForEventOrStopLong(event); }
  } w;
  w.Start();
  SetEvent(w.event);
  w.Stop(5000);
  EXPECT_EQ(w.result, 0);
  ResetEvent(w.event);
  w.Start();
  w.Stop(5000);
  EXPECT_EQ(w.result, 1);
}
