// Burning end to end: the test build offers one simulated recorder (TV_SIMULATED_CD_BURN, a blank
// CD-R) and exports what is burnt into a folder. Two regions of a document are chosen in the region
// list, "Copier Zone(s) vers le CD..." opens "Burn CD", Burn writes them; the exported disc holds
// both tracks, each the region's samples padded with silence to the 300-sector minimum.
#include <windows.h>

#include <random>

#include "EditorFixture.h"
#include "WavFiles.h"
#include "cd/win32/CdDialogIds.h"
#include "core/CommandIds.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100;

struct SimulatedBurner {
  explicit SimulatedBurner(const std::wstring& folder) { SetEnvironmentVariableW(L"TV_SIMULATED_CD_BURN", folder.c_str()); }
  ~SimulatedBurner() { SetEnvironmentVariableW(L"TV_SIMULATED_CD_BURN", nullptr); }
};

HWND child(HWND frame, const wchar_t* title) { return FindWindowExW(mdiClient(frame), nullptr, nullptr, title); }

void makeRegion(HWND frame, const wchar_t* from, const wchar_t* to, const wchar_t* name) {
  selectTimes(frame, from, to);
  keyDown(VK_CONTROL);
  tap('R');
  keyUp(VK_CONTROL);
  HWND dialog = waitDialog(L"Trelvox");
  ASSERT_NE(dialog, nullptr);
  settle();
  SetDlgItemTextW(dialog, 101, name);
  tap(VK_RETURN);
  ASSERT_TRUE(waitGone(dialog));
  settle();
}

}  // namespace

TEST_F(EditorTest, TwoRegionsBurntToTheSimulatedRecorder) {
  std::mt19937 rng(27);
  std::uniform_int_distribution<int> d(-32768, 32767);
  std::vector<int16_t> pcm;
  for (int i = 0; i < kRate * 4 * 2; ++i) pcm.push_back(static_cast<int16_t>(i % 1009 == 3 ? -32768 : d(rng)));
  const std::wstring path = writePcm16Wav(L"burn.wav", kRate, 2, pcm);
  const std::wstring out = scratchFolder() + L"\\burnt";
  CreateDirectoryW(out.c_str(), nullptr);
  DeleteFileW((out + L"\\disc.cue").c_str());
  DeleteFileW((out + L"\\disc.bin").c_str());
  SimulatedBurner burner(out);

  HWND frame = startEditor(L"\"" + path + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kRate * 4), kRate * 4);
  makeRegion(frame, L"0", L"1", L"un");
  makeRegion(frame, L"2", L"4", L"deux");
  ASSERT_EQ(waitQuery(frame, kQueryRegionCount, 2), 2);

  HWND regions = child(frame, L"Liste des Zones");
  ASSERT_NE(regions, nullptr);
  SendMessageW(mdiClient(frame), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(regions), 0);
  settle();
  tap(VK_HOME);
  keyDown(VK_SHIFT);
  tap(VK_DOWN);
  keyUp(VK_SHIFT);
  settle();
  command(frame, IDM_REGION_TO_CD);
  HWND dialog = waitDialog(L"Burn CD");
  ASSERT_NE(dialog, nullptr);
  settle();
  EXPECT_EQ(text(GetDlgItem(dialog, IDC_BURN_DRIVES)), "CD-ROM 1");
  EXPECT_EQ(text(GetDlgItem(dialog, IDC_BURN_SPEED)), "[MAX]");
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_BURN_INTERNAL), BST_CHECKED);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_BURN_SYSTEM))) << "Wine has no system CD burner";
  screenshot(L"cd-burn-dialog");
  PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(waitGone(dialog));
  const DWORD until = GetTickCount() + 60000;
  while (GetTickCount() < until && (query(frame, kQueryBusy) != 0 || readFile(out + L"\\disc.cue").empty())) Sleep(200);
  settle();
  screenshot(L"cd-burn-done");

  const std::string cue = readFile(out + L"\\disc.cue");
  EXPECT_NE(cue.find("TRACK 01 AUDIO\n    INDEX 01 00:00:00"), std::string::npos) << cue;
  EXPECT_NE(cue.find("TRACK 02 AUDIO\n    INDEX 01 00:04:00"), std::string::npos) << cue;
  const std::string bin = readFile(out + L"\\disc.bin");
  ASSERT_EQ(bin.size(), size_t(300 + 300) * 2352) << "1 s and 2 s tracks, each padded to 300 sectors";
  auto sample = [&](size_t i) { return static_cast<int16_t>(uint8_t(bin[2 * i]) | (uint8_t(bin[2 * i + 1]) << 8)); };
  const size_t second = size_t(300) * 588 * 2;
  size_t mismatches = 0;
  for (size_t i = 0; i < size_t(kRate) * 2; ++i) mismatches += sample(i) != pcm[i];
  for (size_t i = size_t(kRate) * 2; i < second; ++i) mismatches += sample(i) != 0;
  for (size_t i = 0; i < size_t(kRate) * 2 * 2; ++i) mismatches += sample(second + i) != pcm[size_t(kRate) * 2 * 2 + i];
  EXPECT_EQ(mismatches, 0u);
}
