#include "app/FrameModel.h"

#include <cstdio>

#include "core/Path.h"
#include "document/AudioDocument.h"
#include "settings/ShellSettings.h"
#include "store/Sound.h"

namespace tv {

std::string defaultWorkingFolder(const std::string& appDataBase) {
  std::string base = appDataBase.empty() ? std::string("C:\\") : appDataBase;
  auto holvane = joinPath(base, "Holvane");
  if (!holvane) return std::string();
  auto folder = joinPath(*holvane, "Trelvox");
  return folder ? *folder : std::string();
}

std::string resolveWorkingFolder(ISettings& settings, const std::string& defaultFolder) {
  if (settings.readUserBool(kSettingsSection, kUseDefaultWorkingDir.key, kUseDefaultWorkingDir.fallback))
    return defaultFolder;
  std::string own = settings.readUserPath(kSettingsSection, kWorkingFolder.key);
  return own.empty() ? defaultFolder : own;
}

bool needsSavePrompt(const AudioDocument& doc) {
  if (doc.modified) return true;
  return !hasFileName(doc) && soundLength(doc.sound) > 0;
}

std::string savePromptText(const AudioDocument& doc) {
  return "Enregistrer les modifications sous \"" + displayName(doc) + "\"?";
}

void applyMinimumClient(int32_t& width, int32_t& height) {
  if (width < 358) width = 365;
  if (height <= 304) height = 305;
}

std::string statusRateText(int32_t rate, int channels) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "Taux d'Echantillonnage: %d   %s", static_cast<int>(rate),
                channels == 2 ? "Stereo" : "Mono");
  return buf;
}

std::string infoFormatText(int32_t rate, int channels) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d %s", static_cast<int>(rate), channels == 2 ? "Stereo" : "Mono");
  return buf;
}

std::string freeSpaceText(uint64_t freeBytes) {
  char buf[64];
  const double mb = static_cast<double>(freeBytes / 1024) / 1024.0;
  std::snprintf(buf, sizeof buf, "Espace Libre: %5.2f MB", mb);
  return buf;
}

}  // namespace tv
