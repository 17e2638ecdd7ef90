// The sound-card input the recorder reads: a wave-input device with a ring of buffers that it
// fills in the order they were queued. The Windows implementation is the WINMM one
// (win32/WinMmWaveIn.cpp); tests use a device of their own that fills buffers from a signal.
//
// A filled buffer carries the device's done flag and its byte count until it is queued again, and
// sets the event given to open(). reset() ends recording and marks every queued buffer done, with
// what it had received so far.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class Event;

class WaveInDevice {
 public:
  virtual ~WaveInDevice() = default;

  // Opens input device `deviceId` (-1: the system's preferred device) for 16-bit PCM at `rate`
  // with `channels`; `mapped` lets the system convert the format on the way. Every filled buffer
  // sets `bufferFilled`. False when the device refuses.
  virtual bool open(int deviceId, int32_t rate, int channels, bool mapped, Event& bufferFilled) = 0;
  // Prepares buffer `index` over `bytes` bytes at `data` (valid until unprepare) and queues it.
  virtual bool prepareAndQueue(int index, int16_t* data, uint32_t bytes) = 0;
  // Queues a buffer again after its contents were taken (its done flag is cleared).
  virtual bool requeue(int index) = 0;
  virtual bool start() = 0;
  virtual bool isDone(int index) = 0;
  virtual uint32_t bytesRecorded(int index) = 0;
  virtual void reset() = 0;
  virtual void unprepare(int index) = 0;
  virtual void close() = 0;
};

// The device the editor records from: WINMM on Windows, none elsewhere (null).
std::unique_ptr<WaveInDevice> createSystemWaveIn();

// The names of the input devices, in device order (empty where there are none).
std::vector<std::string> waveInDeviceNames();

}  // namespace tv
