#include <gtest/gtest.h>

#include <memory>

#include "app/FrameModel.h"
#include "core/Prompts.h"
#include "store/BlockStore.h"
#include "support/TestSupport.h"
#include "document/AudioDocument.h"
#include "settings/Settings.h"
#include "store/Sound.h"

using namespace tv;

TEST(FrameModel, WorkingFolderFollowsTheSettings) {
  MemorySettings s;
  const std::string def = defaultWorkingFolder("C:\\Users\\a\\AppData");
  EXPECT_EQ(def, "C:\\Users\\a\\AppData\\Holvane\\Trelvox");
  EXPECT_EQ(defaultWorkingFolder(""), "C:\\Holvane\\Trelvox");
  EXPECT_EQ(resolveWorkingFolder(s, def), def);
  s.writeUserString("Settings", "WorkingFolder", "D:\\Travail");
  EXPECT_EQ(resolveWorkingFolder(s, def), def) << "the own folder counts only when the default is off";
  s.writeUserBool("Settings", "UseDefaultWorkingDir", false);
  EXPECT_EQ(resolveWorkingFolder(s, def), "D:\\Travail");
  // A path longer than a setting can hold names another folder: the default is used instead.
  s.writeUserString("Settings", "WorkingFolder", "D:\\" + std::string(300, 'x'));
  EXPECT_EQ(resolveWorkingFolder(s, def), def);
  s.writeUserString("Settings", "WorkingFolder", "");
  EXPECT_EQ(resolveWorkingFolder(s, def), def);
}

TEST(FrameModel, ClosingAsksAboutModifiedOrUnsavedSound) {
  AudioDocument untitled;
  untitled.name = "Sans Titre 1";
  EXPECT_FALSE(needsSavePrompt(untitled)) << "an untouched new document closes quietly";
  untitled.modified = 1;
  EXPECT_TRUE(needsSavePrompt(untitled));
  EXPECT_EQ(savePromptText(untitled), "Enregistrer les modifications sous \"Sans Titre 1\"?");
  AudioDocument named;
  named.name = "C:\\son\\a.wav";
  EXPECT_FALSE(needsSavePrompt(named));
  EXPECT_EQ(savePromptText(named), "Enregistrer les modifications sous \"a.wav\"?");
}

TEST(FrameModel, MinimumClientAndTexts) {
  struct { int32_t w, h, ew, eh; } cases[] = {
      {357, 304, 365, 305}, {358, 305, 358, 305}, {100, 1000, 365, 1000}, {800, 0, 800, 305},
  };
  for (auto c : cases) {
    int32_t w = c.w, h = c.h;
    applyMinimumClient(w, h);
    EXPECT_EQ(w, c.ew);
    EXPECT_EQ(h, c.eh);
  }
  EXPECT_EQ(statusRateText(44100, 2), "Taux d'Echantillonnage: 44100   Stereo");
  EXPECT_EQ(statusRateText(8000, 1), "Taux d'Echantillonnage: 8000   Mono");
  EXPECT_EQ(infoFormatText(22050, 1), "22050 Mono");
  EXPECT_EQ(freeSpaceText(uint64_t{1536} * 1024), "Espace Libre:  1.50 MB");
  EXPECT_EQ(freeSpaceText(uint64_t{5} << 40), "Espace Libre: 5242880.00 MB");
}

// The block store at start: the configured folder, else the default one; a failure is told once,
// with the store's reason, and never silently.
TEST(FrameModel, WorkingStoreFailuresAreToldOnce) {
  tvtest::ScratchDir dir;
  const std::string def = dir.file("default");
  const std::string good = dir.file("own");
  const std::string blocked = dir.file("plain-file");  // a file where a folder should be
  tvtest::writeFileBytes(blocked, {1, 2, 3});
  const std::string underFile = dir.file("plain-file") + "/sub";
  struct Case {
    const char* what;
    std::string own;         // empty: "UseDefaultWorkingDir" stays on
    std::string defaultDir;
    std::string opened;      // the folder the store opens in; empty: none
    size_t messages;
  };
  const Case cases[] = {
      {"default folder", "", def, def, 0},
      {"own folder", good, def, good, 0},
      {"own folder unusable: the default, told", underFile, def, def, 1},
      {"default folder unusable", "", underFile, "", 1},
      {"both unusable", underFile, blocked, "", 1},
  };
  for (const Case& c : cases) {
    MemorySettings settings;
    if (!c.own.empty()) {
      settings.writeUserBool("Settings", "UseDefaultWorkingDir", false);
      settings.writeUserString("Settings", "WorkingFolder", c.own);
    }
    auto store = std::make_unique<BlockStore>();  // large: not on the stack
    RecordingPrompts prompts;
    EXPECT_EQ(openWorkingStore(*store, settings, c.defaultDir, prompts), c.opened) << c.what;
    EXPECT_EQ(store->isOpen(), !c.opened.empty()) << c.what;
    ASSERT_EQ(prompts.shown.size(), c.messages) << c.what;
    if (c.messages) {
      EXPECT_EQ(prompts.shown[0].caption, "Trelvox");
      // The message names the folder that failed (the store's own reason comes first).
      const std::string failed = c.own.empty() ? c.defaultDir : c.own;
      EXPECT_NE(prompts.shown[0].text.find(failed), std::string::npos) << prompts.shown[0].text;
      EXPECT_NE(prompts.shown[0].text.find("Options"), std::string::npos);
    }
    store->purgeWorkingFolder();
  }
}
