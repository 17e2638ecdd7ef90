#include "commands/EffectCommand.h"

#include "effects/EffectRender.h"
#include "effects/EnvelopePoints.h"

namespace tv {

EffectCommandResult runEffectCommand(IEffectHost& host, const EffectEntry& entry) {
  AudioDocument* doc = host.activeDocument();
  if (!doc) return EffectCommandResult::NoDocument;
  if (entry.needsStereo && doc->sound.channels != 2) {
    host.prompts().show(kStereoRequiredTitle, kStereoRequiredText, BoxKind::OkCancel);
    return EffectCommandResult::Refused;
  }
  const int32_t length = soundLength(doc->sound);
  // The stored ends in order; "no selection" is an empty range, not a reversed one.
  int32_t start = std::min(doc->selectionStart, doc->selectionEnd);
  int32_t end = std::max(doc->selectionStart, doc->selectionEnd);
  if (start >= end) {
    start = 0;
    end = length;
    doc->selectionStart = 0;
    doc->selectionEnd = length;
  }
  host.stopPlayback();

  EffectArgs args = readRemembered(entry, host.settings());
  if (entry.takesPoints)
    args.points = entry.pointFile ? loadPointFile(host.userFolder(), entry.pointFile) : loadEnvelopeFile(host.userFolder());
  if (entry.hasDialog()) {
    Sound preview;
    copyRange(doc->sound, preview, start, end);
    if (!host.runDialog(entry, args, preview)) return EffectCommandResult::Cancelled;
    // The dialog refuses what validate() refuses; anything else is brought into range here.
    sanitize(entry, args);
    writeRemembered(entry, args, host.settings());
    if (entry.takesPoints) {
      if (entry.pointFile)
        savePointFile(host.userFolder(), entry.pointFile, args.points);
      else
        saveEnvelopeFile(host.userFolder(), args.points);
    }
  }

  std::unique_ptr<RangeEffect> effect = entry.make(args);
  host.beginEdit(*doc, effect->undoLabel());
  const TaskResult result = host.runWithProgress(effect->name(), [&](IProgress& progress) {
    return renderSelection(doc->sound, start, end, *effect, progress);
  });
  if (result == TaskResult::Cancelled) return EffectCommandResult::RenderCancelled;
  if (result != TaskResult::Done) return EffectCommandResult::Failed;
  // The selection keeps its start; a render that changed the length keeps it inside the sound.
  const int32_t newLength = soundLength(doc->sound);
  if (doc->selectionEnd > newLength) doc->selectionEnd = newLength;
  if (doc->selectionStart > newLength) doc->selectionStart = newLength;
  const int32_t rate = doc->sound.sampleRate;
  if (entry.preroll == Preroll::None)
    host.finishEdit(*doc, 0, 0);
  else
    host.finishEdit(*doc, start, prerollFrames(entry.preroll, rate));
  return EffectCommandResult::Done;
}

}  // namespace tv
