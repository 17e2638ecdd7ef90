#include "cli/IsoCommand.h"

#include <iostream>

#include "cd/IsoImage.h"
#include "cli/CliCommands.h"
#include "cli/ExitCode.h"

namespace tv::cli {
namespace {

const char* kIsoUsage = "Utilisation : trelvox-cli iso SORTIE.iso [--label NOM] CHEMIN...\n";

}  // namespace

int runIsoCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress) {
  std::string outPath, label;
  std::vector<std::string> paths;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && a == "--label") {
      if (i + 1 >= args.size()) {
        err << "Valeur manquante après --label.\n" << kIsoUsage;
        return kExitFailed;
      }
      label = args[++i];
    } else if (!optionsEnded && a.rfind("--", 0) == 0) {
      err << "Option inconnue : " << a << "\n" << kIsoUsage;
      return kExitFailed;
    } else if (outPath.empty()) {
      outPath = a;
    } else {
      paths.push_back(a);
    }
  }
  if (outPath.empty()) {
    err << kIsoUsage;
    return kExitFailed;
  }
  IsoRequest request;
  request.paths = paths;
  request.label = label;
  IsoLayout layout;
  std::string message;
  if (layout.build(request, systemIsoClock(), message) != IsoBuildStatus::Ok) {
    err << message << "\n";
    return kExitFailed;
  }
  HeadlessProgress progress = progressLine(showProgress, err);
  const TaskResult result = writeIsoFile(layout, outPath, progress, message);
  if (showProgress) err << "\n";
  if (result != TaskResult::Done) {
    err << message << "\n";
    return kExitFailed;
  }
  out << layout.totalSectors() << " secteurs écrits dans " << outPath << "\n";
  return kExitDone;
}

}  // namespace tv::cli
