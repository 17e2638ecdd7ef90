// The recent-file items of the File menu, applied from the model of RecentFiles.h.
#pragma once
#include <windows.h>

#include "settings/RecentFiles.h"

namespace tv {

// Removes the items with commands 1050 to 1061, inserts the model's items after the fixed ones
// (item data = slot), and sets Quit's text and the separator before it.
void applyRecentMenu(HMENU fileMenu, const RecentMenuModel& model);

// Rebuilds from the store: the model, applied to `fileMenu` (the frame's first submenu).
RecentMenuModel RebuildRecentMenu(HMENU fileMenu, ISettings& settings);

// The slot that a command 1050 … 1060 opens: the item data at position command − 1050 + 23, or 0.
int recentSlotAt(HMENU fileMenu, int32_t command);

}  // namespace tv
