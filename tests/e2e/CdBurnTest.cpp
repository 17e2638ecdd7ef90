// Burning end to end: the test build offers one simulated recorder (TV_SIMULATED_CD_BURN, a blank
// CD-R) and exports what is burnt into a folder. Two regions of a document are chosen in the region
// list, "Copier Zone(s) vers le CD..." opens "Burn CD", Burn writes them; the exported disc holds
// both tracks, each the region's samples padded with silence to the 300-sector minimum.
#include <windows.h>
#include <commctrl.h>

#include <random>

#include "EditorFixture.h"
#include "WavFiles.h"
#include "WaveViewInput.h"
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
  // The document's window first: the region list that the first region opened may be in front.
  SendMessageW(mdiClient(frame), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child(frame, L"burn.wav")), 0);
  settle();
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
  // The first row clicked just below the column headers, the second added with Shift+Down.
  HWND list = FindWindowExW(regions, nullptr, L"SysListView32", nullptr);
  ASSERT_NE(list, nullptr);
  RECT header = {};
  GetWindowRect(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), &header);
  click(list, 30, (header.bottom - header.top) + 6);
  settle();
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

// A folder tree burnt as a data CD through "Données": the file list takes the typed folder, Burn
// writes the ISO image; the exported image lands beside the screenshots, where isoinfo reads it
// after the run (e2e_burn_isoinfo).
TEST_F(EditorTest, AFolderBurntAsADataCd) {
  const std::wstring tree = scratchFolder() + L"\\donnees";
  CreateDirectoryW(tree.c_str(), nullptr);
  CreateDirectoryW((tree + L"\\sous dossier").c_str(), nullptr);
  std::string big(5000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 1);
  ASSERT_TRUE(writeFile(tree + L"\\\u00e9t\u00e9 long nom de fichier.txt", "bonjour"));
  ASSERT_TRUE(writeFile(tree + L"\\sous dossier\\grand.bin", big));
  ASSERT_TRUE(writeFile(tree + L"\\vide", ""));
  const std::wstring out = shotFolder() + L"\\burnt-data";
  CreateDirectoryW(out.c_str(), nullptr);
  DeleteFileW((out + L"\\disc.iso").c_str());
  SimulatedBurner burner(out);

  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  if (HWND splash = waitWindow(L"LAW", L"", 0)) PostMessageW(splash, WM_LBUTTONDOWN, 0, 0);
  command(frame, IDM_BURN_DATA_CD);
  HWND files = waitDialog(L"Graver des Fichiers");
  ASSERT_NE(files, nullptr);
  settle();
  // OK with an empty list keeps the dialog open with the message.
  PostMessageW(GetDlgItem(files, IDOK), BM_CLICK, 0, 0);
  HWND box = waitDialog(L"Trelvox", 5000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "CD Write failed because there are no files to write.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitGone(box));
  settle();
  SetDlgItemTextW(files, IDC_FILES_PATH, tree.c_str());
  SendMessageW(files, WM_COMMAND, MAKEWPARAM(IDC_FILES_ADD, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(files, IDC_FILES_ADD)));
  SetDlgItemTextW(files, IDC_FILES_LABEL, L"Essai gravure-1");
  settle();
  EXPECT_EQ(SendDlgItemMessageW(files, IDC_FILES_LIST, LB_GETCOUNT, 0, 0), 1);
  screenshot(L"cd-burn-files");
  PostMessageW(GetDlgItem(files, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(waitGone(files));
  HWND dialog = waitDialog(L"Burn CD");
  ASSERT_NE(dialog, nullptr);
  settle();
  PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(waitGone(dialog));
  const DWORD until = GetTickCount() + 60000;
  while (GetTickCount() < until && (query(frame, kQueryBusy) != 0 || readFile(out + L"\\disc.iso").empty())) Sleep(200);
  settle();
  const std::string iso = readFile(out + L"\\disc.iso");
  ASSERT_GT(iso.size(), size_t(20) * 2048);
  EXPECT_EQ(iso.substr(16 * 2048, 6), std::string("\x01" "CD001"));
  EXPECT_EQ(iso.substr(16 * 2048 + 40, 32), "ESSAI GRAVURE1                  ");
  EXPECT_NE(iso.find(big), std::string::npos) << "the multi-sector file is in the image";
}
