// The editor's audio burn: the "Burn CD" dialog with the "CDRecorder" settings (stored on OK), then
// the burn in the progress dialog, and its message when it fails. The region list's "Copier
// Zone(s) vers le CD..." and "Gravure du Cd" (all open documents) both come here; the data CD of
// "Copier Tous les Fichiers Ouverts vers le CD..." > "Données" goes through the file list first.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "core/win32/MessageBoxPrompts.h"
#include "store/SampleStream.h"

namespace tv {

using RunTaskFn = std::function<TaskResult(const std::string& title, const std::function<TaskResult(IProgress&)>& job)>;

// Returns what the burn came to (Cancelled as well when the dialog was cancelled).
TaskResult burnAudioTracks(HWND owner, IPrompts& prompts, const RunTaskFn& runTask, std::vector<SourceRef> tracks);

// "Graver des Fichiers": the file list (starting with `paths`), then the "Burn CD" dialog and the
// burn, or an ISO image file without a drive.
TaskResult burnFiles(HWND owner, IPrompts& prompts, const RunTaskFn& runTask, std::vector<std::string> paths);

}  // namespace tv
