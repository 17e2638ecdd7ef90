#include "commands/PluginCommand.h"

#include <algorithm>

#include "pipeline/Pump.h"
#include "store/BlockStreams.h"

namespace tv {

namespace {

TaskResult processCopy(const PluginStage& stage, const Sound& copy, Sound& out, const char* title,
                       IProgress& progress) {
  SourceRef input = openBlockReader(copy);
  SourceRef filtered = stage(input);
  // The plug-in's stage keeps the document's format; anything else would not fit back in place.
  if (filtered->sampleRate != copy.sampleRate || filtered->channels != copy.channels ||
      filtered->status != kSourceReady)
    return TaskResult::Failed;
  filtered->seek(0);
  // The copy holds what a 16-bit file can: the plug-in's output is limited to that range.
  SourceRef limited = filtered;
  limitPeak(limited, kPeakCeiling);
  TaskResult result = pumpIntoSound(title, out, limited, progress);
  if (result == TaskResult::Done && filtered->readStatus() != kSourceReady) result = TaskResult::Failed;
  if (result == TaskResult::Done && soundLength(out) != soundLength(copy)) result = TaskResult::Failed;
  return result;
}

}  // namespace

EffectCommandResult runPluginCommand(IEffectHost& host, const PluginCommandTexts& texts, const PluginChooser& choose) {
  AudioDocument* doc = host.activeDocument();
  if (!doc) return EffectCommandResult::NoDocument;
  int32_t start = std::min(doc->selectionStart, doc->selectionEnd);
  int32_t end = std::max(doc->selectionStart, doc->selectionEnd);
  const int32_t length = soundLength(doc->sound);
  if (start >= end) {
    start = 0;
    end = length;
    doc->selectionStart = 0;
    doc->selectionEnd = length;
  }
  host.stopPlayback();
  const PluginStage stage = choose();
  if (!stage) return EffectCommandResult::Cancelled;
  if (start >= end) return EffectCommandResult::Done;  // an empty document: nothing to process

  Sound copy;
  if (!copyRange(doc->sound, copy, start, end)) {
    host.prompts().show(texts.progressTitle, texts.failureMessage, BoxKind::Error);
    return EffectCommandResult::Failed;
  }
  Sound processed;
  const TaskResult result = host.runWithProgress(texts.progressTitle, [&](IProgress& progress) {
    return processCopy(stage, copy, processed, texts.progressTitle, progress);
  });
  if (result == TaskResult::Cancelled) return EffectCommandResult::RenderCancelled;
  if (result != TaskResult::Done) {
    host.prompts().show(texts.progressTitle, texts.failureMessage, BoxKind::Error);
    return EffectCommandResult::Failed;
  }
  host.beginEdit(*doc, texts.undoLabel);
  if (!replaceRange(doc->sound, start, end, processed)) {
    host.prompts().show(texts.progressTitle, texts.failureMessage, BoxKind::Error);
    return EffectCommandResult::Failed;
  }
  host.finishEdit(*doc, start, doc->sound.sampleRate / 2);
  return EffectCommandResult::Done;
}

}  // namespace tv
