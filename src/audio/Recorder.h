// The recorder: reads a wave-input device through a ring of 32 buffers of 100 ms on a thread of
// its own, removes the DC offset, measures the level of each buffer and writes into a sink,
// waiting for sound before it records (armed), cutting long pauses (voice-activated) and, when
// stopped, the silence after the last sound.
//
// Positions are frames of the sink. A take is what one Start … Stop writes; it begins where the
// sink stood at Start, and nothing the recorder does to the sink ever reaches below that.
// Every Recorder operation runs on the interface thread; the input thread reports through a
// Notifier.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/RecorderMath.h"
#include "audio/WaveInDevice.h"
#include "core/Notifier.h"
#include "core/WorkerThread.h"
#include "store/SampleStream.h"

namespace tv {

enum RecorderMode : int { kRecorderIdle = 0, kRecorderArmed = 1, kRecorderRecording = 2 };

// What the recorder tells its owner, on the interface thread.
class RecorderListener {
 public:
  virtual ~RecorderListener() = default;
  // Recording started; the take begins at `position` (sink frames).
  virtual void OnRecordStarted(int32_t position) = 0;
  virtual void OnRecordStopped() = 0;
  // The sink's position and the mode (armed or recording) after a change or a buffer.
  virtual void OnRecordPosition(int32_t position, int mode) = 0;
  // `levels`: the channel count, then one level byte (int8, -127 silence) per channel.
  virtual void OnRecordLevels(const uint8_t* levels) = 0;
};

class Recorder final : public NotifyTarget {
 public:
  // Create on the interface thread. `device` may be null: every Start then fails.
  Recorder(std::unique_ptr<WaveInDevice> device, RecorderListener* listener);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Input device: 0 the system's preferred device, n device n - 1.
  void setDevice(int32_t device) { deviceIndex_ = device; }
  // Longest take in ms (0: none); reaching it stops the recording.
  void setMaximumMs(int32_t ms) { maximumMs_ = ms; }

  // Records into `sink` from its present position: armed until a buffer reaches `threshold` dB
  // (-127: at once), then recording; a pause longer than `pauseLimitMs` is cut to 450 ms and the
  // recorder waits for sound again. Stops a running recording first. False (and the sink
  // released) when the sink is unusable or the device cannot be opened and started.
  bool Start(SinkRef sink, int8_t threshold, int32_t pauseLimitMs);
  // Stops the input thread, then cuts the silence after the last sound of this take (keeping
  // 50 ms) and releases the sink.
  void Stop();

  int mode() const { return mode_; }
  bool active() const { return mode_ != kRecorderIdle; }
  int32_t position() const { return position_; }   // sink frames
  int32_t takeStart() const { return takeStart_; }  // where this take began
  int32_t sampleRate() const { return rate_; }
  uint64_t buffersTaken() const { return buffersTaken_; }  // buffers read so far in this take

  void OnNotify() override;

 private:
  class InputThread;
  void run(WorkerThread& self);
  void takeBuffer(int32_t* samples, int32_t frames);
  void write(const int32_t* samples, int32_t frames);

  std::unique_ptr<WaveInDevice> device_;
  RecorderListener* listener_;
  int32_t deviceIndex_ = 0;
  int32_t maximumMs_ = 0;

  // Set by Start, used by the input thread.
  SinkRef sink_;
  int32_t rate_ = 44100;
  int channels_ = 1;
  int8_t threshold_ = -24;
  int8_t silenceThreshold_ = -28;
  int64_t pauseLimitFrames_ = 0;
  int64_t maximumFrames_ = 0;
  DcBlocker dc_{44100, 1};
  std::vector<int32_t> preroll_;  // the last quiet buffer while armed
  int32_t prerollFrames_ = 0;

  std::atomic<int> mode_{kRecorderIdle};
  std::atomic<bool> started_{false};   // the thread got as far as recording (or failed: mode 0)
  std::atomic<int32_t> position_{0};
  std::atomic<int32_t> takeStart_{0};
  std::atomic<int32_t> lastSound_{0};  // end of the last buffer at or above the silence threshold
  std::atomic<bool> reachedRecording_{false};
  std::atomic<bool> limitReached_{false};
  std::atomic<bool> stateChanged_{false};
  std::atomic<bool> levelsPending_{false};
  std::atomic<bool> endedItself_{false};
  std::atomic<uint64_t> buffersTaken_{0};
  std::mutex levelLock_;
  std::array<uint8_t, 256> levels_{};
  Event startedEvent_{true};
  Event bufferFilled_{true};
  Notifier notifier_;
  std::unique_ptr<InputThread> thread_;  // last: stops before anything it uses goes
};

}  // namespace tv
