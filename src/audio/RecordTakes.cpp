#include "audio/RecordTakes.h"

#include "store/BlockStreams.h"

namespace tv {

RecordTakes::RecordTakes(int32_t sampleRate, int channels)
    : sound_(sampleRate, static_cast<uint8_t>(channels)), piece_(sampleRate, static_cast<uint8_t>(channels)) {}

RecordTakes::~RecordTakes() {
  // A writer still held elsewhere refers to piece_: complete it while piece_ exists.
  if (taking_) sink_->finish();
}

SinkRef RecordTakes::begin(int32_t position) {
  if (taking_) end();
  const int32_t length = soundLength(sound_);
  takeStart_ = position < 0 ? 0 : position > length ? length : position;
  clearSound(piece_);
  sink_ = openBlockWriter(piece_, sound_.sampleRate, sound_.channels);
  taking_ = true;
  return sink_;
}

bool RecordTakes::end() {
  if (!taking_) return true;
  taking_ = false;
  const bool ok = sink_->finish() && !sink_->failed();
  sink_.reset();
  if (!ok || soundLength(piece_) == 0) {
    clearSound(piece_);
    return ok;
  }
  deleteTail(sound_, takeStart_);
  const bool joined = insertSound(sound_, takeStart_, piece_);
  clearSound(piece_);
  return joined;
}

void RecordTakes::takeSound(Sound& to) {
  end();
  assignSound(to, sound_);
  sound_ = Sound(to.sampleRate, to.channels);
}

}  // namespace tv
