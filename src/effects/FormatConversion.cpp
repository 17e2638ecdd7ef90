/*
 * Rejects a non-positive rate or a channel count other than 1 or 2, returns Done when nothing
 * differs, and otherwise streams the sound through a format-adapting reader into a fresh Sound
 * that replaces it only after a complete copy.
 */
#include "effects/FormatConversion.h"

#include "core/Int.h"
#include "store/BlockStreams.h"
#include "pipeline/Pump.h"

namespace tv {

TaskResult convertSoundFormat(Sound& sound, int32_t rate, int channels, IProgress& progress) {
  if (rate <= 0 || (channels != 1 && channels != 2)) return TaskResult::Failed;
  if (sound.sampleRate == rate && sound.channels == channels) return TaskResult::Done;
  SourceRef reader = openBlockReader(sound);
  adaptFormat(reader, rate, channels);
  // adaptFormat can leave another format or a non-ready status; either one means the target cannot
  // be reached.
  if (reader->sampleRate != rate || reader->channels != channels || reader->status != kSourceReady) return TaskResult::Failed;
  Sound converted;
  const TaskResult result = pumpIntoSound(kConvertProgressText, converted, reader, progress);
  reader.reset();
  if (result != TaskResult::Done) return result;  // `converted` goes, and its blocks with it
  converted.sampleRate = rate;
  converted.channels = static_cast<uint8_t>(channels);
  assignSound(sound, converted);
  return TaskResult::Done;
}

}  // namespace tv
