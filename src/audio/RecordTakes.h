// What the recording dialog has recorded so far, and where each new take goes: from the start
// (restart), from where the last take began (re-record), or from any position (record there).
// A take replaces what lay from its start on; a take that recorded nothing changes nothing.
//
// The recorder writes each take into a block writer of its own; when it is stopped, the take is
// joined to what was recorded before it.
#pragma once
#include <cstdint>

#include "store/SampleStream.h"
#include "store/Sound.h"

namespace tv {

class RecordTakes {
 public:
  RecordTakes(int32_t sampleRate, int channels);
  ~RecordTakes();
  RecordTakes(const RecordTakes&) = delete;
  RecordTakes& operator=(const RecordTakes&) = delete;

  // The sink of a new take that begins at `position` (limited to 0 … length). An unusable sink
  // when the working folder cannot take a new block.
  SinkRef begin(int32_t position);
  // After the recorder was stopped (it released the sink): joins the take. False when the block
  // writer failed; what was recorded before stays as it was.
  bool end();
  bool taking() const { return taking_; }

  const Sound& sound() const { return sound_; }
  int32_t length() const { return soundLength(sound_); }
  int32_t takeStart() const { return takeStart_; }  // where the last take began
  int32_t sampleRate() const { return sound_.sampleRate; }
  int channels() const { return sound_.channels; }
  // Hands over what was recorded (left empty).
  void takeSound(Sound& to);

 private:
  Sound sound_;
  Sound piece_;
  SinkRef sink_;
  int32_t takeStart_ = 0;
  bool taking_ = false;
};

}  // namespace tv
