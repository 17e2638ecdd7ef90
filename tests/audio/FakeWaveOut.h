// A wave-output device for the player's tests: it keeps what it was given, completes buffers in
// order when the test says so (manual) or at a pace of its own (clocked), and records what was
// heard, so that tests compare it with the source.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/WaveOutDevice.h"

namespace tvtest {

class FakeWaveOut final : public tv::WaveOutDevice {
 public:
  struct OpenCall {
    int deviceId;
    int32_t rate;
    int channels;
    bool mapped;
  };
  struct WriteCall {
    int slot;
    uint32_t bytes;
    uint32_t loops;
  };

  FakeWaveOut() = default;
  ~FakeWaveOut() override;

  // Behaviour, set before use.
  int refuseOpens = 0;          // so many opens fail, then they succeed
  bool refuseUnmapped = false;  // opens without format mapping fail
  bool refuseAll = false;
  int stillPlayingAnswers = 0;  // unprepare answers "still playing" so many times in all

  bool open(int deviceId, int32_t rate, int channels, bool mapped, tv::Event& bufferDone) override;
  bool prepare(int slot, int16_t* data, uint32_t capacityBytes) override;
  bool write(int slot, uint32_t bytes, uint32_t loops) override;
  bool isDone(int slot) override;
  void clearDone(int slot) override;
  tv::UnprepareResult unprepare(int slot) override;
  void reset() override;
  void close() override;
  bool isOpen() const override;
  bool setVolume(uint32_t volume) override;
  uint32_t volume() override;

  // Completes the oldest queued buffer (not a looping one); false when there is none.
  bool completeNext();
  // Completes buffers until none is queued (or only a loop), returns how many.
  int completeAll();
  // Completes buffers by itself, `speedup` times faster than real time.
  void startClock(double speedup);
  void stopClock();

  // What was observed.
  std::vector<OpenCall> opens();
  std::vector<WriteCall> writes();
  std::vector<int16_t> heard();     // the data of every completed buffer, in order
  std::vector<int16_t> loopData();  // what the last looping buffer holds
  bool looping();                   // a looping buffer is queued
  size_t queued();
  int resets();
  int closes();
  int prepared();                   // slots prepared now
  uint32_t capacityBytes(int slot);
  // Waits until `frames` frames were heard (clocked), false after `ms`.
  bool waitHeard(size_t samples, int ms);

 private:
  struct Header {
    int16_t* data = nullptr;
    uint32_t capacity = 0;
    uint32_t bytes = 0;
    uint32_t loops = 0;
    bool prepared = false;
    bool done = false;
    bool queued = false;
  };
  bool completeLocked();
  void clockLoop(double speedup);

  mutable std::mutex lock_;
  std::condition_variable changed_;
  tv::Event* bufferDone_ = nullptr;
  bool open_ = false;
  int32_t rate_ = 0;
  int channels_ = 1;
  Header headers_[64];
  std::deque<int> queue_;
  std::vector<OpenCall> opens_;
  std::vector<WriteCall> writes_;
  std::vector<int16_t> heard_;
  std::vector<int16_t> loopData_;
  int resets_ = 0, closes_ = 0;
  uint32_t volume_ = 0xFFFFFFFF;
  std::thread clock_;
  std::atomic<bool> clockStop_{false};
};

}  // namespace tvtest
