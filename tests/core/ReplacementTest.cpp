// Writing a file in place of another through a temporary beside it.
#include <gtest/gtest.h>

#include <filesystem>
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

// A write-protected file is refused as any program that writes it would be refused, even where
// the folder would let a rename take its place; it keeps its bytes and no temporary is left.
TEST(Replacement, AWriteProtectedTargetIsRefusedAndKept) {
  ScratchDir dir;
  const std::string target = dir.file("kept.wav");
  tvtest::writeFileBytes(target, {4, 5, 6});
  const std::filesystem::path p(std::u8string(target.begin(), target.end()));
  std::filesystem::permissions(p, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                      std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  Replacement r;
  EXPECT_EQ(r.begin(target), ReplacementStatus::TargetReadOnly);
  EXPECT_EQ(replacementMessage(ReplacementStatus::TargetReadOnly, target),
            "Le fichier \"" + target + "\" est protégé en écriture.");
  EXPECT_EQ(dir.list(), std::vector<std::string>{"kept.wav"});
  EXPECT_EQ(tvtest::readFileBytes(target), (std::vector<uint8_t>{4, 5, 6}));
  std::filesystem::permissions(p, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_EQ(r.begin(target), ReplacementStatus::Ready);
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

#ifndef _WIN32
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace {

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

// A process that begins a Replacement for `target` and writes into it until it is killed; returns
// once its temporary exists.
pid_t startWriter(const std::string& target, const std::string& folder) {
  const pid_t child = fork();
  if (child == 0) {
    Replacement r;
    if (r.begin(target) != ReplacementStatus::Ready) _exit(3);
    File f(r.temporaryPath(), File::Mode::CreateAlways);
    for (;;) {
      f.write("abcd", 4);
      usleep(1000);
    }
  }
  for (int i = 0; i < 5000; ++i) {
    for (const std::string& name : namesIn(folder))
      if (name.rfind("~tv" + std::to_string(child) + "-", 0) == 0) return child;
    usleep(1000);
  }
  return child;
}

}  // namespace

TEST(Replacement, AbandonedTemporariesGoAndLiveOnesStay) {
  ScratchDir dir;
  const std::string target = dir.file("out.wav");
  tvtest::writeFileBytes(target, {1, 2, 3});
  // A writer that is still at work, and one that was killed half-way.
  const pid_t live = startWriter(target, dir.path());
  const pid_t killed = startWriter(target, dir.path());
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  waitpid(killed, nullptr, 0);
  // A dead process's name on a file that someone still holds; names that only look like ours.
  const pid_t gone = killed;
  const std::string heldName = "~tv" + std::to_string(gone) + "-99~held.wav";
  tvtest::writeFileBytes(dir.file(heldName), {5});
  const int holder = open(dir.file(heldName).c_str(), O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  for (const char* foreign : {"~tvx-1~a.wav", "~tv12-~a.wav", "~tv12-3a.wav", "tv12-3~a.wav"})
    tvtest::writeFileBytes(dir.file(foreign), {6});

  EXPECT_EQ(removeAbandonedTemporaries(dir.path()), 1);
  const std::vector<std::string> left = dir.list();
  auto has = [&](const std::string& prefix) {
    for (const std::string& n : left)
      if (n.rfind(prefix, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("~tv" + std::to_string(live) + "-")) << "a live writer's temporary was removed";
  EXPECT_FALSE(has("~tv" + std::to_string(killed) + "-0") || has("~tv" + std::to_string(killed) + "-1"));
  EXPECT_TRUE(has(heldName));
  for (const char* foreign : {"~tvx-1~a.wav", "~tv12-~a.wav", "~tv12-3a.wav", "tv12-3~a.wav"}) EXPECT_TRUE(has(foreign));
  EXPECT_EQ(tvtest::readFileBytes(target), (std::vector<uint8_t>{1, 2, 3}));
  close(holder);
  kill(live, SIGKILL);
  waitpid(live, nullptr, 0);
  // Once nobody holds them, both go with the next sweep.
  EXPECT_EQ(removeAbandonedTemporaries(dir.path()), 2);
}
#endif
