// WorkerThread and Event on kernel threads and events.
#include <windows.h>

#include <atomic>
#include <mutex>

#include "core/WorkerThread.h"
#include "core/win32/Handles.h"

namespace tv {

struct Event::Impl {
  UniqueHandle handle;
};

Event::Event(bool manualReset) : impl_(new Impl{UniqueHandle(CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr))}) {}
Event::~Event() = default;
void Event::set() { SetEvent(impl_->handle.get()); }
void Event::reset() { ResetEvent(impl_->handle.get()); }
bool Event::wait(uint32_t ms) { return WaitForSingleObject(impl_->handle.get(), ms == kWaitForever ? INFINITE : ms) == WAIT_OBJECT_0; }
void* Event::nativeHandle() const { return impl_->handle.get(); }

struct WorkerThread::Impl {
  std::mutex startLock;  // serialises Start (and Stop, both on the interface thread)
  UniqueHandle thread;
  std::atomic<bool> running{false};
  UniqueHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  WorkerThread* owner = nullptr;

  static DWORD WINAPI routine(void* parameter) {
    Impl* self = static_cast<Impl*>(parameter);
    self->owner->Run();
    self->running = false;
    return 0;
  }
};

WorkerThread::WorkerThread() : impl_(new Impl) { impl_->owner = this; }

WorkerThread::~WorkerThread() {
  if (impl_->thread) {
    Stop(7000);
    if (impl_->thread) {
      // Still there after seven seconds: wait on, since freeing the object would leave the thread
      // running on freed memory.
      WaitForSingleObject(impl_->thread.get(), INFINITE);
    }
  }
}

bool WorkerThread::Start(int priority) {
  std::lock_guard<std::mutex> lock(impl_->startLock);
  if (impl_->thread) {
    if (impl_->running) return false;
    // Finished, or hung after a Stop that timed out: a second thread must never run beside it.
    if (WaitForSingleObject(impl_->thread.get(), 1000) != WAIT_OBJECT_0) return false;
    impl_->thread.reset();
  }
  ResetEvent(impl_->stop.get());
  impl_->running = true;
  impl_->thread.reset(CreateThread(nullptr, 0, &Impl::routine, impl_.get(), 0, nullptr));
  if (!impl_->thread) {
    impl_->running = false;
    return false;
  }
  SetThreadPriority(impl_->thread.get(), priority);
  return true;
}

void WorkerThread::Stop(uint32_t timeoutMs) {
  std::lock_guard<std::mutex> lock(impl_->startLock);
  if (!impl_->thread) return;
  SetEvent(impl_->stop.get());
  // A time-critical feeder must not starve the thread that waits for it.
  SetThreadPriority(impl_->thread.get(), GetThreadPriority(GetCurrentThread()));
  if (WaitForSingleObject(impl_->thread.get(), timeoutMs == kWaitForever ? INFINITE : timeoutMs) == WAIT_OBJECT_0) {
    impl_->thread.reset();
  } else {
    impl_->running = false;
  }
}

bool WorkerThread::StopRequested() { return WaitForSingleObject(impl_->stop.get(), 0) == WAIT_OBJECT_0; }

bool WorkerThread::WaitForEventOrStop(void* eventHandle, uint32_t timeoutMs) {
  HANDLE handles[2] = {static_cast<HANDLE>(eventHandle), impl_->stop.get()};
  DWORD r = WaitForMultipleObjects(2, handles, FALSE, timeoutMs == kWaitForever ? INFINITE : timeoutMs);
  return r != WAIT_TIMEOUT;
}

int WorkerThread::WaitForEventOrStopLong(void* eventHandle) {
  HANDLE handles[2] = {static_cast<HANDLE>(eventHandle), impl_->stop.get()};
  DWORD r = WaitForMultipleObjects(2, handles, FALSE, 25000);
  if (r == WAIT_OBJECT_0) return 0;
  if (r == WAIT_TIMEOUT) return 2;
  return 1;
}

bool WorkerThread::WaitForEventOrStop(Event& event, uint32_t timeoutMs) {
  return WaitForEventOrStop(event.nativeHandle(), timeoutMs);
}

int WorkerThread::WaitForEventOrStopLong(Event& event) { return WaitForEventOrStopLong(event.nativeHandle()); }

bool WorkerThread::running() const { return impl_->running; }
bool WorkerThread::hasThread() const { return static_cast<bool>(impl_->thread); }

}  // namespace tv
