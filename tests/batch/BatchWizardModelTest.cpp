// The wizard's decisions: which files the folder button takes, the command list's rows around
// records it never shows, reordering, the save question, and the order of the Finish checks.
#include <gtest/gtest.h>

#include "batch/BatchWizardModel.h"
#include "support/TestSupport.h"

namespace {

using tv::BatchCommand;
using tv::BatchCommands;
using tv::BatchScriptEditor;

std::vector<int32_t> typesOf(const BatchCommands& c) {
  std::vector<int32_t> t;
  for (const BatchCommand& b : c) t.push_back(b.type);
  return t;
}

TEST(BatchWizardModel, FolderButtonTakesReadableAudioAndVideoOnly) {
  const struct {
    const char* name;
    bool taken;
  } cases[] = {
      {"a.wav", true},   {"B.MP3", true},  {"c.flac", true}, {"d.ogg", true},  {"e.wma", true},
      {"f.avi", true},   {"g.MPEG", true}, {"h.vob", true},  {"i.wmv", true},  {"j.mpg", true},
      {"k.m3u", false},  {"l.rss", false}, {"m.txt", false}, {"noext", false}, {"n.tvb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tv::isBatchInputFile(std::string("/x/") + c.name), c.taken) << c.name;
}

TEST(BatchWizardModel, FileListAddsOnceRemovesAnyRowsAndGatesNext) {
  tv::BatchFileList list;
  EXPECT_FALSE(list.canGoNext());
  list.add({"/a/one.wav", "/a/two.wav", "/a/ONE.WAV", "", "/a/three.mp3"});
  ASSERT_EQ(list.files(), (std::vector<std::string>{"/a/one.wav", "/a/two.wav", "/a/three.mp3"}));
  EXPECT_TRUE(list.canGoNext());
  list.remove({2, 0, 2, 17});
  EXPECT_EQ(list.files(), (std::vector<std::string>{"/a/two.wav"}));
  list.remove({0});
  EXPECT_FALSE(list.canGoNext());
}

TEST(BatchWizardModel, RowsSkipUnknownRecordsWhichKeepTheirPlaces) {
  tvtest::ScratchDir dir;
  const std::string path = dir.file("mixed.tvb");
  // Types 3, 42 (unseen), 4, -1 (unseen), 16.
  ASSERT_TRUE(tv::writeBatchScript(path, {{3, {}}, {42, {1, 2}}, {4, {}}, {-1, {}}, {16, {}}}));
  BatchScriptEditor e;
  ASSERT_EQ(e.open(path), tv::ScriptReadStatus::Done);
  EXPECT_EQ(e.displayName(), "mixed.tvb");
  EXPECT_FALSE(e.modified());
  EXPECT_EQ(e.visibleRecords(), (std::vector<size_t>{0, 2, 4}));

  EXPECT_TRUE(e.moveRow(2, 0));  // the rate conversion to the top
  EXPECT_EQ(typesOf(e.commands()), (std::vector<int32_t>{16, 42, 3, -1, 4}));
  EXPECT_TRUE(e.modified());
  EXPECT_TRUE(e.moveRow(0, 99));  // past the last row: to the end
  EXPECT_EQ(typesOf(e.commands()), (std::vector<int32_t>{3, 42, 4, -1, 16}));
  EXPECT_FALSE(e.moveRow(1, 1));
  EXPECT_FALSE(e.moveRow(3, 0));

  e.setRowData(1, {0x2C, 0x01});  // row 1 is the normalise record
  EXPECT_EQ(e.commands()[2].data, (std::vector<uint8_t>{0x2C, 0x01}));
  e.removeRows({0, 2});
  EXPECT_EQ(typesOf(e.commands()), (std::vector<int32_t>{42, 4, -1}));
  // The unseen records are written back untouched.
  ASSERT_TRUE(e.saveAs(path));
  BatchCommands back;
  ASSERT_EQ(tv::readBatchScript(path, back), tv::ScriptReadStatus::Done);
  EXPECT_EQ(back, e.commands());
  EXPECT_EQ(back[0].data, (std::vector<uint8_t>{1, 2}));
}

TEST(BatchWizardModel, SaveQuestionForChangesOrAnUnnamedNonEmptyList) {
  tvtest::ScratchDir dir;
  BatchScriptEditor e;
  EXPECT_EQ(e.displayName(), "Untitled.tvb");
  EXPECT_FALSE(e.needsSaveQuestion());
  e.add({3, 20, -4, 19});  // only real types are added
  EXPECT_EQ(typesOf(e.commands()), (std::vector<int32_t>{3, 19}));
  EXPECT_TRUE(e.needsSaveQuestion());
  ASSERT_TRUE(e.saveAs(dir.file("s.tvb")));
  EXPECT_FALSE(e.needsSaveQuestion());
  EXPECT_EQ(e.displayName(), "s.tvb");
  e.removeRows({5});  // nothing there: still unchanged
  EXPECT_FALSE(e.needsSaveQuestion());
  e.removeRows({0});
  EXPECT_TRUE(e.needsSaveQuestion());

  // A save that cannot be written keeps the name and the modified flag.
  EXPECT_FALSE(e.saveAs(dir.file("missing/folder/x.tvb")));
  EXPECT_EQ(e.displayName(), "s.tvb");
  EXPECT_TRUE(e.modified());

  // A refused script leaves an empty unnamed list.
  const std::string bad = dir.file("bad.tvb");
  tvtest::writeFileBytes(bad, {1, 3, 0, 0, 0});
  EXPECT_EQ(e.open(bad), tv::ScriptReadStatus::BadVersion);
  EXPECT_TRUE(e.commands().empty());
  EXPECT_EQ(e.displayName(), "Untitled.tvb");
  EXPECT_FALSE(e.needsSaveQuestion());
  e.add({0});
  e.clear();
  EXPECT_FALSE(e.needsSaveQuestion());
  EXPECT_TRUE(e.commands().empty());
}

TEST(BatchWizardModel, FinishRefusesAnEmptyFolderBeforeAskingToCreateIt) {
  using tv::FinishCheck;
  const struct {
    bool same;
    const char* folder;
    bool exists;
    FinishCheck expected;
  } cases[] = {
      {true, "", false, FinishCheck::Run},
      {true, "/nowhere", false, FinishCheck::Run},
      {false, "", false, FinishCheck::EmptyFolder},
      {false, "", true, FinishCheck::EmptyFolder},
      {false, "/nowhere", false, FinishCheck::AskCreateFolder},
      {false, "/here", true, FinishCheck::Run},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tv::checkOutputFolder(c.same, c.folder, c.exists), c.expected) << c.folder << " " << c.same;
  EXPECT_EQ(tv::missingFolderQuestion("C:\\Out"),
            "Le répertoire  \"C:\\Out\" n'existe pas. Souhaitez vous le créer maintenant?");
}

TEST(BatchWizardModel, DragScrollsNearEitherEdge) {
  EXPECT_EQ(tv::dragScrollDirection(-5, 200, 12), -1);
  EXPECT_EQ(tv::dragScrollDirection(11, 200, 12), -1);
  EXPECT_EQ(tv::dragScrollDirection(12, 200, 12), 0);
  EXPECT_EQ(tv::dragScrollDirection(187, 200, 12), 0);
  EXPECT_EQ(tv::dragScrollDirection(188, 200, 12), 1);
  EXPECT_EQ(tv::dragScrollDirection(400, 200, 12), 1);
}

}  // namespace
