// The wave-output player: plays a SampleSource through a WaveOutDevice with a ring of 64 buffers
// of 100 ms, reports the position heard and the levels to a listener on the interface thread, and
// pauses by looping a 25 ms snippet at the place last heard (scrub pause).
//
// Threads: the feeder reads the source, converts to 16 bits and writes free slots; the
// done-watcher retires completed slots, records the position heard and notifies the interface
// thread through a Notifier. Every Player operation runs on the interface thread and stops the
// feeder before it changes the source or the device.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "audio/PlayerMath.h"
#include "audio/WaveOutDevice.h"
#include "core/Notifier.h"
#include "core/WorkerThread.h"
#include "store/SampleStream.h"

namespace tv {

// What the player tells its owner, on the interface thread. The order of the operations is fixed.
class PlayerListener {
 public:
  virtual ~PlayerListener() = default;
  virtual void OnStarted(void* cookie) = 0;
  virtual void OnStopped(void* cookie) = 0;
  virtual void OnPaused(void* cookie) = 0;
  virtual void OnSpare(void* cookie) {}
  virtual void OnPosition(int32_t milliseconds, void* cookie) = 0;
  // `levels`: the channel count, then one level byte (int8, -127 silence) per channel.
  virtual void OnLevels(const uint8_t* levels, void* cookie) = 0;
};

enum PlayerState : uint16_t { kPlayerStopped = 0, kPlayerActive = 1, kPlayerScrub = 4 };

// Loop count of the scrub snippet: practically for ever.
constexpr uint32_t kSnippetLoops = 2147483647;

class Player final : public NotifyTarget {
 public:
  // Create on the interface thread (the notifier belongs to it). `device` may be null: every Start
  // then fails.
  Player(std::unique_ptr<WaveOutDevice> device, PlayerListener* listener, void* cookie);
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Plays `source` from its position on output "SoundOutDevice" `soundOutDevice` (0: the system's
  // default, n: device n - 1). False (and the source released) when the source is unusable or the
  // device cannot be opened.
  bool Start(SourceRef source, int32_t soundOutDevice = 0);
  void Stop();
  void PauseScrub();
  void Resume();
  void Seek(int32_t sample);

  bool IsActive() const { return (state_ & kPlayerActive) != 0; }
  bool IsScrubPaused() const { return (state_ & kPlayerScrub) != 0; }
  uint16_t State() const { return state_; }
  int32_t Position() const { return playedPosition_; }  // source frames, end of the audio last heard
  int32_t SampleRate() const { return rate_; }
  int32_t BufferFrames() const { return bufferFrames_; }
  // How often since Start the device had played every buffer written when the feeder wrote the next
  // (the feeder ran late and the device ran dry). Counted when the buffer before is found complete
  // just after a write, so a buffer that completes in that instant counts too: never too few.
  int32_t DryRuns() const { return dryRuns_; }
  // Playbacks started since the player was made: a short one can begin and end between two looks
  // at IsActive, the count still tells that it ran.
  int32_t Starts() const { return starts_; }

  void SetVolumeStep(int32_t step);
  int32_t VolumeStep();
  uint32_t DeviceVolume();
  void SetDeviceVolume(uint32_t volume);

  void setListener(PlayerListener* listener, void* cookie) { listener_ = listener; cookie_ = cookie; }
  WaveOutDevice* device() { return device_.get(); }

  void OnNotify() override;

 private:
  struct Slot {
    std::atomic<bool> free{true};
    int32_t endPosition = 0;
    std::array<uint8_t, 256> levels{};
  };
  // Everything one playback needs beside the device. A thread that would not stop keeps using it,
  // so it is then deliberately never freed.
  struct Session {
    SourceRef source;
    int channels = 1;
    int32_t bufferFrames = 20;
    int32_t slotFrames = 20;
    std::unique_ptr<int16_t[]> data;  // kPlayerSlots areas of slotFrames × channels
    std::unique_ptr<int32_t[]> work;  // slotFrames × channels
    Slot slots[kPlayerSlots];
    int16_t* area(int slot) { return data.get() + static_cast<size_t>(slot) * slotFrames * channels; }
  };
  class Feeder;
  class Watcher;

  void feed(WorkerThread& self);
  void watch(WorkerThread& self);
  void stopThreads();
  void loopSnippet();
  void clearFlags();
  int32_t positionMs(int32_t frames) const;
  void releaseSession();

  std::unique_ptr<WaveOutDevice> device_;
  PlayerListener* listener_;
  void* cookie_;
  std::atomic<uint16_t> state_{kPlayerStopped};
  int32_t rate_ = 44100;
  int32_t bufferFrames_ = 0;
  Session* session_ = nullptr;
  std::atomic<int32_t> playedPosition_{0};
  std::atomic<int32_t> dryRuns_{0};
  int32_t starts_ = 0;
  std::atomic<bool> endReached_{false};
  std::atomic<bool> positionPending_{false};
  std::atomic<bool> raiseWatcher_{false};
  std::mutex levelLock_;
  std::array<uint8_t, 256> lastLevels_{};
  Event bufferDone_{true};
  Event refill_{true};
  Notifier notifier_;
  // Last, so that they stop before anything they use goes.
  std::unique_ptr<Feeder> feeder_;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace tv
