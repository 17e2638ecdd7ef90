#include "cd/BurnChoices.h"

namespace tv {

const char* const kNoRecordableCd = "No recordable CD detected";
const char* const kNoIsoFileName = "Veuillez indiquer le nom du fichier image ISO à créer.";

const std::vector<int>& burnSpeeds() {
  static const std::vector<int> speeds = {-1, 1, 2, 4, 6, 8, 10, 12, 16, 20, 24, 32, 40, 52};
  return speeds;
}

std::string burnSpeedLabel(size_t index) {
  const std::vector<int>& s = burnSpeeds();
  if (index >= s.size()) return {};
  return s[index] < 0 ? "[MAX]" : std::to_string(s[index]) + "x";
}

size_t burnSpeedIndex(int speed) {
  const std::vector<int>& s = burnSpeeds();
  if (speed <= 0 || speed >= 0xFFFF) return 0;
  size_t best = 1;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] <= speed) best = i;
  return best;
}

RecorderSettings effectiveSettings(RecorderSettings settings, bool systemBurnerAvailable) {
  if (!systemBurnerAvailable) settings.internal = true;
  return settings;
}

BurnOutcome runAudioBurn(const RecorderSettings& settings, bool systemBurnerAvailable, ICdDrives& drives,
                         IProgress& progress, const Pause& pause, std::vector<SourceRef> tracks) {
  // The system's staging folder and wizard are not driven by this program: without a recordable
  // drive of the system's component the choice cannot burn, and says so.
  if (!settings.internal) return BurnOutcome::failed(kNoRecordableCd);
  (void)systemBurnerAvailable;
  return burnAudioCd(drives, progress, pause, settings, std::move(tracks));
}

BurnOutcome runDataBurn(const RecorderSettings& settings, ICdDrives& drives, IProgress& progress, const Pause& pause,
                        IDataImage& image) {
  if (!settings.internal) return BurnOutcome::failed(kNoRecordableCd);
  return burnDataCd(drives, progress, pause, settings, image);
}

BurnOutcome writeIsoImageFile(const DataBurnRequest& request, const IIsoClock& clock, IProgress& progress) {
  progress.setTitle("Writing CD Data");
  if (request.paths.empty()) return BurnOutcome::failed(kNoFilesToWrite);
  IsoLayout layout;
  std::string message;
  if (layout.build({request.paths, request.label, 0}, clock, message) != IsoBuildStatus::Ok)
    return BurnOutcome::failed(message);
  const TaskResult r = writeIsoFile(layout, request.isoPath, progress, message);
  if (r == TaskResult::Failed) return BurnOutcome::failed(message);
  return {r, {}};
}

bool addBurnPath(std::vector<std::string>& paths, const std::string& path) {
  std::string p = path;
  while (!p.empty() && (p.back() == ' ' || p.back() == '\t')) p.pop_back();
  while (p.size() > 1 && (p.back() == '\\' || p.back() == '/') && p[p.size() - 2] != ':') p.pop_back();
  if (p.empty()) return false;
  for (const std::string& q : paths)
    if (q == p) return false;
  paths.push_back(p);
  return true;
}

std::string dataBurnRequestProblem(const DataBurnRequest& request) {
  if (request.paths.empty()) return kNoFilesToWrite;
  if (request.toIsoFile && request.isoPath.empty()) return kNoIsoFileName;
  return {};
}

}  // namespace tv
