#include "app/ToneGenerator.h"

namespace tv {

ToneGeneratorResult runToneGenerator(IToneGeneratorHost& host) {
  const std::optional<std::string> line = host.settings().getValue(SettingsRoot::Machine, kTonewellKey, kTonewellValue);
  if (!line || line->find_first_not_of(" \t") == std::string::npos) {
    if (host.prompts().show(kTonewellMissingTitle, kTonewellMissingText, BoxKind::YesNoCancel) != BoxAnswer::Yes)
      return ToneGeneratorResult::Declined;
    host.openTonewellPage();
    return ToneGeneratorResult::PageOpened;
  }
  std::string error;
  std::unique_ptr<ChildProcess> child = host.start(*line, &error);
  if (!child) {
    host.prompts().show(kToneGeneratorTitle, error, BoxKind::Error);
    return ToneGeneratorResult::StartFailed;
  }
  ToneGeneratorResult outcome = ToneGeneratorResult::TimedOut;
  host.runWithProgress(kToneGeneratorTitle, [&](IProgress& progress) {
    progress.setText(0, kTonewellCloseLine1);
    progress.setText(1, kTonewellCloseLine2);
    // The budget counts slices, not the clock: a slow machine waits a little longer, never less.
    for (int waited = 0; waited < kTonewellWaitMs; waited += kTonewellSliceMs) {
      if (child->wait(kTonewellSliceMs)) {
        outcome = ToneGeneratorResult::Closed;
        return TaskResult::Done;
      }
      if (progress.pump()) {
        child->detach();  // Tonewell stays open with the user's work
        outcome = ToneGeneratorResult::Cancelled;
        return TaskResult::Cancelled;
      }
    }
    child->detach();
    return TaskResult::Done;
  });
  return outcome;
}

}  // namespace tv
