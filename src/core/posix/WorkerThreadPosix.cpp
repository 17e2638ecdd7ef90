// WorkerThread and Event on std::thread for the native build. Every event shares one mutex and
// condition variable, which makes "wait for either of two events" a plain predicate wait.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/WorkerThread.h"

namespace tv {

namespace {

std::mutex& eventMutex() {
  static std::mutex m;
  return m;
}
std::condition_variable& eventSignal() {
  static std::condition_variable cv;
  return cv;
}

}  // namespace

struct Event::Impl {
  bool manualReset;
  bool signalled = false;  // guarded by eventMutex()
};

Event::Event(bool manualReset) : impl_(new Impl{manualReset}) {}
Event::~Event() = default;

void Event::set() {
  {
    std::lock_guard<std::mutex> lock(eventMutex());
    impl_->signalled = true;
  }
  eventSignal().notify_all();
}

void Event::reset() {
  std::lock_guard<std::mutex> lock(eventMutex());
  impl_->signalled = false;
}

namespace {

// Waits until one of the events is signalled; returns its index, or -1 on time-out.
int waitAny(Event::Impl* const* events, int count, uint32_t ms) {
  std::unique_lock<std::mutex> lock(eventMutex());
  int which = -1;
  auto ready = [&] {
    for (int i = 0; i < count; ++i)
      if (events[i]->signalled) {
        which = i;
        return true;
      }
    return false;
  };
  if (ms == kWaitForever) {
    eventSignal().wait(lock, ready);
  } else if (!eventSignal().wait_for(lock, std::chrono::milliseconds(ms), ready)) {
    return -1;
  }
  if (!events[which]->manualReset) events[which]->signalled = false;
  return which;
}

}  // namespace

bool Event::wait(uint32_t ms) {
  Impl* self = impl_.get();
  return waitAny(&self, 1, ms) == 0;
}

void* Event::nativeHandle() const { return nullptr; }

struct WorkerThread::Impl {
  std::mutex startLock;  // serialises Start and Stop
  std::thread thread;
  std::atomic<bool> running{false};
  std::mutex doneLock;
  std::condition_variable doneSignal;
  bool finished = true;  // guarded by doneLock: the thread's body has returned
  Event stop{true};

  bool waitFinished(uint32_t ms) {
    std::unique_lock<std::mutex> lock(doneLock);
    if (ms == kWaitForever) {
      doneSignal.wait(lock, [&] { return finished; });
      return true;
    }
    return doneSignal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return finished; });
  }
};

WorkerThread::WorkerThread() : impl_(new Impl) {}

WorkerThread::~WorkerThread() {
  if (!impl_->thread.joinable()) return;
  Stop(7000);
  if (impl_->thread.joinable()) {
    impl_->waitFinished(kWaitForever);
    impl_->thread.join();
  }
}

bool WorkerThread::Start(int priority) {
  std::lock_guard<std::mutex> lock(impl_->startLock);
  if (impl_->thread.joinable()) {
    if (impl_->running) return false;
    if (!impl_->waitFinished(1000)) return false;  // the earlier thread still lives: never two at once
    impl_->thread.join();
  }
  impl_->stop.reset();
  impl_->running = true;
  {
    std::lock_guard<std::mutex> done(impl_->doneLock);
    impl_->finished = false;
  }
  impl_->thread = std::thread([this] {
    Run();
    impl_->running = false;
    {
      std::lock_guard<std::mutex> done(impl_->doneLock);
      impl_->finished = true;
    }
    impl_->doneSignal.notify_all();
  });
  (void)priority;  // thread priorities are a Windows matter
  return true;
}

void WorkerThread::Stop(uint32_t timeoutMs) {
  std::lock_guard<std::mutex> lock(impl_->startLock);
  if (!impl_->thread.joinable()) return;
  impl_->stop.set();
  if (impl_->waitFinished(timeoutMs)) {
    impl_->thread.join();
  } else {
    impl_->running = false;
  }
}

bool WorkerThread::StopRequested() {
  std::lock_guard<std::mutex> lock(eventMutex());
  return impl_->stop.impl()->signalled;
}

bool WorkerThread::WaitForEventOrStop(Event& event, uint32_t timeoutMs) {
  Event::Impl* events[2] = {event.impl(), impl_->stop.impl()};
  return waitAny(events, 2, timeoutMs) >= 0;
}

int WorkerThread::WaitForEventOrStopLong(Event& event) {
  Event::Impl* events[2] = {event.impl(), impl_->stop.impl()};
  const int which = waitAny(events, 2, 25000);
  return which == 0 ? 0 : which == 1 ? 1 : 2;
}

bool WorkerThread::running() const { return impl_->running; }
bool WorkerThread::hasThread() const { return impl_->thread.joinable(); }

}  // namespace tv
