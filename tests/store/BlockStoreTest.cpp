// Block identifiers, reference counts, the working folder and its files.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/File.h"
#include "store/BlockStore.h"
#include "store/BlockStreams.h"
#include "store/FreeSpace.h"
#include "pipeline/Pump.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ramp;

namespace {
class BlockStoreTest : public tvtest::StoreTest {};
}  // namespace

TEST_F(BlockStoreTest, AllocatesLowestFreeIdAndCountsStickAt65535) {
  BlockId a = allocateBlock(), b = allocateBlock();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  releaseBlock(a);
  EXPECT_EQ(allocateBlock(), 0);
  addBlockRef(NO_BLOCK);
  releaseBlock(NO_BLOCK);
  blockStore().setRefCountForTest(b, 65534);
  addBlockRef(b);
  addBlockRef(b);
  EXPECT_EQ(blockStore().refCount(b), 65535);
  for (int i = 0; i < 10; ++i) releaseBlock(b);
  EXPECT_EQ(blockStore().refCount(b), 65535);
}

TEST_F(BlockStoreTest, NoFreeIdMakesTheWriterFailLoudly) {
  for (uint32_t id = 0; id < NO_BLOCK; ++id) blockStore().setRefCountForTest(static_cast<BlockId>(id), 1);
  EXPECT_EQ(allocateBlock(), NO_BLOCK);
  Sound target;
  HeadlessProgress progress;
  TaskResult r = pumpIntoSound("t", target, makeSource<tvtest::VectorSource>(8000, 1, ramp(100, 1), 100), progress);
  EXPECT_EQ(r, TaskResult::Failed);
  for (uint32_t id = 0; id < NO_BLOCK; ++id) blockStore().setRefCountForTest(static_cast<BlockId>(id), 0);
}

TEST_F(BlockStoreTest, SampleAndPeakFilesHaveTheirExactBytes) {
  // Stereo ramp: channel 0 rises by 4096 per frame from −262144, channel 1 is its negation.
  const int32_t frames = 300;
  std::vector<int32_t> data(frames * 2);
  for (int i = 0; i < frames; ++i) {
    data[2 * i] = -262144 + i * 4096;
    data[2 * i + 1] = 262144 - i * 4096;
  }
  Sound s = tvtest::soundFrom(44100, 2, data);
  BlockId id = s.first->block;
  auto aud = tvtest::readFileBytes(sampleFilePath(id));
  ASSERT_EQ(aud.size(), frames * 2 * 4u);
  for (size_t i = 0; i < data.size(); ++i) {
    uint32_t v = static_cast<uint32_t>(data[i]);
    ASSERT_EQ(aud[4 * i], v & 0xFF);
    ASSERT_EQ(aud[4 * i + 3], v >> 24);
  }
  // Group 0 (frames 0–255): ch0 max 782336 → 382 → 255, min −262144 → 128; ch1 max 262144 → 128, min −782336 → 255.
  // Group 1 (frames 256–299): ch0 max 1007616 → 255 (cap), min 786432 > 0 → 0; ch1 max 0 → 0, min −1007616 → 255.
  auto grf = tvtest::readFileBytes(peakFilePath(id));
  EXPECT_EQ(grf, (std::vector<uint8_t>{255, 128, 128, 255, 255, 0, 0, 255}));
  EXPECT_EQ(tvtest::samplesOf(s), data);
}

TEST_F(BlockStoreTest, InstancesKeepSeparateFoldersAndCrashLeftoversAreCleared) {
  namespace fs = std::filesystem;
  std::string mine = blockFolder();
  // A crash leftover: an instance folder whose lock nobody holds, with blocks and a user's file.
  fs::path stale = fs::u8path(dir.path()) / "tv-7";
  fs::create_directory(stale);
  tvtest::writeFileBytes((stale / "3.aud").string(), {1, 2});
  tvtest::writeFileBytes((stale / "3.grf").string(), {1});
  tvtest::writeFileBytes((fs::u8path(dir.path()) / "mine.aud").string(), {9});  // not ours: never touched
  fs::path stale2 = fs::u8path(dir.path()) / "tv-9";
  fs::create_directory(stale2);
  tvtest::writeFileBytes((stale2 / "4.aud").string(), {1, 2});
  BlockStore other;
  ASSERT_TRUE(other.open(dir.path()));
  EXPECT_NE(other.folder(), mine);
  // One leftover is taken over (emptied under its lock, never released in between), the other
  // removed.
  const bool tookFirst = fs::u8path(other.folder()) == stale, tookSecond = fs::u8path(other.folder()) == stale2;
  EXPECT_TRUE(tookFirst || tookSecond) << other.folder();
  EXPECT_FALSE(fs::exists(stale / "3.aud"));
  EXPECT_FALSE(fs::exists(stale / "3.grf"));
  EXPECT_FALSE(fs::exists(stale2 / "4.aud"));
  EXPECT_EQ(fs::exists(stale), tookFirst);
  EXPECT_EQ(fs::exists(stale2), tookSecond);
  EXPECT_TRUE(fs::exists(fs::u8path(dir.path()) / "mine.aud"));
  BlockStore relative;
  std::string error;
  EXPECT_FALSE(relative.open("relative/folder", &error));
  EXPECT_NE(error.find("chemin complet"), std::string::npos) << error;
  EXPECT_TRUE(fs::exists(fs::u8path(mine)));  // the live instance's folder stays
  other.purgeWorkingFolder();
  EXPECT_TRUE(fs::exists(fs::u8path(mine)));
}

TEST_F(BlockStoreTest, PurgeDeletesOnlyTheStoresOwnFiles) {
  namespace fs = std::filesystem;
  Sound s = tvtest::soundFrom(8000, 1, ramp(10, 1));
  std::string folder = blockFolder();
  tvtest::writeFileBytes(folder + "/notes.txt", {1});
  tvtest::writeFileBytes(folder + "/x12.aud", {1});
  BlockId id = s.first->block;
  s.first->block = NO_BLOCK;  // let the purge, not the release, remove the block
  purgeWorkingFolder();
  EXPECT_FALSE(fs::exists(fs::u8path(folder) / (std::to_string(id) + ".aud")));
  EXPECT_TRUE(fs::exists(fs::u8path(folder) / "notes.txt"));
  EXPECT_TRUE(fs::exists(fs::u8path(folder) / "x12.aud"));
  ASSERT_TRUE(blockStore().open(dir.path()));  // TearDown purges again
}

TEST_F(BlockStoreTest, AFolderTooLongForItsBlockNamesIsRefused) {
  std::string longName(240, 'a');
  std::string error;
  BlockStore other;
  EXPECT_FALSE(other.open(dir.path() + "/" + longName, &error));
  EXPECT_FALSE(error.empty());
}

TEST(FreeSpace, KibFiguresAndTheLowSpaceWarning) {
  struct Case {
    int64_t bytes;
    uint32_t kb;
  } cases[] = {{-1, 16777216u}, {0, 0}, {5 * 1024, 5}, {(int64_t{3} << 32) + 2048, (3u << 22) | 2},
               {int64_t{5000} << 32, 1023u << 22}};
  for (const auto& c : cases)
    EXPECT_EQ(freeSpaceKb("x", [&](const std::string&) { return c.bytes; }), c.kb) << c.bytes;
  RecordingPrompts prompts;
  EXPECT_TRUE(checkWorkingSpace(prompts, "msg", [](const std::string&) { return int64_t{3} << 20; }));
  EXPECT_FALSE(checkWorkingSpace(prompts, "Plus de place", [](const std::string&) { return int64_t{3} << 19; }));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].caption, "Espace Disque Insuffisant");
  EXPECT_EQ(prompts.shown[0].text, "Plus de place");
}

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

// Runs side by side in one base folder (a scheduler starting many conversions at once): each
// instance's folder stays its own from open to purge, whatever the others do meanwhile — one
// finishing never removes the folder another has just taken, one starting never empties a folder
// another has just made.
TEST_F(BlockStoreTest, InstancesStartingAndEndingTogetherKeepTheirOwnFolders) {
  namespace fs = std::filesystem;
  const std::string base = (fs::u8path(dir.path()) / "shared").string();
  constexpr int kChildren = 4, kRounds = 150;
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int round = 0; round < kRounds; ++round) {
        BlockStore store;
        if (!store.open(base)) { ++failures; continue; }
        const fs::path file = fs::u8path(store.folder()) / "1.aud";
        { std::ofstream out(file, std::ios::binary); out << "block"; }
        for (int i = 0; i < 20 && failures == 0; ++i)
          if (!fs::exists(file)) ++failures;
        store.purgeWorkingFolder();
      }
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an instance lost its folder";
  }
  std::error_code ec;
  for (auto it = fs::directory_iterator(fs::u8path(base), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    ADD_FAILURE() << "left behind: " << it->path();
}
#endif
