#include "cli/CdCommand.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "cd/CdDrives.h"
#include "cd/CdRead.h"
#include "cd/CddbLookup.h"
#include "cd/SimulatedDrive.h"
#include "cli/CliCommands.h"
#include "cli/ExitCode.h"
#include "core/Replacement.h"
#include "formats/WavWriter.h"
#include "net/SocketApi.h"

namespace tv::cli {
namespace {

const char* kCdUsage =
    "Utilisation :\n"
    "  trelvox-cli cd toc CUE|--drive N [--cddb SERVEUR[:PORT]] [--email ADRESSE]\n"
    "  trelvox-cli cd id CUE|--drive N\n"
    "  trelvox-cli cd rip CUE|--drive N --track N SORTIE.wav\n";

// Prompts of a command line: the box's text goes to the error stream.
class StreamPrompts final : public IPrompts {
 public:
  explicit StreamPrompts(std::ostream& err) : err_(err) {}
  BoxAnswer show(const std::string&, const std::string& text, BoxKind) override {
    err_ << text << "\n";
    return BoxAnswer::Ok;
  }

 private:
  std::ostream& err_;
};

bool parseCount(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::atoi(text.c_str());
  return value >= low && value <= high;
}

}  // namespace

int runCdCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress) {
  if (args.empty() || (args[0] != "toc" && args[0] != "id" && args[0] != "rip")) {
    err << kCdUsage;
    return kExitFailed;
  }
  const std::string& action = args[0];
  std::string cue, outPath;
  int drive = -1, track = 0;
  CddbSettings cddb;
  cddb.lookup = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if ((a == "--drive" || a == "--track" || a == "--cddb" || a == "--email") && !hasValue) {
      err << "Valeur manquante après " << a << ".\n" << kCdUsage;
      return kExitFailed;
    }
    if (a == "--drive") {
      if (!parseCount(args[++i], 0, 25, drive)) {
        err << "Numéro de lecteur invalide : " << args[i] << "\n";
        return kExitFailed;
      }
    } else if (a == "--track") {
      if (!parseCount(args[++i], 1, 99, track)) {
        err << "Numéro de piste invalide : " << args[i] << "\n";
        return kExitFailed;
      }
    } else if (a == "--cddb") {
      cddb.lookup = true;
      cddb.server = args[++i];
    } else if (a == "--email") {
      cddb.email = args[++i];
      if (!validCddbEmail(cddb.email)) {
        err << "Adresse électronique invalide : " << cddb.email << "\n";
        return kExitFailed;
      }
    } else if (!a.empty() && a[0] == '-') {
      err << "Option inconnue : " << a << "\n" << kCdUsage;
      return kExitFailed;
    } else if (cue.empty() && drive < 0) {
      cue = a;
    } else if (action == "rip" && outPath.empty()) {
      outPath = a;
    } else {
      err << "Argument en trop : " << a << "\n" << kCdUsage;
      return kExitFailed;
    }
  }
  if ((cue.empty() && drive < 0) || (!cue.empty() && drive >= 0) || (action == "rip" && (outPath.empty() || track == 0))) {
    err << kCdUsage;
    return kExitFailed;
  }

  std::unique_ptr<IScsiDevice> device;
  if (!cue.empty()) {
    std::string reason;
    device = SimulatedDrive::open(cue, reason);
    if (!device) {
      err << reason << "\n";
      return kExitFailed;
    }
  } else {
    auto drives = systemCdDrives();
    if (drive >= drives->count() || !(device = drives->open(drive))) {
      err << "Le lecteur CD-ROM " << drive + 1 << " est introuvable ou inaccessible.\n";
      return kExitFailed;
    }
  }

  HeadlessProgress quiet;
  DiscRecord disc;
  if (readTableOfContents(*device, quiet, disc) != TaskResult::Done) {
    err << "Impossible de lire la table des matières du disque.\n";
    return kExitFailed;
  }
  if (action == "id") {
    out << cddbDiscIdText(disc) << "\n" << cddbQueryLine(disc);
    return kExitDone;
  }
  if (action == "toc") {
    if (cddb.lookup) {
      StreamPrompts prompts(err);
      lookupDisc(systemSockets(), quiet, prompts, cddb, disc);
      const std::string failure = cddbFailureMessage(true, disc);
      if (!failure.empty()) err << failure << "\n";
      if (!disc.artist.empty() || !disc.title.empty()) out << "disc " << disc.artist << " / " << disc.title << "\n";
    }
    out << "tracks " << disc.tracks.size() << "\nleadout " << disc.leadOut << "\n";
    for (const CdTrack& t : disc.tracks)
      out << t.number << " " << (t.data ? "data" : "audio") << " " << t.start << " " << t.end << " "
          << trackLengthText(t.seconds()) << " " << t.name << "\n";
    return kExitDone;
  }

  if (static_cast<size_t>(track) > disc.tracks.size()) {
    err << "Le disque n'a pas de piste " << track << ".\n";
    return kExitFailed;
  }
  Replacement output;
  const ReplacementStatus begun = output.begin(outPath);
  if (begun != ReplacementStatus::Ready) {
    err << replacementMessage(begun, outPath) << "\n";
    return kExitFailed;
  }
  TaskResult result;
  {
    SinkRef sink = CreatePcmWavSink(output.temporaryPath(), 44100, 2, 16);
    if (!sink->usable()) {
      err << replacementMessage(ReplacementStatus::CannotCreate, outPath) << "\n";
      return kExitFailed;
    }
    HeadlessProgress progress = progressLine(showProgress, err);
    result = ripTrack(*device, progress, disc, static_cast<size_t>(track - 1), *sink);
    if (showProgress) err << "\n";
    if (!sink->finish() && result == TaskResult::Done) {
      err << diskFullMessage(outPath) << "\n";
      return kExitFailed;
    }
  }
  if (result != TaskResult::Done) {
    err << "La piste " << track << " n'a pas pu être lue.\n";
    return kExitFailed;
  }
  if (!output.commit()) {
    err << diskFullMessage(outPath) << "\n";
    return kExitFailed;
  }
  return kExitDone;
}

}  // namespace tv::cli
