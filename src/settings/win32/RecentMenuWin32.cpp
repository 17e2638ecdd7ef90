/*
 * Applies a recent-files menu model to the File menu: old recent items and the separator are
 * deleted by command, the model's items are inserted by position with their slot as item data, and
 * Quit's text is replaced. recentSlotAt reads that item data back to map a chosen command to its
 * slot.
 */
#include "settings/win32/RecentMenuWin32.h"

#include "core/win32/WideText.h"

namespace tv {

void applyRecentMenu(HMENU fileMenu, const RecentMenuModel& model) {
  // DeleteMenu is repeated for each command until it fails, so every item sharing that command is
  // removed.
  for (UINT command = IDM_RECENT_FIRST; command <= IDM_RECENT_SEPARATOR; ++command)
    while (DeleteMenu(fileMenu, command, MF_BYCOMMAND)) {
    }
  for (const RecentMenuItem& item : model.items) {
    std::wstring text = wide(item.text);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_FTYPE;
    info.fType = MFT_STRING;
    info.wID = static_cast<UINT>(item.command);
    info.dwItemData = static_cast<ULONG_PTR>(item.slot);
    info.dwTypeData = text.data();
    InsertMenuItemW(fileMenu, static_cast<UINT>(item.position), TRUE, &info);
  }
  if (model.separator) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_FTYPE;
    info.fType = MFT_SEPARATOR;
    info.wID = IDM_RECENT_SEPARATOR;
    // The separator goes at the position just before Quit, as the model computes it.
    InsertMenuItemW(fileMenu, static_cast<UINT>(model.quitPosition - 1), TRUE, &info);
  }
  ModifyMenuW(fileMenu, IDM_EXIT, MF_BYCOMMAND | MF_STRING, IDM_EXIT, wide(model.quitText).c_str());
}

RecentMenuModel RebuildRecentMenu(HMENU fileMenu, ISettings& settings) {
  RecentMenuModel model = buildRecentMenu(settings);
  applyRecentMenu(fileMenu, model);
  return model;
}

int recentSlotAt(HMENU fileMenu, int32_t command) {
  if (command < IDM_RECENT_FIRST || command >= IDM_RECENT_FIRST + kRecentSlots) return 0;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_DATA | MIIM_ID;
  // The item is looked up by position, command - IDM_RECENT_FIRST + kRecentFirstPosition, so the
  // third recent command is two places past the first. Its ID must equal command, and a missing or
  // mismatched item gives 0.
  if (!GetMenuItemInfoW(fileMenu, static_cast<UINT>(command - IDM_RECENT_FIRST + kRecentFirstPosition), TRUE, &info))
    return 0;
  if (static_cast<int32_t>(info.wID) != command) return 0;
  return static_cast<int>(info.dwItemData);
}

}  // namespace tv
