// The recent-file list and the menu built from it.
#include <gtest/gtest.h>

#include "settings/RecentFiles.h"

using namespace tv;

namespace {

std::string pathOf(ISettings& s, int slot) { return s.readUserString("Recent", recentFileKey(slot), ""); }
int64_t dateOf(ISettings& s, int slot) { return s.readUserInt("Recent", recentFileDateKey(slot), -1); }
std::string file(int n) { return "C:\\a\\f" + std::to_string(n) + ".wav"; }

}  // namespace

TEST(RecentFiles, KeysHaveTheirBlanks) {
  EXPECT_EQ(recentFileKey(3), "RecentFile 3");
  EXPECT_EQ(recentFileDateKey(3), "RecentFileDate3");
}

TEST(RecentFiles, ATwelfthFileReplacesTheOldestAndReopeningOnlyRefreshesTheDate) {
  MemorySettings s;
  // Eleven files used at dates that are not in slot order: slot 7 is the oldest.
  const int64_t dates[] = {0, 1000, 1005, 1003, 1009, 1004, 1010, 990, 1002, 1008, 1007, 1006};
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(addRecentPath(s, file(i), dates[i]), i);
  EXPECT_EQ(addRecentPath(s, file(12), 2000), 7);
  EXPECT_EQ(pathOf(s, 7), file(12));
  EXPECT_EQ(dateOf(s, 7), 2000);

  // Reopened, in another case: same slot, new date, the stored path unchanged.
  EXPECT_EQ(addRecentPath(s, "c:\\A\\F3.WAV", 2100), 3);
  EXPECT_EQ(pathOf(s, 3), file(3));
  EXPECT_EQ(dateOf(s, 3), 2100);
  for (int i = 1; i <= 11; ++i) {
    if (i == 3 || i == 7) continue;
    EXPECT_EQ(dateOf(s, i), dates[i]) << i;
  }
}

TEST(RecentFiles, OldestSlotRulesTiesAndDatesNotBeforeNow) {
  MemorySettings s;
  for (int i = 1; i <= 11; ++i) addRecentPath(s, file(i), 500);
  EXPECT_EQ(addRecentPath(s, file(20), 600), 1);  // all tied: the lower slot
  MemorySettings future;
  for (int i = 1; i <= 11; ++i) addRecentPath(future, file(i), 5000);
  EXPECT_EQ(addRecentPath(future, file(20), 100), 1);  // no date below now: slot 1
}

TEST(RecentFiles, APathInALaterSlotIsFoundBeforeAGapIsFilled) {
  MemorySettings s;
  addRecentPath(s, file(1), 10);
  addRecentPath(s, file(2), 20);
  s.deleteRecentValue(recentFileKey(1));  // a gap before the listed path
  EXPECT_EQ(addRecentPath(s, file(2), 30), 2);
  EXPECT_EQ(pathOf(s, 1), "");
  EXPECT_EQ(buildRecentMenu(s).items.size(), 1u);
}

TEST(RecentFiles, MenuModelNewestFirstWithCommandsDataAndShortenedLabels) {
  MemorySettings s;
  const std::string p24 = "C:\\abcdefghij\\klmnop.wav";  // 24 characters: whole
  const std::string p25 = "C:\\abcdefghij\\klmnopq.wav"; // 25: shortened
  ASSERT_EQ(p24.size(), 24u);
  ASSERT_EQ(p25.size(), 25u);
  addRecentPath(s, p24, 100);
  addRecentPath(s, p25, 300);
  addRecentPath(s, file(3), 200);
  RecentMenuModel m = buildRecentMenu(s);
  ASSERT_EQ(m.items.size(), 3u);
  EXPECT_EQ(m.items[0].text, "&1.C:\\...\\klmnopq.wav");
  EXPECT_EQ(m.items[0].slot, 2);
  EXPECT_EQ(m.items[0].command, 1050);
  EXPECT_EQ(m.items[0].position, 23);
  EXPECT_EQ(m.items[0].path, p25);
  EXPECT_EQ(m.items[1].text, "&2." + file(3));
  EXPECT_EQ(m.items[1].command, 1051);
  EXPECT_EQ(m.items[2].text, "&3." + p24);
  EXPECT_EQ(m.items[2].slot, 1);
  EXPECT_EQ(m.items[2].command, 1052);
  EXPECT_TRUE(m.separator);
  EXPECT_EQ(m.quitText, "&Quitter\tAlt+F4");
  EXPECT_EQ(m.quitPosition, 27);
  EXPECT_EQ(recentSlotForCommand(m, 1052), 1);
  EXPECT_EQ(recentSlotForCommand(m, 1053), 0);

  // Opening the oldest from the menu lists it first, whenever the menu is rebuilt.
  addRecentPath(s, p24, 400);
  m = buildRecentMenu(s);
  EXPECT_EQ(m.items[0].slot, 1);
  EXPECT_EQ(m.items[0].command, 1050);
  EXPECT_EQ(m.items[0].text, "&1." + p24);

  EXPECT_EQ(shortenRecentPath("C:\\é\\" + std::string(30, 'x') + "\\n.wav"), "C:\\...\\n.wav");
}

TEST(RecentFiles, EmptyListHasNoSeparatorAndClearingAsksFirst) {
  MemorySettings s;
  RecentMenuModel m = buildRecentMenu(s);
  EXPECT_TRUE(m.items.empty());
  EXPECT_FALSE(m.separator);
  EXPECT_EQ(m.quitText, "&Quitter");
  EXPECT_EQ(m.quitPosition, 23);

  for (int i = 1; i <= 11; ++i) addRecentPath(s, file(i), i);
  s.writeUserString("Recent", "RecentFile 12", "stray");
  RecordingPrompts prompts;
  prompts.reply = BoxAnswer::No;
  EXPECT_FALSE(clearRecentFiles(s, prompts));
  EXPECT_EQ(buildRecentMenu(s).items.size(), 11u);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].caption, "Confirmez la Suppression");
  EXPECT_EQ(prompts.shown[0].text, "Etes vous sûr de vouloir supprimer la liste de vos fichiers récents?");
  prompts.reply = BoxAnswer::Yes;
  EXPECT_TRUE(clearRecentFiles(s, prompts));
  EXPECT_TRUE(buildRecentMenu(s).items.empty());
  EXPECT_TRUE(s.values.empty());
}
