// The recent-file items applied to a real File menu (menus are read in-process: Wine cannot read
// another process's menus).
#include <windows.h>

#include <gtest/gtest.h>

#include "core/win32/WideText.h"
#include "settings/win32/RecentMenuWin32.h"

using namespace tv;

namespace {

// A File menu as the frame builds it: 23 fixed items (positions 0 … 22), then Quit.
HMENU makeFileMenu() {
  HMENU menu = CreatePopupMenu();
  for (UINT i = 0; i < 23; ++i) AppendMenuW(menu, MF_STRING, 1001 + i, (L"Item " + std::to_wstring(i)).c_str());
  AppendMenuW(menu, MF_STRING, IDM_EXIT, L"&Quitter");
  return menu;
}

std::string textAt(HMENU menu, int position) {
  wchar_t buffer[300] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), buffer, 300, MF_BYPOSITION);
  return narrow(buffer, wcslen(buffer));
}

ULONG_PTR dataAt(HMENU menu, int position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
  return info.dwItemData;
}

bool separatorAt(HMENU menu, int position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
  return (info.fType & MFT_SEPARATOR) != 0;
}

}  // namespace

TEST(RecentMenu, ItemsSeparatorAndQuitFollowTheList) {
  HMENU menu = makeFileMenu();
  MemorySettings s;
  addRecentPath(s, "C:\\Sons\\court.wav", 100);
  addRecentPath(s, "C:\\Un dossier assez long\\essai.wav", 300);
  RebuildRecentMenu(menu, s);
  ASSERT_EQ(GetMenuItemCount(menu), 23 + 2 + 1 + 1);
  EXPECT_EQ(textAt(menu, 23), "&1.C:\\...\\essai.wav");
  EXPECT_EQ(GetMenuItemID(menu, 23), 1050u);
  EXPECT_EQ(dataAt(menu, 23), 2u);
  EXPECT_EQ(textAt(menu, 24), "&2.C:\\Sons\\court.wav");
  EXPECT_EQ(GetMenuItemID(menu, 24), 1051u);
  EXPECT_EQ(dataAt(menu, 24), 1u);
  EXPECT_TRUE(separatorAt(menu, 25));
  EXPECT_EQ(GetMenuItemID(menu, 26), static_cast<UINT>(IDM_EXIT));
  EXPECT_EQ(textAt(menu, 26), "&Quitter\tAlt+F4");
  EXPECT_EQ(textAt(menu, 22), "Item 22");  // the fixed items are untouched
  EXPECT_EQ(recentSlotAt(menu, 1051), 1);
  EXPECT_EQ(recentSlotAt(menu, 1052), 0);

  // Opening the older file from the menu puts it first; the rebuild replaces, never adds.
  addRecentPath(s, "C:\\Sons\\court.wav", 400);
  RebuildRecentMenu(menu, s);
  ASSERT_EQ(GetMenuItemCount(menu), 27);
  EXPECT_EQ(textAt(menu, 23), "&1.C:\\Sons\\court.wav");
  EXPECT_EQ(recentSlotAt(menu, 1050), 1);

  // Cleared: Quit follows the fixed items with no separator.
  RecordingPrompts yes;
  yes.reply = BoxAnswer::Yes;
  clearRecentFiles(s, yes);
  RebuildRecentMenu(menu, s);
  ASSERT_EQ(GetMenuItemCount(menu), 24);
  EXPECT_EQ(GetMenuItemID(menu, 23), static_cast<UINT>(IDM_EXIT));
  EXPECT_EQ(textAt(menu, 23), "&Quitter");
  DestroyMenu(menu);
}

TEST(RecentMenu, ElevenFilesFillPositions23To33) {
  HMENU menu = makeFileMenu();
  MemorySettings s;
  for (int i = 1; i <= 11; ++i) addRecentPath(s, "C:\\f" + std::to_string(i) + ".wav", 1000 + i);
  RebuildRecentMenu(menu, s);
  ASSERT_EQ(GetMenuItemCount(menu), 36);
  for (int p = 23; p <= 33; ++p) {
    EXPECT_EQ(GetMenuItemID(menu, p), static_cast<UINT>(1027 + p));
    EXPECT_EQ(dataAt(menu, p), static_cast<ULONG_PTR>(34 - p));  // newest (slot 11) first
  }
  EXPECT_EQ(textAt(menu, 33), "&11.C:\\f1.wav");
  EXPECT_TRUE(separatorAt(menu, 34));
  EXPECT_EQ(GetMenuItemID(menu, 35), static_cast<UINT>(IDM_EXIT));
  DestroyMenu(menu);
}
