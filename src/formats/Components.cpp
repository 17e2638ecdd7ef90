#include "formats/Components.h"

#include <map>
#include <mutex>

#include "core/File.h"
#include "formats/ComponentSearch.h"
#include "settings/Settings.h"

namespace tv {

namespace {

struct ComponentInfo {
  const char* name;
  const char* purpose;
  bool library;  // a library the program loads, not a program it runs
  bool encoder;  // needed to save rather than to open
};

const ComponentInfo kComponents[] = {
    {"oggdec", "décodeur Ogg Vorbis", false, false},
    {"flacdec", "décodeur FLAC", false, false},
    {"aacdec", "décodeur AAC", false, false},
    {"shndec", "décodeur Shorten", false, false},
    {"actdec", "décodeur des fichiers d'enregistreurs", false, false},
    {"amrdec", "décodeur AMR", false, false},
    {"dss32", "décodeur DSS", true, false},
    {"mp3el", "encodeur MP3", false, true},
    {"oggenc", "encodeur Ogg Vorbis", false, true},
    {"flacenc", "encodeur FLAC", false, true},
    {"aacenc", "encodeur AAC", false, true},
    {"amrenc", "encodeur AMR", false, true},
};

std::mutex g_lock;
std::map<std::string, std::string> g_overrides;
IComponentLocator* g_locator = nullptr;

const ComponentInfo* infoOf(const std::string& name) {
  for (const ComponentInfo& c : kComponents)
    if (name == c.name) return &c;
  return nullptr;
}

// "Le programme « oggdec » (décodeur Ogg Vorbis) est nécessaire pour ouvrir ce fichier, mais il
// est introuvable." and the like.
std::string missingSentence(const std::string& name, const ComponentInfo* info) {
  const bool library = info && info->library;
  std::string text = library ? "La bibliothèque « " : info ? "Le programme « " : "Le composant « ";
  text += name + " »";
  if (info) text += std::string(" (") + info->purpose + ")";
  text += info && info->encoder ? " est nécessaire pour enregistrer dans ce format" : " est nécessaire pour ouvrir ce fichier";
  text += library ? ", mais elle est introuvable." : ", mais il est introuvable.";
  return text;
}

// A stored path counts only while it names something that is there: the user is asked again for
// a component that was moved or removed.
std::optional<std::string> storedPath(const std::string& name) {
  ISettings& store = settingsStore();
  std::string path;
  if (store.readComponentPath(name, path) && fileExists(path)) return path;
  // The machine's entry is stale: the user's own (a located program) may still hold.
  auto user = store.getValue(SettingsRoot::User, componentKeyPath(name), "Path");
  if (user && !user->empty() && cutSettingText(*user) == *user && fileExists(*user)) return *user;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindComponent(const std::string& name) {
  if (auto stored = storedPath(name)) return stored;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_overrides.find(name);
    if (it != g_overrides.end() && fileExists(it->second)) return it->second;
  }
  return findSystemComponent(name);
}

void setComponentOverride(const std::string& name, const std::string& path) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (path.empty())
    g_overrides.erase(name);
  else
    g_overrides[name] = path;
}

void setComponentLocator(IComponentLocator* locator) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_locator = locator;
}

TaskResult EnsureComponent(const std::string& name, std::string* path, std::string* error) {
  if (auto found = FindComponent(name)) {
    if (path) *path = *found;
    return TaskResult::Done;
  }
  const ComponentInfo* info = infoOf(name);
  IComponentLocator* locator;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    locator = g_locator;
  }
  if (!locator) {
    if (error)
      *error = missingSentence(name, info) + (info && info->library ? " Installez-la" : " Installez-le") +
               ", puis indiquez son emplacement.";
    return TaskResult::Failed;
  }
  const std::string question = missingSentence(name, info) + "\n\nVoulez-vous indiquer où " +
                               (info && info->library ? "elle" : "il") + " se trouve ?";
  std::optional<std::string> chosen = locator->locate(name, question);
  if (!chosen || chosen->empty()) return TaskResult::Cancelled;
  if (!fileExists(*chosen)) {
    if (error) *error = "Le fichier « " + *chosen + " » est introuvable.";
    return TaskResult::Failed;
  }
  // Kept for the next time, under the component's own key (a refusal of the store only means the
  // user is asked again later).
  settingsStore().setValue(SettingsRoot::User, componentKeyPath(name), "Path", *chosen);
  if (path) *path = *chosen;
  return TaskResult::Done;
}

}  // namespace tv
