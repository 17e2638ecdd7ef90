#include "effects/FormatConversion.h"

#include <algorithm>

#include "core/Int.h"
#include "store/BlockStreams.h"
#include "pipeline/Pump.h"

namespace tv {

int convertSoundFormat(Sound& sound, int32_t rate, int channels, IProgress& progress) {
  if (rate <= 0 || (channels != 1 && channels != 2)) return 2;
  if (sound.sampleRate == rate && sound.channels == channels) return 0;
  SourceRef reader = openBlockReader(sound);
  adaptFormat(reader, rate, channels);
  if (reader->sampleRate != rate || reader->channels != channels || reader->status != kSourceReady) return 2;
  Sound converted;
  const int result = pumpIntoSound(kConvertProgressText, converted, reader, progress);
  reader.reset();
  if (result != 0) return result;  // `converted` goes, and its blocks with it
  converted.sampleRate = rate;
  converted.channels = static_cast<uint8_t>(channels);
  assignSound(sound, converted);
  return 0;
}

namespace {

int32_t scalePosition(int32_t frame, int32_t from, int32_t to, int32_t limit) {
  const int64_t scaled = (int64_t{frame} * to + from / 2) / std::max(from, 1);
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, 0, limit));
}

}  // namespace

ConvertResult runConvertCommand(IEffectHost& host, int32_t rate, int channels) {
  AudioDocument* doc = host.activeDocument();
  if (!doc) return ConvertResult::NoDocument;
  if (doc->sound.sampleRate == rate && doc->sound.channels == channels) return ConvertResult::Unchanged;
  host.stopPlayback();
  const int32_t oldRate = doc->sound.sampleRate;
  host.beginEdit(*doc, kConvertUndoLabel);
  const int result = host.runWithProgress(kConvertProgressText, [&](IProgress& progress) {
    progress.setText(0, kConvertProgressText);
    return convertSoundFormat(doc->sound, rate, channels, progress);
  });
  if (result == 1) return ConvertResult::Cancelled;
  if (result != 0) return ConvertResult::Failed;
  const int32_t length = soundLength(doc->sound);
  for (int32_t* p : {&doc->selectionStart, &doc->selectionEnd, &doc->cursor, &doc->viewStart, &doc->viewEnd})
    *p = scalePosition(*p, oldRate, rate, length);
  host.finishEdit(*doc, doc->cursor, 0);
  return ConvertResult::Done;
}

}  // namespace tv
