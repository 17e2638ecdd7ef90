// The recent-file list: eleven slots of section "Recent" ("RecentFile %d" holds the path,
// "RecentFileDate%d" the time of last use in seconds since 1970, UTC), and the File-menu items
// built from it. The Win32 side applies the menu model to the real menu (RecentMenuWin32.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/CommandIds.h"
#include "core/Prompts.h"
#include "settings/Settings.h"

namespace tv {

constexpr int kRecentSlots = 11;
constexpr int kRecentFirstPosition = 23;   // the File menu's fixed items take positions 0 … 22

std::string recentFileKey(int slot);      // "RecentFile %d"
std::string recentFileDateKey(int slot);  // "RecentFileDate%d"

// Records `path` as used at `now`: a listed path (compared without regard to case) only gets the
// new date; otherwise the first empty slot takes it, and with all eleven full, the slot with the
// oldest date below `now` (ties: the lower slot; none below `now`: slot 1). Returns the slot.
int addRecentPath(ISettings& settings, const std::string& path, int64_t now);

// Asks "Etes vous sûr …" (caption "Confirmez la Suppression"); on yes deletes slots 1 to 12 and
// returns true (the options have then changed).
bool clearRecentFiles(ISettings& settings, IPrompts& prompts);

// What a path looks like in the menu: a path longer than 24 characters becomes its first three
// characters, "...\" and its file name.
std::string shortenRecentPath(const std::string& path);

struct RecentMenuItem {
  int position;     // in the File menu, 23 upward
  int32_t command;  // IDM_RECENT_FIRST upward, newest first
  int slot;         // the item data: which "RecentFile %d" the item opens
  std::string text; // "&%d.%s"
  std::string path; // the whole path
};

struct RecentMenuModel {
  std::vector<RecentMenuItem> items;  // newest first (by stored date, ties by slot)
  bool separator = false;             // command IDM_RECENT_SEPARATOR before Quit, only when there are items
  std::string quitText = "&Quitter";  // "&Quitter\tAlt+F4" when there are items
  int quitPosition = kRecentFirstPosition;
};

RecentMenuModel buildRecentMenu(ISettings& settings);

// The slot a recent-file command opens, from the item data at position
// command − IDM_RECENT_FIRST + kRecentFirstPosition; 0 when the command is not one of the model's items.
int recentSlotForCommand(const RecentMenuModel& model, int32_t command);

}  // namespace tv
