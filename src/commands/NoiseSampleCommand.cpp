#include "commands/NoiseSampleCommand.h"

#include <algorithm>

#include "effects/NoiseReduction.h"
#include "store/BlockStreams.h"

namespace tv {

NoiseSampleResult runTakeNoiseSampleCommand(IEffectHost& host) {
  AudioDocument* doc = host.activeDocument();
  if (!doc) return NoiseSampleResult::NoDocument;
  int32_t start = std::min(doc->selectionStart, doc->selectionEnd);
  int32_t end = std::max(doc->selectionStart, doc->selectionEnd);
  if (start >= end) {
    start = 0;
    end = soundLength(doc->sound);
  }
  if (int64_t{end} - start > int64_t{doc->sound.sampleRate} * kNoiseSampleMaxSeconds) {
    host.prompts().show(kNoiseSampleTitle, kNoiseSampleTooLong, BoxKind::Error);
    return NoiseSampleResult::TooLong;
  }
  host.stopPlayback();
  // Taken into a profile of its own: a cancelled or failed run leaves the stored sample as it was.
  NoiseProfile profile;
  const TaskResult r = host.runWithProgress(kTakeNoiseSampleTitle, [&](IProgress& progress) {
    return takeNoiseProfile(openBlockReader(doc->sound), start, end, 90, progress, profile);
  });
  if (r == TaskResult::Cancelled) return NoiseSampleResult::Cancelled;
  if (r != TaskResult::Done || !profile.valid()) return NoiseSampleResult::Failed;
  sharedNoiseProfile() = std::move(profile);
  return NoiseSampleResult::Taken;
}

}  // namespace tv
