// The recording mixer of an input device: the source lines of its wave-input destination, the
// choice of the line recorded and its volume (Windows mixer interface).
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <string>
#include <vector>

namespace tv {

class RecordMixer {
 public:
  RecordMixer() = default;
  ~RecordMixer() { close(); }
  RecordMixer(const RecordMixer&) = delete;
  RecordMixer& operator=(const RecordMixer&) = delete;

  // The mixer of input device `device` (0: the preferred one, n: device n - 1). No lines when the
  // device has no mixer.
  void open(int32_t device);
  void close();
  const std::vector<std::string>& lineNames() const { return names_; }
  // Makes line `index` the one recorded (the destination's selector, where it has one).
  bool selectLine(int index);
  // Volume of line `index` in percent of its range; `fallback` when it has no volume control.
  bool setVolume(int index, int32_t percent);
  int32_t volume(int index, int32_t fallback);

 private:
  bool volumeControl(int index, MIXERCONTROLW& control);
  HMIXER mixer_ = nullptr;
  MIXERLINEW destination_ = {};
  std::vector<MIXERLINEW> lines_;
  std::vector<std::string> names_;
};

}  // namespace tv
