#include "cd/CdImport.h"

#include "cd/CdRead.h"
#include "store/BlockStreams.h"

namespace tv {

const char* const kNoCdDriveMessage =
    "Aucun lecteur CD-ROM n'a été détecté. Si ce message apparaît alors que vous avez un lecteur CD-ROM installé, "
    "veuillez lire le paragraphe de la rubrique d'Aide concernant le Chargement des Pistes du CD";

bool CdImport::countDrives() {
  driveCount_ = 0;
  host_.runTask("Insérez un CD dans les Lecteurs", [&](IProgress&) {
    driveCount_ = drives_.count();
    return TaskResult::Done;
  });
  if (driveCount_ <= 0) {
    driveCount_ = 0;
    prompts_.show("Trelvox", kNoCdDriveMessage, BoxKind::Error);
    return false;
  }
  return true;
}

std::vector<std::string> CdImport::driveLabels() const {
  std::vector<std::string> labels;
  for (int i = 0; i < driveCount_; ++i) labels.push_back(driveLabel(i));
  return labels;
}

TaskResult CdImport::selectDrive(int index) {
  disc_ = DiscRecord{};
  drive_ = index;
  if (index < 0 || index >= driveCount_) return TaskResult::Failed;
  TaskResult result = host_.runTask("Loading Track(s)", [&](IProgress& progress) {
    auto device = drives_.open(index);
    if (!device) return TaskResult::Failed;
    TaskResult toc = readTableOfContents(*device, progress, disc_);
    if (toc != TaskResult::Done || !settings_.lookup) return toc;
    lookupDisc(sockets_, progress, prompts_, settings_, disc_);
    return TaskResult::Done;  // the table of contents stands whatever the lookup gave
  });
  if (result == TaskResult::Done) {
    const std::string failure = cddbFailureMessage(settings_.lookup, disc_);
    if (!failure.empty()) prompts_.show("Trelvox", failure, BoxKind::Error);
  }
  return result;
}

std::vector<std::pair<std::string, std::string>> CdImport::rows() const {
  std::vector<std::pair<std::string, std::string>> r;
  for (const CdTrack& t : disc_.tracks) r.push_back({t.name, trackLengthText(t.seconds())});
  return r;
}

int CdImport::load(const std::vector<int>& tracks) {
  if (drive_ < 0 || drive_ > kMaxImportDrive || drive_ >= driveCount_) return 0;
  int opened = 0;
  std::string failed;
  for (int index : tracks) {
    if (index < 0 || static_cast<size_t>(index) >= disc_.tracks.size()) continue;
    const CdTrack& track = disc_.tracks[static_cast<size_t>(index)];
    Sound sound;
    bool written = false;
    TaskResult result = host_.runTask("Importer les Pistes du CD", [&](IProgress& progress) {
      auto device = drives_.open(drive_);
      if (!device) return TaskResult::Failed;
      SinkRef sink = openBlockWriter(sound, 44100, 2);
      if (!sink->usable()) return TaskResult::Failed;
      TaskResult r = ripTrack(*device, progress, disc_, static_cast<size_t>(index), *sink);
      written = sink->finish() && r == TaskResult::Done;
      return r == TaskResult::Done && !written ? TaskResult::Failed : r;
    });
    if (result == TaskResult::Cancelled) break;
    if (result == TaskResult::Done && written && host_.newDocument(sound, track.name)) {
      ++opened;
    } else {
      failed += "\n" + track.name;
    }
  }
  if (!failed.empty())
    prompts_.show("Erreur", "Ces pistes n'ont pas pu être lues depuis le CD :" + failed, BoxKind::Error);
  return opened;
}

}  // namespace tv
