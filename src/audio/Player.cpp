#include "audio/Player.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "document/Time.h"
#include "pipeline/Pump.h"

namespace tv {

namespace {

constexpr uint32_t kThreadStopMs = 5000;
constexpr int kUnprepareRetryMs = 50;
constexpr int kUnprepareLimitMs = 1000;
// After this many completed buffers the done-watcher runs at time-critical priority.
constexpr int kWatcherRaiseAfter = 32;

}  // namespace

class Player::Feeder final : public WorkerThread {
 public:
  explicit Feeder(Player& p) : p_(p) {}
  ~Feeder() override { Stop(kThreadStopMs); }

 private:
  void Run() override { p_.feed(*this); }
  Player& p_;
};

class Player::Watcher final : public WorkerThread {
 public:
  explicit Watcher(Player& p) : p_(p) {}
  ~Watcher() override { Stop(kThreadStopMs); }

 private:
  void Run() override { p_.watch(*this); }
  Player& p_;
};

Player::Player(std::unique_ptr<WaveOutDevice> device, PlayerListener* listener, void* cookie)
    : device_(std::move(device)),
      listener_(listener),
      cookie_(cookie),
      notifier_(*this),
      feeder_(new Feeder(*this)),
      watcher_(new Watcher(*this)) {}

Player::~Player() {
  Stop();
  feeder_.reset();
  watcher_.reset();
}

int32_t Player::positionMs(int32_t frames) const { return framesToMs(frames, rate_); }

void Player::clearFlags() {
  endReached_ = false;
  positionPending_ = false;
}

bool Player::Start(SourceRef source, int32_t soundOutDevice) {
  Stop();
  // Every way out below drops `source`, so a refused source is released at once.
  if (source->status != kSourceReady || !device_) return false;
  limitPeak(source, kPeakCeiling);
  if (source->status != kSourceReady) return false;
  const int channels = source->channels < 1 ? 1 : source->channels;
  const int32_t rate = source->sampleRate;
  const int deviceId = soundOutDevice - 1;  // 0 → -1, the system's default device
  if (!device_->open(deviceId, rate, channels, false, bufferDone_) &&
      !device_->open(deviceId, rate, channels, true, bufferDone_))
    return false;

  std::unique_ptr<Session> s(new Session);
  s->channels = channels;
  s->bufferFrames = bufferFramesFor(rate);
  s->slotFrames = slotFramesFor(s->bufferFrames);
  const size_t areaSamples = static_cast<size_t>(s->slotFrames) * channels;
  s->data.reset(new int16_t[areaSamples * kPlayerSlots]());
  s->work.reset(new int32_t[areaSamples]());
  int prepared = 0;
  for (; prepared < kPlayerSlots; ++prepared) {
    if (!device_->prepare(prepared, s->area(prepared), static_cast<uint32_t>(areaSamples * 2))) break;
    s->slots[prepared].free = true;
  }
  if (prepared < kPlayerSlots) {
    for (int i = 0; i < prepared; ++i) device_->unprepare(i);
    device_->close();
    return false;
  }
  s->source = std::move(source);
  rate_ = rate;
  bufferFrames_ = s->bufferFrames;
  session_ = s.release();
  state_ = kPlayerActive;
  clearFlags();
  dryRuns_ = 0;
  playedPosition_ = session_->source->position();
  if (!feeder_->Start(0)) {  // an earlier feeder that never ended still holds the thread object
    Stop();
    return false;
  }
  ++starts_;
  if (listener_) {
    listener_->OnStarted(cookie_);
    listener_->OnPosition(positionMs(playedPosition_), cookie_);
  }
  return true;
}

void Player::stopThreads() {
  feeder_->Stop(kThreadStopMs);
  // The feeder stops its partner when it leaves; a feeder left behind would not, so stop it here too.
  watcher_->Stop(kThreadStopMs);
}

void Player::releaseSession() {
  Session* s = session_;
  session_ = nullptr;
  if (!s) return;
  bool allUnprepared = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kUnprepareLimitMs);
  for (int i = 0; i < kPlayerSlots; ++i) {
    UnprepareResult r = device_->unprepare(i);
    while (r == UnprepareResult::StillPlaying && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kUnprepareRetryMs));
      r = device_->unprepare(i);
    }
    if (r != UnprepareResult::Done) allUnprepared = false;
  }
  // A thread that is still there, or a header the device still holds, may touch the buffers and the
  // source later: they are then left allocated for good rather than freed under it.
  const bool threadsGone = !feeder_->hasThread() && !watcher_->hasThread();
  if (threadsGone && allUnprepared) {
    delete s;
  } else {
    static auto* abandoned = new std::vector<Session*>;  // kept reachable, never freed
    abandoned->push_back(s);
  }
}

void Player::Stop() {
  if (state_ == kPlayerStopped) return;
  stopThreads();
  device_->reset();
  releaseSession();
  device_->close();
  state_ = kPlayerStopped;
  playedPosition_ = 0;
  clearFlags();
  if (listener_) listener_->OnStopped(cookie_);
}

void Player::loopSnippet() {
  Session& s = *session_;
  const int32_t q = snippetQuarterFrames(s.bufferFrames);
  const size_t quarter = static_cast<size_t>(q) * s.channels;
  s.source->seek(playedPosition_);
  s.source->read(s.work.get(), q);
  int16_t* area = s.area(0);
  toPcm16(s.work.get(), area, static_cast<int64_t>(quarter));
  for (int k = 1; k < 4; ++k) std::memcpy(area + k * quarter, area, quarter * sizeof(int16_t));
  {
    std::lock_guard<std::mutex> lock(levelLock_);
    levelBytes(s.work.get(), q, s.channels, lastLevels_.data());
  }
  for (int i = 0; i < kPlayerSlots; ++i) {
    s.slots[i].free = true;
    device_->clearDone(i);
  }
  s.slots[0].free = false;
  s.slots[0].endPosition = playedPosition_;
  device_->write(0, static_cast<uint32_t>(4 * quarter * sizeof(int16_t)), kSnippetLoops);
}

void Player::PauseScrub() {
  if (state_ != kPlayerActive) return;
  stopThreads();
  device_->reset();
  loopSnippet();
  state_ = kPlayerActive | kPlayerScrub;
  clearFlags();
  if (listener_) {
    listener_->OnPaused(cookie_);
    listener_->OnPosition(positionMs(playedPosition_), cookie_);
  }
}

void Player::Resume() {
  if (!IsActive()) return;
  if (IsScrubPaused()) {
    device_->reset();  // ends the snippet loop
    // The snippet read a quarter buffer ahead: play on from the place heard, not after it.
    session_->source->seek(playedPosition_);
    state_ = kPlayerActive;
    clearFlags();
    feeder_->Start(0);
  }
  if (listener_) listener_->OnStarted(cookie_);
}

void Player::Seek(int32_t sample) {
  if (!IsActive()) return;
  stopThreads();
  device_->reset();
  session_->source->seek(sample);
  playedPosition_ = session_->source->position();
  clearFlags();
  if (IsScrubPaused()) {
    loopSnippet();
  } else {
    feeder_->Start(0);
  }
  if (listener_) listener_->OnPosition(positionMs(playedPosition_), cookie_);
}

void Player::feed(WorkerThread& self) {
  Session& s = *session_;
  for (int i = 0; i < kPlayerSlots; ++i) {
    s.slots[i].free = true;
    device_->clearDone(i);
  }
  raiseWatcher_ = false;
  watcher_->Start(0);
  int i = 0;
  bool raised = false;
  bool firstWrite = true;  // the device starts empty: only later writes can come too late
  SampleSource& source = *s.source;
  const int ch = s.channels;
  while (!self.StopRequested()) {
    refill_.reset();
    Slot& slot = s.slots[i];
    if (slot.free) {
      const int64_t remaining = int64_t{source.length()} - source.position();
      if (remaining < 1) {
        if (self.StopRequested()) break;
        // All written audio must be heard before the end is reported.
        const Slot& previous = s.slots[(i + kPlayerSlots - 1) % kPlayerSlots];
        bool stopped = false;
        while (!previous.free) {
          self.WaitForEventOrStop(refill_, 1000);
          refill_.reset();
          if (self.StopRequested()) {
            stopped = true;
            break;
          }
        }
        if (stopped) break;
        endReached_ = true;
        notifier_.Notify();
        break;
      }
      const int32_t n = static_cast<int32_t>(remaining < s.bufferFrames ? remaining : s.bufferFrames);
      source.read(s.work.get(), n);
      toPcm16(s.work.get(), s.area(i), int64_t{n} * ch);
      levelBytes(s.work.get(), n, ch, slot.levels.data());
      // The source's own position after the read: a looping source has wrapped round by then.
      slot.endPosition = source.position();
      slot.free = false;
      device_->write(i, static_cast<uint32_t>(n) * ch * 2, 0);
      const int previous = (i + kPlayerSlots - 1) % kPlayerSlots;
      if (!firstWrite && (s.slots[previous].free || device_->isDone(previous))) ++dryRuns_;
      firstWrite = false;
      i = (i + 1) % kPlayerSlots;
    } else {
      if (!raised) {
        raised = true;
        raiseWatcher_ = true;
        bufferDone_.set();  // wake the watcher so that it raises itself now
      }
      self.WaitForEventOrStop(refill_, 1000);
    }
  }
  watcher_->Stop(kThreadStopMs);
}

void Player::watch(WorkerThread& self) {
  Session& s = *session_;
  int j = 0;
  int completed = 0;
  bool raised = false;
  while (!self.StopRequested()) {
    if (!raised && raiseWatcher_) {
      raiseThreadToTimeCritical();
      raised = true;
    }
    bufferDone_.reset();
    Slot& slot = s.slots[j];
    if (!slot.free && device_->isDone(j)) {
      playedPosition_ = slot.endPosition;
      {
        std::lock_guard<std::mutex> lock(levelLock_);
        lastLevels_ = slot.levels;
      }
      device_->clearDone(j);
      slot.free = true;
      refill_.set();
      if (++completed > kWatcherRaiseAfter && !raised) {
        raiseThreadToTimeCritical();
        raised = true;
      }
      positionPending_ = true;
      notifier_.Notify();
      j = (j + 1) % kPlayerSlots;
    } else {
      self.WaitForEventOrStop(bufferDone_, 1000);
    }
  }
}

void Player::OnNotify() {
  if (state_ == kPlayerStopped) return;  // posted before a Stop
  if (endReached_) {
    if (listener_) listener_->OnPosition(positionMs(playedPosition_), cookie_);
    device_->drain();
    Stop();
    return;
  }
  if (positionPending_.exchange(false)) {
    std::array<uint8_t, 256> levels;
    {
      std::lock_guard<std::mutex> lock(levelLock_);
      levels = lastLevels_;
    }
    if (listener_) {
      listener_->OnPosition(positionMs(playedPosition_), cookie_);
      listener_->OnLevels(levels.data(), cookie_);
    }
  }
}

void Player::SetVolumeStep(int32_t step) { SetDeviceVolume(deviceVolumeForStep(step)); }
int32_t Player::VolumeStep() { return stepForDeviceVolume(DeviceVolume()); }
uint32_t Player::DeviceVolume() { return device_ ? device_->volume() : 0; }
void Player::SetDeviceVolume(uint32_t volume) {
  if (device_) device_->setVolume(volume);
}

}  // namespace tv
