#include "audio/Recorder.h"

#include <algorithm>
#include <cstring>

#include "audio/WaveOutDevice.h"
#include "document/Time.h"

namespace tv {

namespace {

constexpr uint32_t kThreadStopMs = 5000;
// How long Start waits for the input thread to report: a device may open slowly, and a start that
// has not been confirmed is never taken for success.
constexpr uint32_t kStartWaitMs = 10000;
constexpr int32_t kPauseKeptMs = 450;
constexpr int32_t kTrailKeptMs = 50;

int64_t framesFor(int64_t ms, int32_t rate) { return ms * rate / 1000; }

}  // namespace

class Recorder::InputThread final : public WorkerThread {
 public:
  explicit InputThread(Recorder& r) : r_(r) {}
  ~InputThread() override { Stop(kThreadStopMs); }

 private:
  void Run() override { r_.run(*this); }
  Recorder& r_;
};

Recorder::Recorder(std::unique_ptr<WaveInDevice> device, RecorderListener* listener)
    : device_(std::move(device)), listener_(listener), notifier_(*this), thread_(new InputThread(*this)) {
  levels_[0] = 1;
  levels_[1] = static_cast<uint8_t>(-127);
}

Recorder::~Recorder() {
  listener_ = nullptr;
  Stop();
  thread_.reset();
}

bool Recorder::Start(SinkRef sink, int8_t threshold, int32_t pauseLimitMs) {
  Stop();
  if (!device_ || !sink->usable() || sink->failed() || sink->sampleRate < 1 || sink->channels < 1) return false;
  rate_ = sink->sampleRate;
  channels_ = sink->channels;
  threshold_ = threshold;
  silenceThreshold_ = silenceThresholdFor(threshold);
  pauseLimitFrames_ = framesFor(pauseLimitMs < 0 ? 0 : pauseLimitMs, rate_);
  maximumFrames_ = maximumMs_ > 0 ? framesFor(maximumMs_, rate_) : 0;
  dc_ = DcBlocker(rate_, channels_);
  preroll_.assign(static_cast<size_t>(inputFramesFor(rate_)) * channels_, 0);
  prerollFrames_ = 0;
  takeStart_ = sink->framesWritten;
  position_ = sink->framesWritten;
  lastSound_ = sink->framesWritten;
  reachedRecording_ = false;
  limitReached_ = false;
  stateChanged_ = false;
  levelsPending_ = false;
  endedItself_ = false;
  buffersTaken_ = 0;
  sink_ = std::move(sink);
  mode_ = kRecorderArmed;
  started_ = false;
  startedEvent_.reset();
  // The thread sets the event once it records, or once it gave up (mode 0). No answer in time is
  // a failure too: the thread is stopped and nothing is recorded. Whether the thread started is
  // what Start says: asking running() afterwards races with a thread that already went on.
  const bool answered = thread_->Start(0) && startedEvent_.wait(kStartWaitMs);
  if (!answered || !started_ || mode_ == kRecorderIdle) {
    thread_->Stop(kThreadStopMs);
    mode_ = kRecorderIdle;
    sink_.reset();
    return false;
  }
  if (listener_) listener_->OnRecordStarted(takeStart_);
  return true;
}

void Recorder::Stop() {
  thread_->Stop(kThreadStopMs);
  const bool wasActive = mode_ != kRecorderIdle;
  // A thread that would not end still writes to the sink: leave the sink to it.
  if (!thread_->hasThread()) {
    // Only a take that recorded has a last sound; it is never cut below its own start, so earlier
    // takes in the same sink keep everything.
    if (reachedRecording_) {
      int64_t keep = int64_t{lastSound_} + framesFor(kTrailKeptMs, rate_);
      if (keep < takeStart_) keep = takeStart_;
      if (keep < sink_->framesWritten) {
        sink_->seek(static_cast<int32_t>(keep));
        position_ = static_cast<int32_t>(keep);
      }
    }
    reachedRecording_ = false;
    sink_.reset();
  }
  mode_ = kRecorderIdle;
  limitReached_ = false;
  stateChanged_ = false;
  levelsPending_ = false;
  endedItself_ = false;
  if (wasActive && listener_) listener_->OnRecordStopped();
}

void Recorder::write(const int32_t* samples, int32_t frames) {
  if (frames <= 0) return;
  sink_->write(samples, frames);
  position_ = sink_->framesWritten;
}

void Recorder::takeBuffer(int32_t* samples, int32_t frames) {
  dc_.run(samples, frames);
  {
    std::lock_guard<std::mutex> lock(levelLock_);
    levels_[0] = static_cast<uint8_t>(channels_);
    for (int c = 0; c < channels_ && c < 255; ++c)
      levels_[1 + c] = static_cast<uint8_t>(peakLevelDb(samples, frames, channels_, c));
  }
  const int8_t level = bufferLevelDb(samples, frames, channels_);
  const size_t bufferSamples = static_cast<size_t>(frames) * channels_;
  if (mode_ == kRecorderRecording) {
    write(samples, frames);
    const int32_t t = position_;
    if (level < silenceThreshold_) {
      if (int64_t{t} - lastSound_ > pauseLimitFrames_) {
        // A long pause: keep 450 ms of it and wait for sound again.
        const int64_t cut = std::min<int64_t>(int64_t{lastSound_} + framesFor(kPauseKeptMs, rate_), t);
        sink_->seek(static_cast<int32_t>(cut));
        position_ = static_cast<int32_t>(cut);
        std::memcpy(preroll_.data(), samples, bufferSamples * sizeof(int32_t));
        prerollFrames_ = frames;
        mode_ = kRecorderArmed;
        stateChanged_ = true;
      }
    } else {
      lastSound_ = t;
    }
    if (maximumFrames_ > 0 && int64_t{position_} - takeStart_ > maximumFrames_) limitReached_ = true;
  } else if (mode_ == kRecorderArmed) {
    if (level < threshold_) {
      std::memcpy(preroll_.data(), samples, bufferSamples * sizeof(int32_t));
      prerollFrames_ = frames;
    } else {
      // Sound: when it is there from the buffer's first half on, the 50 ms before the buffer go
      // in too, so that its beginning is not cut.
      const int32_t half = frames / 2;
      if (prerollFrames_ > 0 && half > 0 && bufferLevelDb(samples, half, channels_) >= threshold_) {
        const int32_t skip = prerollFrames_ / 2;
        write(preroll_.data() + static_cast<size_t>(skip) * channels_, prerollFrames_ - skip);
      }
      write(samples, frames);
      lastSound_ = position_.load();
      reachedRecording_ = true;
      mode_ = kRecorderRecording;
      stateChanged_ = true;
    }
  }
  levelsPending_ = true;
}

void Recorder::run(WorkerThread& self) {
  WaveInDevice& dev = *device_;
  const int channels = channels_;
  const int32_t frames = inputFramesFor(rate_);
  const size_t bufferSamples = static_cast<size_t>(frames) * channels;
  const uint32_t bufferBytes = static_cast<uint32_t>(bufferSamples * sizeof(int16_t));
  const int deviceId = deviceIndex_ - 1;  // 0 → -1, the system's preferred device
  auto fail = [this] {
    mode_ = kRecorderIdle;
    startedEvent_.set();
  };
  if (!dev.open(deviceId, rate_, channels, false, bufferFilled_) &&
      !dev.open(deviceId, rate_, channels, true, bufferFilled_)) {
    fail();
    return;
  }
  std::unique_ptr<int16_t[]> memory(new int16_t[bufferSamples * kRecorderBuffers]());
  std::vector<int32_t> work(bufferSamples);
  int queued = 0;
  for (; queued < kRecorderBuffers; ++queued)
    if (!dev.prepareAndQueue(queued, memory.get() + bufferSamples * queued, bufferBytes)) break;
  auto release = [&] {
    for (int i = 0; i < queued; ++i) dev.unprepare(i);
    dev.close();
  };
  if (queued < kRecorderBuffers || !dev.start()) {
    dev.reset();
    release();
    fail();
    return;
  }
  started_ = true;
  startedEvent_.set();
  raiseThreadToTimeCritical();

  auto take = [&](int index, bool ending) {
    const uint32_t bytes = std::min(dev.bytesRecorded(index), bufferBytes);
    const int32_t n = static_cast<int32_t>(bytes / (sizeof(int16_t) * channels));
    const int16_t* in = memory.get() + bufferSamples * index;
    for (size_t s = 0; s < static_cast<size_t>(n) * channels; ++s) work[s] = int32_t{in[s]} * 16;
    if (ending) {
      dc_.run(work.data(), n);
      write(work.data(), n);
    } else {
      takeBuffer(work.data(), n);
    }
    return n;
  };

  int i = 0;
  while (!self.StopRequested()) {
    bool filled = false;
    for (;;) {
      bufferFilled_.reset();
      if (dev.isDone(i)) {
        filled = true;
        break;
      }
      const int w = self.WaitForEventOrStopLong(bufferFilled_);
      if (w == 1) break;  // stop
      if (w == 2) {       // no sound card data for 25 s: end as if stopped
        endedItself_ = true;
        notifier_.Notify();
        break;
      }
    }
    if (!filled) break;
    take(i, false);
    ++buffersTaken_;
    dev.requeue(i);
    i = (i + 1) % kRecorderBuffers;
    if (listener_) notifier_.Notify();
    if (limitReached_) break;
  }
  dev.reset();
  // What the device had received when it was reset still belongs to the take (unless the take
  // ended at its maximum length).
  if (mode_ == kRecorderRecording && !limitReached_) {
    for (int k = 0; k < kRecorderBuffers; ++k) {
      const int index = (i + k) % kRecorderBuffers;
      if (!dev.isDone(index) || dev.bytesRecorded(index) == 0) break;
      take(index, true);
    }
  }
  release();
}

void Recorder::OnNotify() {
  if (mode_ == kRecorderIdle) return;  // posted before a Stop
  if (limitReached_ || endedItself_) {
    Stop();
    return;
  }
  if (stateChanged_.exchange(false) && listener_) listener_->OnRecordPosition(position_, mode_);
  if (levelsPending_.exchange(false)) {
    std::array<uint8_t, 256> levels;
    {
      std::lock_guard<std::mutex> lock(levelLock_);
      levels = levels_;
    }
    if (listener_) {
      listener_->OnRecordPosition(position_, mode_);
      listener_->OnRecordLevels(levels.data());
    }
  }
}

}  // namespace tv
