// Finding the codec programs: the stored "Path", command-line overrides, the system's programs in
// native builds, and asking the user for a missing one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "formats/Components.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace tv;
using tvtest::ScratchDir;

namespace {

class ScriptedLocator : public IComponentLocator {
 public:
  std::optional<std::string> answer;
  std::vector<std::string> names, messages;
  std::optional<std::string> locate(const std::string& name, const std::string& message) override {
    names.push_back(name);
    messages.push_back(message);
    return answer;
  }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A store of its own, no locator and no override; natively an empty PATH so that the machine's
// own codec programs stay out of the cases that do not ask for them.
class Components : public ::testing::Test {
 protected:
  void SetUp() override {
    setSettingsStore(&store);
#ifndef _WIN32
    if (const char* p = std::getenv("PATH")) oldPath = p;
    setenv("PATH", emptyDir.path().c_str(), 1);
#endif
  }
  void TearDown() override {
    setSettingsStore(nullptr);
    setComponentLocator(nullptr);
    for (const char* name : {"oggdec", "aacdec", "oggenc", "dss32", "mp3el", "flacenc"}) setComponentOverride(name, "");
#ifndef _WIN32
    setenv("PATH", oldPath.c_str(), 1);
#endif
  }
  std::string program(const std::string& name) {
    const std::string path = dir.file(name);
    tvtest::writeFileBytes(path, {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
#ifndef _WIN32
    chmod(path.c_str(), 0755);
#endif
    return path;
  }
  void storePath(SettingsRoot root, const std::string& name, const std::string& path) {
    store.setValue(root, componentKeyPath(name), "Path", path);
  }

  MemorySettings store;
  ScratchDir dir, emptyDir;
  std::string oldPath;
};

}  // namespace

TEST_F(Components, StoredPathThenOverride) {
  EXPECT_FALSE(FindComponent("aacdec"));
  const std::string machine = program("faad-machine.exe"), user = program("faad-user.exe"),
                    given = program("faad-given.exe");
  setComponentOverride("aacdec", given);
  EXPECT_EQ(FindComponent("aacdec"), given);
  storePath(SettingsRoot::User, "aacdec", user);
  EXPECT_EQ(FindComponent("aacdec"), user);  // the store comes first
  storePath(SettingsRoot::Machine, "aacdec", machine);
  EXPECT_EQ(FindComponent("aacdec"), machine);  // the machine's entry before the user's
  // A stored program that is no longer there does not count: the user's entry, then the override.
  storePath(SettingsRoot::Machine, "aacdec", dir.file("gone.exe"));
  EXPECT_EQ(FindComponent("aacdec"), user);
  storePath(SettingsRoot::User, "aacdec", dir.file("gone.exe"));
  EXPECT_EQ(FindComponent("aacdec"), given);
  setComponentOverride("aacdec", "");
  EXPECT_FALSE(FindComponent("aacdec"));
  EXPECT_FALSE(FindComponent("oggdec"));  // one component's entry is not another's
}

TEST_F(Components, AMissingComponentIsNamedWhenNobodyCanLocateIt) {
  std::string path = "unchanged", error;
  EXPECT_EQ(EnsureComponent("oggdec", &path, &error), TaskResult::Failed);
  EXPECT_EQ(path, "unchanged");
  EXPECT_TRUE(contains(error, "Le programme « oggdec » (décodeur Ogg Vorbis) est nécessaire pour ouvrir ce fichier"))
      << error;
  EXPECT_EQ(EnsureComponent("oggenc", &path, &error), TaskResult::Failed);
  EXPECT_TRUE(contains(error, "« oggenc » (encodeur Ogg Vorbis) est nécessaire pour enregistrer dans ce format"))
      << error;
  EXPECT_EQ(EnsureComponent("dss32", &path, &error), TaskResult::Failed);
  EXPECT_TRUE(contains(error, "La bibliothèque « dss32 »")) << error;

  const std::string found = program("oggdec.exe");
  storePath(SettingsRoot::User, "oggdec", found);
  EXPECT_EQ(EnsureComponent("oggdec", &path, &error), TaskResult::Done);
  EXPECT_EQ(path, found);
}

TEST_F(Components, TheUserLocatesAMissingProgramOnceAndItIsStored) {
  ScriptedLocator locator;
  setComponentLocator(&locator);
  std::string path, error;

  // Declined: 1, nothing stored.
  EXPECT_EQ(EnsureComponent("mp3el", &path, &error), TaskResult::Cancelled);
  ASSERT_EQ(locator.names, std::vector<std::string>{"mp3el"});
  EXPECT_TRUE(contains(locator.messages[0], "Le programme « mp3el » (encodeur MP3)")) << locator.messages[0];
  EXPECT_TRUE(contains(locator.messages[0], "Voulez-vous indiquer où il se trouve ?")) << locator.messages[0];
  EXPECT_FALSE(store.getValue(SettingsRoot::User, componentKeyPath("mp3el"), "Path"));

  // A file that is not there is refused.
  locator.answer = dir.file("nothing.exe");
  EXPECT_EQ(EnsureComponent("mp3el", &path, &error), TaskResult::Failed);
  EXPECT_TRUE(contains(error, "nothing.exe")) << error;

  // Located: stored under the component's key in the user's part, found from then on.
  const std::string lame = program("lame.exe");
  locator.answer = lame;
  EXPECT_EQ(EnsureComponent("mp3el", &path, &error), TaskResult::Done);
  EXPECT_EQ(path, lame);
  EXPECT_EQ(store.getValue(SettingsRoot::User, "Software\\Holvane\\Components\\mp3el", "Path"), lame);
  EXPECT_EQ(FindComponent("mp3el"), lame);
  path.clear();
  EXPECT_EQ(EnsureComponent("mp3el", &path, &error), TaskResult::Done);
  EXPECT_EQ(path, lame);
  EXPECT_EQ(locator.names.size(), 3u);  // not asked again
}

#ifndef _WIN32
TEST_F(Components, NativeBuildsFindTheSystemCodecsOnPath) {
  ScratchDir bin;
  for (const char* name : {"lame", "flac", "oggenc", "oggdec", "faad"}) {
    const std::string p = bin.file(name);
    tvtest::writeFileBytes(p, {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    chmod(p.c_str(), 0755);
  }
  const std::string notExecutable = emptyDir.file("lame");
  tvtest::writeFileBytes(notExecutable, {'x'});
  setenv("PATH", (emptyDir.path() + ":" + bin.path()).c_str(), 1);
  EXPECT_EQ(FindComponent("mp3el"), bin.file("lame"));  // a file that cannot run is passed over
  EXPECT_EQ(FindComponent("flacenc"), bin.file("flac"));
  EXPECT_EQ(FindComponent("flacdec"), bin.file("flac"));
  EXPECT_EQ(FindComponent("oggenc"), bin.file("oggenc"));
  EXPECT_EQ(FindComponent("oggdec"), bin.file("oggdec"));
  EXPECT_FALSE(FindComponent("aacdec"));  // no system program takes its command line as it is
  EXPECT_FALSE(FindComponent("amrenc"));
  // The stored path and an override still come first.
  const std::string mine = program("my-lame");
  setComponentOverride("mp3el", mine);
  EXPECT_EQ(FindComponent("mp3el"), mine);
}
#endif
