/*
 * Simulates a wave-output device for tests. write queues a prepared slot in a FIFO. Completing
 * takes the front buffer, appends its samples to heard_, marks it done, sets the caller's event
 * and notifies changed_. Completion is driven either by the test (completeNext, completeAll) or by
 * a clock thread that waits out each front buffer's playing time divided by a speedup. A looping
 * buffer at the front is never completed; only reset removes it. lock_ guards all state, and
 * changed_ wakes both the clock thread and waitHeard.
 */
#include "FakeWaveOut.h"

#include <chrono>

#include "core/WorkerThread.h"

namespace tvtest {

// Stops and joins the clock thread before the members it uses are destroyed.
FakeWaveOut::~FakeWaveOut() { stopClock(); }

bool FakeWaveOut::open(int deviceId, int32_t rate, int channels, bool mapped, tv::Event& bufferDone) {
  std::lock_guard<std::mutex> g(lock_);
  opens_.push_back({deviceId, rate, channels, mapped});
  // The call is logged before any refusal. refuseOpens is consumed only by opens that pass the
  // other checks.
  if (open_ || refuseAll || (refuseUnmapped && !mapped)) return false;
  if (refuseOpens > 0) {
    --refuseOpens;
    return false;
  }
  open_ = true;
  rate_ = rate;
  channels_ = channels;
  bufferDone_ = &bufferDone;
  return true;
}

bool FakeWaveOut::prepare(int slot, int16_t* data, uint32_t capacityBytes) {
  std::lock_guard<std::mutex> g(lock_);
  if (!open_ || slot < 0 || slot >= 64) return false;
  headers_[slot] = Header{data, capacityBytes, 0, 0, true, false, false};
  return true;
}

bool FakeWaveOut::write(int slot, uint32_t bytes, uint32_t loops) {
  std::lock_guard<std::mutex> g(lock_);
  // Refused writes are logged as well.
  writes_.push_back({slot, bytes, loops});
  Header& h = headers_[slot];
  // A slot cannot be queued twice, and the data written must fit the prepared capacity.
  if (!open_ || !h.prepared || h.queued || bytes > h.capacity) return false;
  h.bytes = bytes;
  h.loops = loops;
  h.done = false;
  h.queued = true;
  queue_.push_back(slot);
  // Copies bytes / 2 samples at write time, so loopData() shows what the loop held when it was
  // queued.
  if (loops) loopData_.assign(h.data, h.data + bytes / 2);
  changed_.notify_all();
  return true;
}

bool FakeWaveOut::isDone(int slot) {
  std::lock_guard<std::mutex> g(lock_);
  return headers_[slot].done;
}

void FakeWaveOut::clearDone(int slot) {
  std::lock_guard<std::mutex> g(lock_);
  headers_[slot].done = false;
}

tv::UnprepareResult FakeWaveOut::unprepare(int slot) {
  std::lock_guard<std::mutex> g(lock_);
  Header& h = headers_[slot];
  // A queued slot always answers StillPlaying. Each StillPlaying answer also uses up one
  // stillPlayingAnswers while any remain, whichever slot is asked: with 3, the next three calls
  // fail.
  if (h.queued || stillPlayingAnswers > 0) {
    if (stillPlayingAnswers > 0) --stillPlayingAnswers;
    return tv::UnprepareResult::StillPlaying;
  }
  h.prepared = false;
  return tv::UnprepareResult::Done;
}

void FakeWaveOut::reset() {
  std::lock_guard<std::mutex> g(lock_);
  ++resets_;
  // Every queued buffer, a loop included, comes back done without reaching heard_.
  for (int slot : queue_) {
    headers_[slot].queued = false;
    headers_[slot].done = true;
  }
  queue_.clear();
  // The event is set even when nothing was queued.
  if (bufferDone_) bufferDone_->set();
  changed_.notify_all();
}

void FakeWaveOut::close() {
  std::lock_guard<std::mutex> g(lock_);
  // Closing leaves the headers prepared; prepared() still counts them.
  ++closes_;
  open_ = false;
  bufferDone_ = nullptr;
}

bool FakeWaveOut::isOpen() const {
  std::lock_guard<std::mutex> g(lock_);
  return open_;
}

bool FakeWaveOut::setVolume(uint32_t volume) {
  std::lock_guard<std::mutex> g(lock_);
  volume_ = volume;
  return true;
}

uint32_t FakeWaveOut::volume() {
  std::lock_guard<std::mutex> g(lock_);
  return volume_;
}

bool FakeWaveOut::completeLocked() {
  if (queue_.empty()) return false;
  const int slot = queue_.front();
  Header& h = headers_[slot];
  if (h.loops) return false;  // a loop plays until the device is reset
  queue_.pop_front();
  // A buffer's bytes / 2 samples are appended, in completion order.
  heard_.insert(heard_.end(), h.data, h.data + h.bytes / 2);
  h.queued = false;
  h.done = true;
  if (bufferDone_) bufferDone_->set();
  changed_.notify_all();
  return true;
}

bool FakeWaveOut::completeNext() {
  std::lock_guard<std::mutex> g(lock_);
  return completeLocked();
}

int FakeWaveOut::completeAll() {
  // Holding the lock across the whole run keeps the clock thread from completing buffers in
  // between.
  std::lock_guard<std::mutex> g(lock_);
  int n = 0;
  while (completeLocked()) ++n;
  return n;
}

void FakeWaveOut::startClock(double speedup) {
  // Any running clock is joined before clockStop_ is cleared for the new thread.
  stopClock();
  clockStop_ = false;
  clock_ = std::thread([this, speedup] { clockLoop(speedup); });
}

void FakeWaveOut::stopClock() {
  // Notifying under the lock means the clock thread cannot miss the wake between checking its
  // predicate and waiting. The join happens outside the lock, because clockLoop holds it while it
  // runs.
  clockStop_ = true;
  {
    std::lock_guard<std::mutex> g(lock_);
    changed_.notify_all();
  }
  if (clock_.joinable()) clock_.join();
}

void FakeWaveOut::clockLoop(double speedup) {
  std::unique_lock<std::mutex> g(lock_);
  while (!clockStop_) {
    // With nothing to play, or a loop at the front, the thread polls every 5 ms.
    if (queue_.empty() || headers_[queue_.front()].loops) {
      changed_.wait_for(g, std::chrono::milliseconds(5));
      continue;
    }
    const int slot = queue_.front();
    const double frames = headers_[slot].bytes / 2.0 / (channels_ > 0 ? channels_ : 1);
    // For 3200 bytes in stereo: 1600 samples, 800 frames; at 8000 Hz that is 100000 µs, and at
    // speedup 20 it is 5000 µs. A zero rate or zero channel count is treated as 1.
    const auto duration = std::chrono::microseconds(static_cast<int64_t>(frames * 1e6 / (rate_ > 0 ? rate_ : 1) / speedup));
    const int resetsBefore = resets_;
    // The wait ends early on a stop or on a reset, which is detected by resets_ changing from its
    // snapshot.
    changed_.wait_for(g, duration, [&] { return clockStop_.load() || resets_ != resetsBefore; });
    if (clockStop_) break;
    // The buffer completes only if no reset came and the same slot is still at the front;
    // otherwise the loop starts over with the new front.
    if (resets_ == resetsBefore && !queue_.empty() && queue_.front() == slot) completeLocked();
  }
}

std::vector<FakeWaveOut::OpenCall> FakeWaveOut::opens() {
  std::lock_guard<std::mutex> g(lock_);
  return opens_;
}
std::vector<FakeWaveOut::WriteCall> FakeWaveOut::writes() {
  std::lock_guard<std::mutex> g(lock_);
  return writes_;
}
std::vector<int16_t> FakeWaveOut::heard() {
  std::lock_guard<std::mutex> g(lock_);
  return heard_;
}
std::vector<int16_t> FakeWaveOut::loopData() {
  std::lock_guard<std::mutex> g(lock_);
  return loopData_;
}
bool FakeWaveOut::looping() {
  std::lock_guard<std::mutex> g(lock_);
  return !queue_.empty() && headers_[queue_.front()].loops != 0;
}
size_t FakeWaveOut::queued() {
  std::lock_guard<std::mutex> g(lock_);
  return queue_.size();
}
int FakeWaveOut::resets() {
  std::lock_guard<std::mutex> g(lock_);
  return resets_;
}
int FakeWaveOut::closes() {
  std::lock_guard<std::mutex> g(lock_);
  return closes_;
}
int FakeWaveOut::prepared() {
  std::lock_guard<std::mutex> g(lock_);
  int n = 0;
  for (const Header& h : headers_) n += h.prepared ? 1 : 0;
  return n;
}
uint32_t FakeWaveOut::capacityBytes(int slot) {
  std::lock_guard<std::mutex> g(lock_);
  return headers_[slot].capacity;
}
bool FakeWaveOut::waitHeard(size_t samples, int ms) {
  std::unique_lock<std::mutex> g(lock_);
  // The count is compared with heard_.size(), which is in samples.
  return changed_.wait_for(g, std::chrono::milliseconds(ms), [&] { return heard_.size() >= samples; });
}

}  // namespace tvtest
