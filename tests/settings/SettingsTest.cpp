// The settings façade: roots and their order, text → number and flag, the length limit.
#include <gtest/gtest.h>

#include <climits>

#include "settings/Settings.h"

using namespace tv;

namespace {

// Records every write in order, to check which roots are written first.
class RecordingSettings : public MemorySettings {
 public:
  bool setValue(SettingsRoot root, const std::string& keyPath, const std::string& name,
                const std::string& text) override {
    writes.push_back((root == SettingsRoot::Machine ? "HKLM\\" : "HKCU\\") + keyPath + "\\" + name + "=" + text);
    return MemorySettings::setValue(root, keyPath, name, text);
  }
  std::vector<std::string> writes;
};

}  // namespace

TEST(Settings, IntegersAndFlagsReadAsStored) {
  MemorySettings s;
  struct Case {
    const char* stored;
    int32_t asInt;
    bool asBool;
  } cases[] = {
      {"0", 0, false},   {"00", 0, false},    {"no", 0, true},   {"abc", 0, true},  // only "" gives the default
      {"1", 1, true},    {"-20", -20, true},  {" 42", 42, true}, {"12x", 12, true},
      {"99999999999", INT32_MAX, true},       {"-99999999999", INT32_MIN, true},
      {"0x10", 0, false},
  };
  for (const Case& c : cases) {
    s.writeUserString("Settings", "V", c.stored);
    EXPECT_EQ(s.readUserInt("Settings", "V", 777), c.asInt) << c.stored;
    EXPECT_EQ(s.readUserBool("Settings", "V", false), c.asBool) << c.stored;
    EXPECT_EQ(s.readInt("Settings", "V", 777), c.asInt) << c.stored;
  }
  s.writeUserString("Settings", "V", "");
  EXPECT_EQ(s.readUserInt("Settings", "V", 777), 777);
  EXPECT_TRUE(s.readUserBool("Settings", "V", true));
  EXPECT_FALSE(s.readBool("Settings", "Missing", false));
  EXPECT_EQ(s.readUserInt("Settings", "Missing", -20), -20);

  s.writeUserInt("Settings", "I", -7);
  s.writeUserBool("Settings", "B", true);
  s.writeUserBool("Settings", "C", false);
  EXPECT_EQ(s.readUserString("Settings", "I", ""), "-7");
  EXPECT_EQ(s.readUserString("Settings", "B", ""), "1");
  EXPECT_EQ(s.readUserString("Settings", "C", ""), "0");
}

TEST(Settings, RootsConsultedAndWrittenInOrder) {
  RecordingSettings s;
  s.setValue(SettingsRoot::Machine, settingsKeyPath("Player"), "Only", "machine");
  s.writes.clear();
  EXPECT_EQ(s.readString("Player", "Only"), "machine");        // user, then machine
  EXPECT_EQ(s.readUserString("Player", "Only", "dflt"), "dflt");  // user only
  EXPECT_EQ(s.readString("Player", "Nowhere"), "");

  s.writeInt("Settings", "SoundOutDevice", 3);
  s.writeUserInt("Settings", "PlaySpeed", 2);
  s.writeBool("Settings", "PlayRepeat", true);
  EXPECT_EQ(s.writes, (std::vector<std::string>{
                          "HKLM\\Software\\Holvane\\Trelvox\\Settings\\SoundOutDevice=3",
                          "HKCU\\Software\\Holvane\\Trelvox\\Settings\\SoundOutDevice=3",
                          "HKCU\\Software\\Holvane\\Trelvox\\Settings\\PlaySpeed=2",
                          "HKLM\\Software\\Holvane\\Trelvox\\Settings\\PlayRepeat=1",
                          "HKCU\\Software\\Holvane\\Trelvox\\Settings\\PlayRepeat=1",
                      }));
  // An ordinary user cannot write the machine root: the user's value is still written.
  s.machineWritable = false;
  s.writeString("Settings", "X", "y");
  EXPECT_EQ(s.readUserString("Settings", "X", ""), "y");
  EXPECT_FALSE(s.getValue(SettingsRoot::Machine, settingsKeyPath("Settings"), "X"));

  // User wins over machine.
  s.writeUserString("Player", "Only", "user");
  EXPECT_EQ(s.readString("Player", "Only"), "user");
}

TEST(Settings, ComponentPathsMachineFirst) {
  MemorySettings s;
  std::string path = "unchanged";
  EXPECT_FALSE(s.readComponentPath("Lame", path));
  EXPECT_EQ(path, "unchanged");
  s.setValue(SettingsRoot::User, componentKeyPath("Lame"), "Path", "C:\\User\\Lame");
  ASSERT_TRUE(s.readComponentPath("Lame", path));
  EXPECT_EQ(path, "C:\\User\\Lame");
  s.setValue(SettingsRoot::Machine, componentKeyPath("Lame"), "Path", "C:\\Machine\\Lame");
  ASSERT_TRUE(s.readComponentPath("Lame", path));
  EXPECT_EQ(path, "C:\\Machine\\Lame");
}

TEST(Settings, LongValuesAreCutButLongPathsCountAsAbsent) {
  MemorySettings s;
  const std::string longText = std::string(258, 'a') + "é" + "bcd";  // 262 characters
  s.writeUserString("Settings", "Text", longText);
  const std::string read = s.readUserString("Settings", "Text", "");
  EXPECT_EQ(read, std::string(258, 'a') + "é");  // 259 characters, the "é" kept whole
  EXPECT_EQ(s.readString("Settings", "Text"), read);

  const std::string longPath = "C:\\" + std::string(257, 'p');  // 260 characters
  s.writeUserString("Settings", "WorkingFolder", longPath);
  EXPECT_EQ(s.readUserPath("Settings", "WorkingFolder"), "");
  s.writeUserString("Settings", "WorkingFolder", longPath.substr(0, 259));
  EXPECT_EQ(s.readUserPath("Settings", "WorkingFolder"), longPath.substr(0, 259));
}

TEST(Settings, ProcessStoreFunctionsUseTheInstalledStore) {
  MemorySettings mine;
  setSettingsStore(&mine);
  WriteUserBool("Settings", "PlayWhenOpen", false);
  WriteInt("Settings", "SoundOutDevice", 2);
  EXPECT_FALSE(ReadUserBool("Settings", "PlayWhenOpen", true));
  EXPECT_EQ(ReadInt("Settings", "SoundOutDevice", 0), 2);
  EXPECT_EQ(mine.readUserString("Settings", "SoundOutDevice", ""), "2");
  WriteUserString("Recent", "RecentFile 1", "C:\\a.wav");
  DeleteRecentValue("RecentFile 1");
  EXPECT_EQ(ReadUserString("Recent", "RecentFile 1", "gone"), "gone");
  setSettingsStore(nullptr);
  EXPECT_EQ(ReadInt("Settings", "SoundOutDevice", 0), 0);
}
