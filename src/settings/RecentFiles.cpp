#include "settings/RecentFiles.h"

#include <algorithm>

#include "core/Path.h"

namespace tv {

namespace {

const char* const kRecentSection = "Recent";

bool sameTextIgnoringCase(const std::string& a, const std::string& b) { return asciiLower(a) == asciiLower(b); }

int64_t storedDate(ISettings& settings, int slot, int64_t fallback) {
  std::string text = settings.readUserString(kRecentSection, recentFileDateKey(slot), std::string());
  return text.empty() ? fallback : parseSettingInt(text);
}

size_t charCount(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string firstChars(const std::string& text, size_t count) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == count) return text.substr(0, i);
    ++chars;
  }
  return text;
}

}  // namespace

std::string recentFileKey(int slot) { return "RecentFile " + std::to_string(slot); }
std::string recentFileDateKey(int slot) { return "RecentFileDate" + std::to_string(slot); }

int addRecentPath(ISettings& settings, const std::string& path, int64_t now) {
  // All slots are compared before an empty one is taken: stopping at the first gap would list a
  // path twice when it sits in a later slot.
  std::string paths[kRecentSlots + 1];
  for (int i = 1; i <= kRecentSlots; ++i) paths[i] = settings.readUserPath(kRecentSection, recentFileKey(i));
  int slot = 0;
  for (int i = 1; i <= kRecentSlots && slot == 0; ++i)
    if (!paths[i].empty() && sameTextIgnoringCase(paths[i], path)) slot = i;
  for (int i = 1; i <= kRecentSlots && slot == 0; ++i)
    if (paths[i].empty()) slot = i;
  if (slot == 0) {
    slot = 1;
    int64_t oldest = now;
    for (int i = 1; i <= kRecentSlots; ++i) {
      const int64_t date = storedDate(settings, i, now);
      if (date < oldest) {
        oldest = date;
        slot = i;
      }
    }
  }
  if (!sameTextIgnoringCase(paths[slot], path)) settings.writeUserString(kRecentSection, recentFileKey(slot), path);
  const int64_t stored = std::clamp<int64_t>(now, INT32_MIN, INT32_MAX);  // "%d", as the list always held
  settings.writeUserString(kRecentSection, recentFileDateKey(slot), std::to_string(stored));
  return slot;
}

bool clearRecentFiles(ISettings& settings, IPrompts& prompts) {
  BoxAnswer answer = prompts.show("Confirmez la Suppression",
                                  "Etes vous sûr de vouloir supprimer la liste de vos fichiers récents?", BoxKind::YesNo);
  if (answer != BoxAnswer::Yes) return false;
  for (int i = 1; i <= kRecentSlots + 1; ++i) {
    settings.deleteRecentValue(recentFileDateKey(i));
    settings.deleteRecentValue(recentFileKey(i));
  }
  return true;
}

std::string shortenRecentPath(const std::string& path) {
  if (charCount(path) <= 24) return path;
  return firstChars(path, 3) + "...\\" + fileNameOf(path);
}

RecentMenuModel buildRecentMenu(ISettings& settings) {
  struct Entry {
    int slot;
    int64_t date;
    std::string path;
  };
  std::vector<Entry> entries;
  for (int i = 1; i <= kRecentSlots; ++i) {
    std::string path = settings.readUserPath(kRecentSection, recentFileKey(i));
    if (!path.empty()) entries.push_back({i, storedDate(settings, i, 0), path});
  }
  // Newest first by the stored dates, which does not depend on when the menu is rebuilt.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.date > b.date; });

  RecentMenuModel model;
  for (size_t n = 0; n < entries.size(); ++n) {
    RecentMenuItem item;
    item.position = kRecentFirstPosition + static_cast<int>(n);
    item.command = IDM_RECENT_FIRST + static_cast<int32_t>(n);
    item.slot = entries[n].slot;
    item.path = entries[n].path;
    item.text = "&" + std::to_string(n + 1) + "." + shortenRecentPath(item.path);
    model.items.push_back(item);
  }
  if (!model.items.empty()) {
    model.separator = true;
    model.quitText = "&Quitter\tAlt+F4";
  }
  model.quitPosition = kRecentFirstPosition + static_cast<int>(model.items.size()) + (model.separator ? 1 : 0);
  return model;
}

int recentSlotForCommand(const RecentMenuModel& model, int32_t command) {
  const int position = command - IDM_RECENT_FIRST + kRecentFirstPosition;
  for (const RecentMenuItem& item : model.items)
    if (item.position == position) return item.slot;
  return 0;
}

}  // namespace tv
