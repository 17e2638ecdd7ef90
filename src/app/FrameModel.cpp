/*
 * Window-free decisions of the main frame. The working folder is built from a base path and the
 * settings, then openWorkingStore opens the block store there, falls back to the default folder
 * and reports each failure through the prompts. The other functions are pure: whether closing asks
 * first, clamping the client size, and formatting the status-line and information texts.
 */
#include "app/FrameModel.h"

#include <cstdio>

#include "core/Path.h"
#include "core/Prompts.h"
#include "document/AudioDocument.h"
#include "settings/ShellSettings.h"
#include "store/BlockStore.h"
#include "store/Sound.h"

namespace tv {

std::string defaultWorkingFolder(const std::string& appDataBase) {
  // An empty base becomes the drive root, so the default is then "C:\Holvane\Trelvox"; a failed
  // join at either step gives an empty string.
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

std::string openWorkingStore(BlockStore& store, ISettings& settings, const std::string& defaultFolder,
                             IPrompts& prompts) {
  const std::string configured = resolveWorkingFolder(settings, defaultFolder);
  std::string error;
  if (store.open(configured, &error)) return configured;
  std::string fallbackError;
  // The default folder is tried only when it differs from the configured one, so the same path is
  // never opened twice.
  if (configured != defaultFolder && store.open(defaultFolder, &fallbackError)) {
    prompts.show("Trelvox",
                 error + "\n\nLe dossier de travail par défaut \"" + defaultFolder +
                     "\" est utilisé. Vous pouvez choisir un autre dossier dans Options.",
                 BoxKind::Warning);
    return defaultFolder;
  }
  // When both attempts failed, both messages are shown, the configured folder's first.
  if (configured != defaultFolder) error += "\n" + fallbackError;
  prompts.show("Trelvox",
               error + "\n\nAucun fichier ne peut être ouvert ni créé tant qu'un dossier de travail utilisable "
                       "n'est pas choisi dans Options.",
               BoxKind::Warning);
  return std::string();
}

bool needsSavePrompt(const AudioDocument& doc) {
  if (doc.modified) return true;
  return !hasFileName(doc) && soundLength(doc.sound) > 0;
}

std::string savePromptText(const AudioDocument& doc) {
  return "Enregistrer les modifications sous \"" + displayName(doc) + "\"?";
}

void applyMinimumClient(int32_t& width, int32_t& height) {
  // Width and height use different thresholds: a width of 357 becomes 365 while 360 stays 360, and
  // a height of 304 becomes 305 while 305 stays.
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
  // Whole kibibytes are taken before dividing, so any remainder below 1024 bytes is dropped:
  // 1,572,864 bytes give 1536, then 1.50, printed as " 1.50".
  const double mb = static_cast<double>(freeBytes / 1024) / 1024.0;
  std::snprintf(buf, sizeof buf, "Espace Libre: %5.2f MB", mb);
  return buf;
}

}  // namespace tv
