// Choosing "Temp<n>.wav": numbers held by another load or still read by a document are passed over,
// stale files are deleted and reused, and the search ends.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "formats/TempWav.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

// A scripted file system: which locks are held, which WAVs exist, are read, or cannot be deleted.
class ScriptedFiles : public ITempFiles {
 public:
  std::set<std::string> heldLocks, wavs, wavsInUse, undeletable;
  bool lockFailure = false;  // every lock refused for a reason other than sharing
  int lockAttempts = 0;
  std::vector<std::string> removed;

  std::unique_ptr<TempFileHandle> createLock(const std::string& path, TempOpen* outcome) override {
    ++lockAttempts;
    if (lockFailure) {
      *outcome = TempOpen::Failed;
      return nullptr;
    }
    if (heldLocks.count(name(path))) {
      *outcome = TempOpen::InUse;
      return nullptr;
    }
    *outcome = TempOpen::Done;
    return std::make_unique<TempFileHandle>();
  }
  bool exists(const std::string& path) override { return wavs.count(name(path)) > 0; }
  TempOpen probeExclusive(const std::string& path) override {
    return wavsInUse.count(name(path)) ? TempOpen::InUse : TempOpen::Done;
  }
  bool remove(const std::string& path) override {
    if (undeletable.count(name(path))) return false;
    removed.push_back(name(path));
    wavs.erase(name(path));
    return true;
  }
  std::unique_ptr<TempFileHandle> holdInUse(const std::string&) override { return std::make_unique<TempFileHandle>(); }

  static std::string name(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }
};

}  // namespace

TEST(TempWav, PassesOverHeldLocksFilesInUseAndUndeletableFiles) {
  ScriptedFiles fs;
  fs.heldLocks = {"Temp1.lck"};
  fs.wavs = {"Temp2.wav", "Temp3.wav", "Temp4.wav"};
  fs.wavsInUse = {"Temp2.wav"};
  fs.undeletable = {"Temp3.wav"};
  TempWavChoice c = chooseTempWav("/tmp/x", fs);
  ASSERT_TRUE(c.chosen) << c.error;
  // Temp4.wav was left by an earlier load that nobody reads any more: deleted and reused.
  EXPECT_EQ(c.number, 4);
  EXPECT_EQ(c.path, "/tmp/x/Temp4.wav");
  EXPECT_EQ(fs.removed, std::vector<std::string>{"Temp4.wav"});
  EXPECT_NE(c.lock, nullptr);
}

TEST(TempWav, TheSearchEnds) {
  ScriptedFiles fs;
  for (int n = 1; n <= 20; ++n) fs.heldLocks.insert("Temp" + std::to_string(n) + ".lck");
  TempWavChoice c = chooseTempWav("/tmp/x", fs, 20);
  EXPECT_FALSE(c.chosen);
  EXPECT_EQ(fs.lockAttempts, 20);
  EXPECT_NE(c.error.find("Temp20.wav"), std::string::npos) << c.error;

  // A lock refused for another reason than sharing (a folder that cannot be written) is refused for
  // every number: the first refusal ends the search.
  ScriptedFiles refusing;
  refusing.lockFailure = true;
  c = chooseTempWav("/tmp/x", refusing);
  EXPECT_FALSE(c.chosen);
  EXPECT_EQ(refusing.lockAttempts, 1);
  EXPECT_NE(c.error.find("Temp1.lck"), std::string::npos) << c.error;
}

TEST(TempWav, RealFilesLockAndInUse) {
  ScratchDir dir;
  ITempFiles& fs = systemTempFiles();
  TempWavChoice first = chooseTempWav(dir.path(), fs);
  ASSERT_TRUE(first.chosen) << first.error;
  EXPECT_EQ(first.number, 1);
  EXPECT_TRUE(fs.exists(dir.file("Temp1.lck")));
  // While the first load holds its lock, another takes number 2.
  TempWavChoice second = chooseTempWav(dir.path(), fs);
  ASSERT_TRUE(second.chosen);
  EXPECT_EQ(second.number, 2);
  first.lock.reset();
  second.lock.reset();
  EXPECT_FALSE(fs.exists(dir.file("Temp1.lck")));
  EXPECT_FALSE(fs.exists(dir.file("Temp2.lck")));

  // Temp1.wav held open by a document: the next load uses number 2 and deletes the stale Temp2.wav.
  tvtest::writeFileBytes(dir.file("Temp1.wav"), {1, 2, 3});
  tvtest::writeFileBytes(dir.file("Temp2.wav"), {4, 5, 6});
  {
    auto hold = fs.holdInUse(dir.file("Temp1.wav"));
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(fs.probeExclusive(dir.file("Temp1.wav")), TempOpen::InUse);
    TempWavChoice c = chooseTempWav(dir.path(), fs);
    ASSERT_TRUE(c.chosen);
    EXPECT_EQ(c.number, 2);
    EXPECT_FALSE(fs.exists(dir.file("Temp2.wav")));
    EXPECT_TRUE(fs.exists(dir.file("Temp1.wav")));
  }
  // Once the document lets go, number 1 is free again and its stale WAV goes.
  TempWavChoice c = chooseTempWav(dir.path(), fs);
  ASSERT_TRUE(c.chosen);
  EXPECT_EQ(c.number, 1);
  EXPECT_FALSE(fs.exists(dir.file("Temp1.wav")));
}
