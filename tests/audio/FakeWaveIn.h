// A wave-input device for the recorder's tests: it fills queued buffers, in order, from a signal
// the test gives (16-bit interleaved), as fast as the recorder queues them. What the signal holds
// back is delivered only when the device is reset, as a real device hands over what it had
// received by then. Opening can be refused or made slow.
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "audio/WaveInDevice.h"

namespace tvtest {

class FakeWaveIn final : public tv::WaveInDevice {
 public:
  struct OpenCall {
    int deviceId;
    int32_t rate;
    int channels;
    bool mapped;
  };

  // Behaviour, set before use.
  bool refuseUnmapped = false;
  bool refuseAll = false;
  bool refuseStart = false;
  int openDelayMs = 0;

  // The signal to deliver; `heldBackFrames` of its end arrive only with reset().
  void setSignal(std::vector<int16_t> samples, int channels, int32_t heldBackFrames = 0);

  bool open(int deviceId, int32_t rate, int channels, bool mapped, tv::Event& bufferFilled) override;
  bool prepareAndQueue(int index, int16_t* data, uint32_t bytes) override;
  bool requeue(int index) override;
  bool start() override;
  bool isDone(int index) override;
  uint32_t bytesRecorded(int index) override;
  void reset() override;
  void unprepare(int index) override;
  void close() override;

  std::vector<OpenCall> opens();
  std::vector<uint32_t> preparedSizes();  // bytes of each buffer prepared at the last open
  int prepared();                         // buffers prepared now
  bool isOpen();
  size_t delivered();                     // signal frames delivered so far

 private:
  struct Buffer {
    int16_t* data = nullptr;
    uint32_t capacity = 0;
    uint32_t recorded = 0;
    bool prepared = false;
    bool done = false;
  };
  void fillLocked(bool flush);

  std::mutex lock_;
  tv::Event* filled_ = nullptr;
  bool open_ = false, started_ = false;
  int channels_ = 1;
  Buffer buffers_[32];
  std::deque<int> queue_;
  std::vector<int16_t> signal_;
  size_t next_ = 0;        // samples delivered
  size_t available_ = 0;   // samples deliverable before a reset
  std::vector<OpenCall> opens_;
  std::vector<uint32_t> sizes_;
};

}  // namespace tvtest
