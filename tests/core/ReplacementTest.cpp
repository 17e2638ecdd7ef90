// Writing a file in place of another through a temporary beside it.
#include <gtest/gtest.h>

#include <string>

#include "core/File.h"
#include "core/Replacement.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

TEST(Replacement, TemporariesAreNewFilesBesideTheTargetAndNeverSomeoneElses) {
  ScratchDir dir;
  const std::string target = dir.file("song.wav");
  tvtest::writeFileBytes(target, {1, 2, 3});
  Replacement a, b;
  ASSERT_EQ(a.begin(target), ReplacementStatus::Ready);
  ASSERT_EQ(b.begin(target), ReplacementStatus::Ready);
  EXPECT_NE(a.temporaryPath(), b.temporaryPath());  // two saves to one target never share a file
  for (const Replacement* r : {&a, &b}) {
    const std::string& t = r->temporaryPath();
    EXPECT_EQ(t.substr(0, dir.path().size()), dir.path());
    EXPECT_EQ(t.substr(t.size() - 9), "~song.wav");  // the extension still chooses the writer
    EXPECT_TRUE(tvtest::readFileBytes(t).empty());
  }
  // Someone else's file under the next temporary names is never taken over.
  tvtest::writeFileBytes(b.temporaryPath(), {9});
  const std::string taken = b.temporaryPath();
  b.abandon();
  tvtest::writeFileBytes(taken, {9});
  Replacement c;
  ASSERT_EQ(c.begin(target), ReplacementStatus::Ready);
  EXPECT_NE(c.temporaryPath(), taken);
  EXPECT_EQ(tvtest::readFileBytes(taken), std::vector<uint8_t>{9});

  // Commit replaces the target; abandon (or going out of scope) removes only the temporary.
  tvtest::writeFileBytes(a.temporaryPath(), {7, 7});
  ASSERT_TRUE(a.commit());
  EXPECT_EQ(tvtest::readFileBytes(target), (std::vector<uint8_t>{7, 7}));
  const std::string dropped = c.temporaryPath();
  c.abandon();
  EXPECT_FALSE(fileExists(dropped));
  EXPECT_EQ(tvtest::readFileBytes(target), (std::vector<uint8_t>{7, 7}));
}

TEST(Replacement, RefusalsNameTheirCause) {
  ScratchDir dir;
  Replacement r;
  EXPECT_EQ(r.begin(dir.path()), ReplacementStatus::TargetIsFolder);
  EXPECT_EQ(r.begin(dir.file("missing/out.wav")), ReplacementStatus::CannotCreate);
  EXPECT_EQ(r.begin(dir.file(std::string(250, 'x') + ".wav")), ReplacementStatus::PathTooLong);
  EXPECT_NE(replacementMessage(ReplacementStatus::CannotCreate, "a.wav").find("disque est plein"), std::string::npos);
  EXPECT_TRUE(dir.list().empty());
}

#ifdef _WIN32
#include <windows.h>

TEST(Replacement, ALockedTargetIsKeptAndTheTemporaryRemoved) {
  ScratchDir dir;
  const std::string target = dir.file("locked.wav");
  tvtest::writeFileBytes(target, {1, 2, 3});
  std::wstring wide(target.begin(), target.end());
  HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Replacement r;
  ASSERT_EQ(r.begin(target), ReplacementStatus::Ready);
  const std::string temp = r.temporaryPath();
  tvtest::writeFileBytes(temp, {7});
  EXPECT_FALSE(r.commit());
  CloseHandle(held);
  EXPECT_EQ(tvtest::readFileBytes(target), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fileExists(temp));
}
#else
TEST(File, HandlesAreNotInheritedByChildProcesses) {
  ScratchDir dir;
  const std::string path = dir.file("held-by-parent.aud");
  File f(path, File::Mode::CreateAlways);
  ASSERT_TRUE(f.isOpen());
  File r(path, File::Mode::Read);
  ASSERT_TRUE(r.isOpen());
  // The child lists its own open descriptors: neither file may be among them.
  const std::string listing = dir.file("fds.txt");
  ASSERT_EQ(tvtest::runCommand("sh -c 'ls -l /proc/$$/fd' >" + listing + " 2>&1"), 0);
  const auto bytes = tvtest::readFileBytes(listing);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("held-by-parent"), std::string::npos);
}
#endif
