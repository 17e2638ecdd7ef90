// WorkerThread: start, restart and stop rules, waits, and that no thread outlives its object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/Notifier.h"
#include "core/WorkerThread.h"

using namespace tv;
using namespace std::chrono;

namespace {

// A body that counts its runs and ends when stopped, or when `release` is set if it ignores stops.
class CountingWorker : public WorkerThread {
 public:
  ~CountingWorker() override { Stop(kWaitForever); }
  std::atomic<int> runs{0};
  std::atomic<int> active{0};
  std::atomic<int> mostActive{0};
  std::atomic<bool> ignoreStop{false};
  std::atomic<bool> release{false};
  Event tick{false};
  std::atomic<int> ticks{0};

 protected:
  void Run() override {
    ++runs;
    const int now = ++active;
    if (now > mostActive) mostActive = now;
    while (!release) {
      if (!ignoreStop && StopRequested()) break;
      if (WaitForEventOrStop(tick, 5) && !StopRequested()) ++ticks;
    }
    --active;
  }
};

bool eventually(const std::function<bool()>& condition, int ms = 5000) {
  const auto end = steady_clock::now() + milliseconds(ms);
  while (steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return condition();
}

}  // namespace

TEST(WorkerThread, StopOnANeverStartedObjectReturnsAtOnce) {
  CountingWorker w;
  const auto start = steady_clock::now();
  w.Stop(30000);
  // Nothing to wait for: Stop must not sit out its timeout (a generous budget, far below it).
  EXPECT_LT(steady_clock::now() - start, milliseconds(15000));
  EXPECT_FALSE(w.hasThread());
  EXPECT_FALSE(w.running());
}

TEST(WorkerThread, StartWhileRunningDoesNothingAndStartAfterFinishingRunsAgain) {
  CountingWorker w;
  w.Start();
  ASSERT_TRUE(eventually([&] { return w.runs == 1; }));
  EXPECT_TRUE(w.running());
  w.Start();
  w.Start(2);
  std::this_thread::sleep_for(milliseconds(30));
  EXPECT_EQ(w.runs, 1);
  EXPECT_EQ(w.mostActive, 1);

  w.tick.set();
  ASSERT_TRUE(eventually([&] { return w.ticks >= 1; }));

  w.Stop(5000);
  EXPECT_FALSE(w.running());
  EXPECT_FALSE(w.hasThread());
  w.Start();
  ASSERT_TRUE(eventually([&] { return w.runs == 2; }));
  EXPECT_FALSE(w.StopRequested());  // Start clears the request

  // A body that returns by itself: the next Start finds it finished and runs a new one.
  w.release = true;
  ASSERT_TRUE(eventually([&] { return !w.running(); }));
  w.release = false;
  w.Start();
  ASSERT_TRUE(eventually([&] { return w.runs == 3; }));
  EXPECT_EQ(w.mostActive, 1);
}

TEST(WorkerThread, AThreadThatOutlivesItsStopIsNeverJoinedByASecond) {
  CountingWorker w;
  w.ignoreStop = true;
  w.Start();
  ASSERT_TRUE(eventually([&] { return w.runs == 1; }));
  const auto start = steady_clock::now();
  w.Stop(50);  // times out: the thread is kept, no longer counted as running
  EXPECT_GE(steady_clock::now() - start, milliseconds(45));
  EXPECT_FALSE(w.running());
  EXPECT_TRUE(w.hasThread());
  EXPECT_TRUE(w.StopRequested());

  w.Start();  // waits 1000 ms for the hung thread, then gives up
  EXPECT_EQ(w.runs, 1);
  EXPECT_EQ(w.mostActive, 1);
  EXPECT_TRUE(w.StopRequested());  // the request stays in force

  w.release = true;  // the hung body ends at last; now a new thread may start
  w.Start();
  ASSERT_TRUE(eventually([&] { return w.runs == 2; }));
  EXPECT_EQ(w.mostActive, 1);
  w.ignoreStop = false;
  w.release = false;
}

TEST(WorkerThread, WaitsReportEventStopAndTimeOut) {
  class Waiter : public WorkerThread {
   public:
    ~Waiter() override { Stop(kWaitForever); }
    Event event{false};
    std::atomic<int> longResult{-1};
    std::atomic<bool> shortResult{true};

   protected:
    void Run() override {
      shortResult = WaitForEventOrStop(event, 20);  // nothing happens: time-out
      longResult = WaitForEventOrStopLong(event);
    }
  };
  Waiter a;
  a.Start();
  ASSERT_TRUE(eventually([&] { return !a.shortResult; }));
  a.event.set();
  ASSERT_TRUE(eventually([&] { return a.longResult == 0; }));
  Waiter b;
  b.Start();
  ASSERT_TRUE(eventually([&] { return !b.shortResult; }));
  b.Stop(5000);
  EXPECT_EQ(b.longResult, 1);
}

TEST(WorkerThread, DestroyingTheObjectWaitsForItsThread) {
  std::atomic<bool> finished{false};
  {
    class Slow : public WorkerThread {
     public:
      explicit Slow(std::atomic<bool>& f) : finished(f) {}
      ~Slow() override { Stop(kWaitForever); }
      std::atomic<bool>& finished;

     protected:
      void Run() override {
        while (!StopRequested()) std::this_thread::sleep_for(milliseconds(1));
        std::this_thread::sleep_for(milliseconds(50));  // still busy after the request
        finished = true;
      }
    } slow(finished);
    slow.Start();
  }
  EXPECT_TRUE(finished);
}

#ifndef _WIN32
// Windows delivers through the message loop; tests/win32 checks that OnNotify comes on that thread.
TEST(Notifier, NotificationsRunOnTheThreadThatDeliversThem) {
  struct Target : NotifyTarget {
    std::thread::id seenOn;
    int calls = 0;
    void OnNotify() override {
      seenOn = std::this_thread::get_id();
      ++calls;
    }
  } target;
  Notifier notifier(target);
  std::thread worker([&] {
    notifier.Notify();
    notifier.Notify();
  });
  worker.join();
  EXPECT_EQ(target.calls, 0);
  EXPECT_EQ(deliverPendingNotifications(), 2);
  EXPECT_EQ(target.calls, 2);
  EXPECT_EQ(target.seenOn, std::this_thread::get_id());
  {
    Notifier gone(target);
    gone.Notify();
  }
  EXPECT_EQ(deliverPendingNotifications(), 0);  // a notifier's queued calls go with it
}
#endif
