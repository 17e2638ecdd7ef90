/*
 * Simulates a wave-input device for tests. setSignal stores an interleaved 16-bit signal and
 * decides how much of it may be delivered before a reset. open may refuse and records every
 * attempt. prepareAndQueue and requeue append buffer indices to a FIFO, and fillLocked copies the
 * signal into the front buffers once start has run. reset flushes the held-back rest and returns
 * the leftover buffers empty. Every public method takes lock_, so the recorder's threads and the
 * test see one consistent state.
 */
#include "FakeWaveIn.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/WorkerThread.h"

namespace tvtest {

void FakeWaveIn::setSignal(std::vector<int16_t> samples, int channels, int32_t heldBackFrames) {
  std::lock_guard<std::mutex> l(lock_);
  signal_ = std::move(samples);
  next_ = 0;
  // held counts samples, not frames: 100 held frames in stereo are 200 samples, so a 1000-sample
  // signal leaves available_ at 800. If more is held back than the signal holds, nothing is
  // deliverable before a reset.
  const size_t held = static_cast<size_t>(heldBackFrames) * channels;
  available_ = signal_.size() > held ? signal_.size() - held : 0;
}

bool FakeWaveIn::open(int deviceId, int32_t rate, int channels, bool mapped, tv::Event& bufferFilled) {
  if (openDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(openDelayMs));
  std::lock_guard<std::mutex> l(lock_);
  opens_.push_back({deviceId, rate, channels, mapped});
  // The call is logged before any refusal, so opens() also lists refused attempts; a second open
  // while already open fails.
  if (refuseAll || (refuseUnmapped && !mapped) || open_) return false;
  open_ = true;
  // A fresh open does not fill anything until start() is called.
  started_ = false;
  channels_ = channels;
  filled_ = &bufferFilled;
  // Cleared on each successful open, so preparedSizes() covers only the buffers prepared since
  // then.
  sizes_.clear();
  queue_.clear();
  return true;
}

bool FakeWaveIn::prepareAndQueue(int index, int16_t* data, uint32_t bytes) {
  std::lock_guard<std::mutex> l(lock_);
  if (!open_ || index < 0 || index >= 32) return false;
  buffers_[index] = Buffer{data, bytes, 0, true, false};
  sizes_.push_back(bytes);
  queue_.push_back(index);
  // If the device is already started and signal is available, the new buffer is filled at once.
  fillLocked(false);
  return true;
}

bool FakeWaveIn::requeue(int index) {
  std::lock_guard<std::mutex> l(lock_);
  Buffer& b = buffers_[index];
  // Only a prepared buffer can return; clearing done and recorded makes it pending again to isDone
  // and bytesRecorded.
  if (!b.prepared) return false;
  b.done = false;
  b.recorded = 0;
  queue_.push_back(index);
  fillLocked(false);
  return true;
}

bool FakeWaveIn::start() {
  std::lock_guard<std::mutex> l(lock_);
  if (refuseStart) return false;
  started_ = true;
  fillLocked(false);
  return true;
}

// Fills queued buffers from the signal: whole buffers while it lasts; on a reset (flush) also
// the held-back rest, the last buffer partly.
void FakeWaveIn::fillLocked(bool flush) {
  if (!started_) return;
  const size_t limit = flush ? signal_.size() : available_;
  bool any = false;
  while (!queue_.empty()) {
    Buffer& b = buffers_[queue_.front()];
    const size_t want = b.capacity / sizeof(int16_t);
    const size_t left = limit > next_ ? limit - next_ : 0;
    // Without a flush, a buffer is filled only when its whole capacity is available, and filling
    // stops at the first buffer that cannot be, keeping the buffers in order.
    if (left == 0 || (!flush && left < want)) break;
    // Rounds down to whole frames: with a flush, 301 samples left, a capacity of 800 samples and 2
    // channels give 300.
    const size_t n = std::min(want, left) / channels_ * channels_;
    std::memcpy(b.data, signal_.data() + next_, n * sizeof(int16_t));
    next_ += n;
    b.recorded = static_cast<uint32_t>(n * sizeof(int16_t));
    b.done = true;
    queue_.pop_front();
    any = true;
  }
  // The event is set once per call, and only if at least one buffer was filled.
  if (any && filled_) filled_->set();
}

bool FakeWaveIn::isDone(int index) {
  std::lock_guard<std::mutex> l(lock_);
  return buffers_[index].done;
}

uint32_t FakeWaveIn::bytesRecorded(int index) {
  std::lock_guard<std::mutex> l(lock_);
  return buffers_[index].recorded;
}

void FakeWaveIn::reset() {
  std::lock_guard<std::mutex> l(lock_);
  // The flush delivers the held-back rest before the remaining buffers are handed back empty.
  fillLocked(true);
  for (int i : queue_) buffers_[i].done = true;  // what was queued comes back, empty
  queue_.clear();
  // Later requeues stay pending until start() is called again.
  started_ = false;
  if (filled_) filled_->set();
}

void FakeWaveIn::unprepare(int index) {
  std::lock_guard<std::mutex> l(lock_);
  buffers_[index].prepared = false;
}

void FakeWaveIn::close() {
  std::lock_guard<std::mutex> l(lock_);
  open_ = false;
  // After close, fills no longer set the caller's event; the buffers' prepared flags are left as
  // they are.
  filled_ = nullptr;
}

std::vector<FakeWaveIn::OpenCall> FakeWaveIn::opens() {
  std::lock_guard<std::mutex> l(lock_);
  return opens_;
}

std::vector<uint32_t> FakeWaveIn::preparedSizes() {
  std::lock_guard<std::mutex> l(lock_);
  return sizes_;
}

int FakeWaveIn::prepared() {
  std::lock_guard<std::mutex> l(lock_);
  int n = 0;
  for (const Buffer& b : buffers_) n += b.prepared;
  return n;
}

bool FakeWaveIn::isOpen() {
  std::lock_guard<std::mutex> l(lock_);
  return open_;
}

size_t FakeWaveIn::delivered() {
  std::lock_guard<std::mutex> l(lock_);
  // Returns next_, which counts samples copied (frames × channels).
  return next_;
}

}  // namespace tvtest
