#include "app/win32/BurnFlow.h"

#include "app/win32/WindowObject.h"
#include "cd/BurnChoices.h"
#include "cd/CdDrives.h"
#include "cd/win32/BurnDialog.h"
#include "cd/win32/BurnFilesDialog.h"
#include "settings/Settings.h"

namespace tv {

TaskResult burnAudioTracks(HWND owner, IPrompts& prompts, const RunTaskFn& runTask, std::vector<SourceRef> tracks) {
  std::unique_ptr<ICdDrives> drives = editorCdRecorders();
  const bool system = systemBurnerAvailable();
  RecorderSettings settings = readRecorderSettings(settingsStore());
  if (!runBurnDialog(owner, appInstance(), *drives, system, settings)) return TaskResult::Cancelled;
  writeRecorderSettings(settingsStore(), settings);
  BurnOutcome outcome;
  runTask("Recording CD Audio", [&](IProgress& progress) {
    // The waits between polls of the drive: short sleeps, the progress pumped by the burner.
    const Pause pause = [](uint32_t ms) { Sleep(ms); };
    outcome = runAudioBurn(settings, system, *drives, progress, pause, std::move(tracks));
    return outcome.result;
  });
  if (outcome.result == TaskResult::Failed && !outcome.message.empty())
    prompts.show("Burn CD", outcome.message, BoxKind::Error);
  return outcome.result;
}

TaskResult burnFiles(HWND owner, IPrompts& prompts, const RunTaskFn& runTask, std::vector<std::string> paths) {
  DataBurnRequest request;
  request.paths = std::move(paths);
  if (!runBurnFilesDialog(owner, appInstance(), request)) return TaskResult::Cancelled;
  BurnOutcome outcome;
  if (request.toIsoFile) {
    runTask("Writing CD Data", [&](IProgress& progress) {
      outcome = writeIsoImageFile(request, systemIsoClock(), progress);
      return outcome.result;
    });
  } else {
    std::unique_ptr<ICdDrives> drives = editorCdRecorders();
    const bool system = systemBurnerAvailable();
    RecorderSettings settings = readRecorderSettings(settingsStore());
    if (!runBurnDialog(owner, appInstance(), *drives, system, settings)) return TaskResult::Cancelled;
    writeRecorderSettings(settingsStore(), settings);
    auto image = isoDataImage(request.paths, request.label, systemIsoClock());
    runTask("Writing CD Data", [&](IProgress& progress) {
      const Pause pause = [](uint32_t ms) { Sleep(ms); };
      outcome = runDataBurn(settings, *drives, progress, pause, *image);
      return outcome.result;
    });
  }
  if (outcome.result == TaskResult::Failed && !outcome.message.empty())
    prompts.show(request.toIsoFile ? "Graver des Fichiers" : "Burn CD", outcome.message, BoxKind::Error);
  return outcome.result;
}

}  // namespace tv
