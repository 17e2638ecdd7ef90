// The sound-card output the player writes to: a wave-output device with a fixed set of buffer
// slots (64), each a prepared header over a data area the player owns. The Windows implementation
// is the WINMM one (win32/WinMmWaveOut.h); tests use a device of their own.
//
// Buffers complete in the order they were written. A completed buffer carries the device's done
// flag until the player clears it, and sets the event given to open(). reset() ends everything
// queued (each queued buffer becomes done), including a looping buffer.
#pragma once
#include <cstdint>
#include <memory>

namespace tv {

class Event;

enum class UnprepareResult { Done, StillPlaying, Failed };

class WaveOutDevice {
 public:
  virtual ~WaveOutDevice() = default;

  // Opens output device `deviceId` (-1: the system's default) for 16-bit PCM at `rate` with
  // `channels`; `mapped` allows the system to convert the format on the way. Every completed
  // buffer sets `bufferDone`. False when the device refuses.
  virtual bool open(int deviceId, int32_t rate, int channels, bool mapped, Event& bufferDone) = 0;
  // Prepares slot `slot` over `capacityBytes` bytes at `data` (which stays valid until unprepare).
  virtual bool prepare(int slot, int16_t* data, uint32_t capacityBytes) = 0;
  // Queues the first `bytes` of the slot. `loops` 0 plays it once; more repeats it that many times
  // (the scrub snippet). The slot's flags are set afresh on every write, so a loop never carries
  // over into a later use of the slot.
  virtual bool write(int slot, uint32_t bytes, uint32_t loops) = 0;
  virtual bool isDone(int slot) = 0;
  virtual void clearDone(int slot) = 0;
  virtual UnprepareResult unprepare(int slot) = 0;
  virtual void reset() = 0;
  // Waits (briefly) until what the device reported done has really been heard: devices report a
  // buffer done somewhat before its end leaves the speaker. Called before closing after the end.
  virtual void drain() {}
  virtual void close() = 0;
  virtual bool isOpen() const = 0;

  // Output volume, low word left, high word right (0 … 0xFFFF). Applies to the open device, or to
  // the chosen device when none is open.
  virtual bool setVolume(uint32_t volume) = 0;
  virtual uint32_t volume() = 0;
};

// The device the editor plays through: WINMM on Windows, none elsewhere (null).
std::unique_ptr<WaveOutDevice> createSystemWaveOut();

// Raises the calling thread to time-critical priority (the threads that keep the device fed).
void raiseThreadToTimeCritical();

}  // namespace tv
