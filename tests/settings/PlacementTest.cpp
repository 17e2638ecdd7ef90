// Main-window placement: clamping on restore and what is saved.
#include <gtest/gtest.h>

#include "settings/Placement.h"

using namespace tv;

namespace {

const ScreenRect kDesktop{0, 0, 1024, 768};

std::tuple<int32_t, int32_t, int32_t, int32_t> box(const MainPlacement& p) { return {p.x, p.y, p.width, p.height}; }

}  // namespace

TEST(Placement, DefaultsAndStoredValues) {
  MemorySettings s;
  MainPlacement p = readMainPlacement(s);
  EXPECT_EQ(box(p), std::make_tuple(160, 80, 740, 627));
  EXPECT_TRUE(p.maximized);
}

TEST(Placement, RestoreKeepsTheWindowOnTheDesktop) {
  struct Case {
    MainPlacement stored;
    std::tuple<int32_t, int32_t, int32_t, int32_t> expected;
  } cases[] = {
      {{100, 50, 800, 600, false}, {100, 50, 800, 600}},
      {{500, 400, 800, 600, false}, {224, 168, 800, 600}},    // shifted left and up to end inside
      {{-200, -30, 800, 600, false}, {0, 0, 800, 600}},        // raised to the desktop's left and top
      {{10, 10, 3000, 2000, false}, {0, 0, 1024, 768}},        // no larger than the desktop
      {{2000, 1500, 800, 600, false}, {160, 80, 740, 627}},    // wholly off the desktop: defaults
      {{900, 10, -150, 600, false}, {160, 80, 740, 627}},      // a negative width once saved: defaults
      {{10, 10, 200, 100, true}, {160, 80, 740, 627}},         // too small, maximised as well
      {{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, false}, {160, 80, 740, 627}},
  };
  for (const Case& c : cases) {
    MainPlacement p = clampRestorePlacement(c.stored, kDesktop);
    EXPECT_EQ(box(p), c.expected) << c.stored.x << "," << c.stored.y << " " << c.stored.width << "x" << c.stored.height;
    EXPECT_EQ(p.maximized, c.stored.maximized);
  }
  // A desktop that does not start at 0.
  MainPlacement p = clampRestorePlacement({0, 0, 800, 600, false}, {100, 40, 1380, 1064});
  EXPECT_EQ(box(p), std::make_tuple(100, 40, 800, 600));
}

TEST(Placement, SaveWritesWhatTheStateCallsFor) {
  MemorySettings s;
  saveMainPlacement(s, WindowShow::Minimized, {1, 2, 3, 4}, kDesktop);
  EXPECT_TRUE(s.values.empty());
  saveMainPlacement(s, WindowShow::Maximized, {1, 2, 3, 4}, kDesktop);
  EXPECT_EQ(s.values.size(), 1u);
  EXPECT_EQ(s.readUserString("MainWindow", "Maximized", ""), "1");
  saveMainPlacement(s, WindowShow::Normal, {900, 100, 1300, 500}, kDesktop);
  EXPECT_EQ(s.readUserString("MainWindow", "Maximized", ""), "0");
  EXPECT_EQ(s.readUserInt("MainWindow", "X", 0), 900);
  EXPECT_EQ(s.readUserInt("MainWindow", "Y", 0), 100);
  EXPECT_EQ(s.readUserInt("MainWindow", "Width", 0), 124);  // right edge clipped to 1024
  EXPECT_EQ(s.readUserInt("MainWindow", "Height", 0), 400);
  // Saved and restored again, such a window is back on the desktop at a usable size.
  MainPlacement p = clampRestorePlacement(readMainPlacement(s), kDesktop);
  EXPECT_GE(p.width, kMinRestoreWidth);
  EXPECT_LE(int64_t{p.x} + p.width, 1024);
}
