// The registry store under Wine: REG_SZ values, both roots, whole long values, odd stored data.
// tests/win32/registry_query.sh runs the probe tests below and reads the results with `wine reg`.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "settings/win32/RegistrySettings.h"

using namespace tv;

namespace {

const char* const kSection = "TvRegistryTest";

void deleteTestKeys() {
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Holvane\\Trelvox\\TvRegistryTest");
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Holvane\\Trelvox\\TvRegistryTest");
}

}  // namespace

TEST(Registry, ValuesRoundTripThroughBothRoots) {
  deleteTestKeys();
  RegistrySettings s;
  EXPECT_EQ(s.readUserString(kSection, "Absent", "dflt"), "dflt");
  EXPECT_EQ(s.readString(kSection, "Absent"), "");
  s.writeUserString(kSection, "Text", "Traîtement Audio");
  s.writeUserInt(kSection, "Int", -20);
  s.writeBool(kSection, "Both", true);
  EXPECT_EQ(s.readUserString(kSection, "Text", ""), "Traîtement Audio");
  EXPECT_EQ(s.readUserInt(kSection, "Int", 0), -20);
  EXPECT_TRUE(s.readUserBool(kSection, "Both", false));
  EXPECT_EQ(s.getValue(SettingsRoot::Machine, settingsKeyPath(kSection), "Both").value_or("none"), "1");

  s.setValue(SettingsRoot::Machine, settingsKeyPath(kSection), "MachineOnly", "m");
  EXPECT_EQ(s.readString(kSection, "MachineOnly"), "m");
  EXPECT_EQ(s.readUserString(kSection, "MachineOnly", "u"), "u");

  const std::string longText(1000, 'x');  // longer than any first guess at the buffer size
  s.writeUserString(kSection, "WorkingFolder", "C:\\" + longText);
  EXPECT_EQ(s.getValue(SettingsRoot::User, settingsKeyPath(kSection), "WorkingFolder").value_or(""), "C:\\" + longText);
  EXPECT_EQ(s.readUserPath(kSection, "WorkingFolder"), "");  // too long to be used as a path
  EXPECT_EQ(s.readUserString(kSection, "WorkingFolder", "").size(), 259u);

  s.deleteRecentValue("Nothing");  // a missing key or value is not an error
  deleteTestKeys();
}

TEST(Registry, OddStoredDataReadsAsAbsentOrUpToItsEnd) {
  deleteTestKeys();
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Holvane\\Trelvox\\TvRegistryTest", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD number = 5;
  RegSetValueExW(key, L"Dword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  const wchar_t noNul[] = {L'4', L'2'};  // a REG_SZ stored without its terminator
  RegSetValueExW(key, L"NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>(noNul), sizeof noNul);
  RegCloseKey(key);
  RegistrySettings s;
  EXPECT_EQ(s.readUserInt(kSection, "Dword", 7), 7);
  EXPECT_EQ(s.readUserInt(kSection, "NoNul", 7), 42);
  deleteTestKeys();
}

// Run by registry_query.sh, which then checks the stored types with `wine reg query`.
TEST(RegistryProbe, WriteForQuery) {
  if (!std::getenv("TV_REGISTRY_PROBE")) GTEST_SKIP() << "run by registry_query.sh";
  RegistrySettings s;
  s.writeUserInt("TvProbe", "PlaySpeed", 2);
  s.writeUserBool("TvProbe", "PlayRepeat", false);
  s.writeInt("TvProbe", "SoundOutDevice", 3);
  s.writeUserString("TvProbe", "SaveAsFormat", "wav");
}

TEST(RegistryProbe, ReadMachineFallback) {
  if (!std::getenv("TV_REGISTRY_PROBE")) GTEST_SKIP() << "run by registry_query.sh";
  RegistrySettings s;  // the script stored "Fallback" under the machine root only
  EXPECT_EQ(s.readString("TvProbe", "Fallback"), "from machine");
  EXPECT_EQ(s.readInt("TvProbe", "FallbackInt", 0), 17);
  EXPECT_EQ(s.readUserInt("TvProbe", "FallbackInt", 5), 5);
  std::string path;
  ASSERT_TRUE(s.readComponentPath("TvProbeCodec", path));
  EXPECT_EQ(path, "C:\\Machine\\Codec");  // machine before user
}
