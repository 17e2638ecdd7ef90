#include "commands/DirectXCommand.h"

#include <algorithm>

#include "pipeline/Pump.h"
#include "store/BlockStreams.h"

namespace tv {

EffectCommandResult runDirectXCommand(IEffectHost& host, const DmoChooser& choose) {
  AudioDocument* doc = host.activeDocument();
  if (!doc) return EffectCommandResult::NoDocument;
  int32_t start = std::min(doc->selectionStart, doc->selectionEnd);
  int32_t end = std::max(doc->selectionStart, doc->selectionEnd);
  if (start >= end) {
    start = 0;
    end = soundLength(doc->sound);
    doc->selectionStart = start;
    doc->selectionEnd = end;
  }
  host.stopPlayback();
  IDmo* dmo = choose();
  if (!dmo) return EffectCommandResult::Cancelled;

  Sound selection;
  if (!copyRange(doc->sound, selection, start, end)) {
    host.prompts().show(kDirectXFailureCaption, kDirectXFailureText, BoxKind::Error);
    return EffectCommandResult::Failed;
  }
  // The result goes to a sound of its own: the copy is what the reader streams from.
  Sound processed;
  const TaskResult result = host.runWithProgress(kDirectXProgressTitle, [&](IProgress& progress) {
    SourceRef filter = makeSource<DmoFilter>(openBlockReader(selection), *dmo);
    return pumpIntoSound(kDirectXProgressTitle, processed, filter, progress);
  });
  if (result == TaskResult::Cancelled) return EffectCommandResult::RenderCancelled;
  if (result != TaskResult::Done || soundLength(processed) != end - start) {
    host.prompts().show(kDirectXFailureCaption, kDirectXFailureText, BoxKind::Error);
    return EffectCommandResult::Failed;
  }
  host.beginEdit(*doc, kDirectXUndoLabel);
  if (!replaceRange(doc->sound, start, end, processed)) {
    host.prompts().show(kDirectXFailureCaption, kDirectXFailureText, BoxKind::Error);
    return EffectCommandResult::Failed;
  }
  host.finishEdit(*doc, start, prerollFrames(Preroll::HalfSecond, doc->sound.sampleRate));
  return EffectCommandResult::Done;
}

}  // namespace tv
