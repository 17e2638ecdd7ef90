// Stored settings are text anyone can edit: numbers, flags, long values and the recent-file list
// built from them must never crash or overflow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "settings/RecentFiles.h"
#include "settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tv::parseSettingInt(text);
  tv::parseSettingBool(text);
  if (tv::cutSettingText(text).size() > text.size()) __builtin_trap();
  tv::shortenRecentPath(text);

  // The input split at NULs gives the slots' paths and dates.
  tv::MemorySettings settings;
  size_t start = 0;
  for (int field = 0; field < 2 * tv::kRecentSlots && start <= text.size(); ++field) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    const int slot = field / 2 + 1;
    settings.writeUserString("Recent", field % 2 ? tv::recentFileDateKey(slot) : tv::recentFileKey(slot),
                             text.substr(start, end - start));
    start = end + 1;
  }
  tv::RecentMenuModel model = tv::buildRecentMenu(settings);
  if (model.items.size() > static_cast<size_t>(tv::kRecentSlots)) __builtin_trap();
  tv::addRecentPath(settings, "C:\\x.wav", 1000);
  return 0;
}
