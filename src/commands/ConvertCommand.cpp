#include "commands/ConvertCommand.h"

#include <algorithm>

#include "effects/FormatConversion.h"

namespace tv {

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
  const TaskResult result = host.runWithProgress(kConvertProgressText, [&](IProgress& progress) {
    progress.setText(0, kConvertProgressText);
    return convertSoundFormat(doc->sound, rate, channels, progress);
  });
  if (result == TaskResult::Cancelled) return ConvertResult::Cancelled;
  if (result != TaskResult::Done) return ConvertResult::Failed;
  const int32_t length = soundLength(doc->sound);
  for (int32_t* p : {&doc->selectionStart, &doc->selectionEnd, &doc->cursor, &doc->viewStart, &doc->viewEnd})
    *p = scalePosition(*p, oldRate, rate, length);
  host.finishEdit(*doc, doc->cursor, 0);
  return ConvertResult::Done;
}

}  // namespace tv
