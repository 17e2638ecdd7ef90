// "Générateur d'Ambiance" (command 7002): starts the separate tone-generator program Tonewell and
// waits, under the progress dialog, for the user to close it. The document is not touched.
//  - The command line is the machine-wide value "RunTonewell" of Software\Holvane\Tonewell\Settings.
//  - Present: the program starts with its window shown; the progress lines ask the user to close it;
//    the wait ends when it ends, on Cancel (Tonewell keeps running: it is the user's program), or
//    after one hour.
//  - Absent: the question whether to get Tonewell now; on Yes its page in our documentation opens
//    in the browser.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "core/Process.h"
#include "core/Progress.h"
#include "core/Prompts.h"
#include "core/TaskResult.h"
#include "settings/Settings.h"

namespace tv {

constexpr const char* kTonewellKey = "Software\\Holvane\\Tonewell\\Settings";
constexpr const char* kTonewellValue = "RunTonewell";
constexpr const char* kToneGeneratorTitle = "Générateur d'Ambiance";
constexpr const char* kTonewellMissingTitle = "Tonewell est Exigé";
constexpr const char* kTonewellMissingText =
    "Le plugiciel gratuit Tonewell est nécessaire à la création d'ambiances. Voulez vous le télécharger maintenant?";
constexpr const char* kTonewellCloseLine1 = "Veuillez fermer Tonewell";
constexpr const char* kTonewellCloseLine2 = "pour poursuivre...";
// The longest wait, and the slice between two looks at the progress dialog.
constexpr int kTonewellWaitMs = 3600000;
constexpr int kTonewellSliceMs = 100;

class IToneGeneratorHost {
 public:
  virtual ~IToneGeneratorHost() = default;
  virtual ISettings& settings() = 0;
  virtual IPrompts& prompts() = 0;
  virtual TaskResult runWithProgress(const std::string& title, const std::function<TaskResult(IProgress&)>& job) = 0;
  // Starts the program with its window shown; null (and *error) when it cannot start.
  virtual std::unique_ptr<ChildProcess> start(const std::string& commandLine, std::string* error) = 0;
  // Opens the page about Tonewell in the browser.
  virtual void openTonewellPage() = 0;
};

enum class ToneGeneratorResult { Closed, Cancelled, TimedOut, StartFailed, PageOpened, Declined };

ToneGeneratorResult runToneGenerator(IToneGeneratorHost& host);

}  // namespace tv
