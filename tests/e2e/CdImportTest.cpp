// CD import end to end: the test build serves a CUE/BIN image as "CD-ROM 1" (TV_SIMULATED_CD) and
// a loopback server in this process answers the CDDB lookup; Ctrl+L opens the track dialog, two
// tracks are loaded into documents named after them, with the image's samples.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

#include "../net/LoopbackServer.h"
#include "EditorFixture.h"
#include "cd/win32/CdDialogIds.h"

using namespace e2e;

namespace {

const int kSectors[] = {300, 150, 75};

// A three-track image of noise; returns the CUE sheet's path and fills the BIN's bytes.
std::wstring writeImage(std::string& bin) {
  bin.clear();
  uint32_t x = 0x2545F491u;
  std::string sheet = "FILE \"cd-e2e.bin\" BINARY\n";
  int at = 0;
  for (int i = 0; i < 3; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:%02d\n", i + 1, at / 4500, at / 75 % 60, at % 75);
    sheet += line;
    at += kSectors[i];
  }
  bin.resize(size_t(at) * 2352);
  for (char& b : bin) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x);
  }
  bin[0] = 0, bin[1] = static_cast<char>(0x80);
  writeFile(scratchFolder() + L"\\cd-e2e.bin", bin);
  const std::wstring cue = scratchFolder() + L"\\cd-e2e.cue";
  writeFile(cue, sheet);
  return cue;
}

// Answers one CDDB lookup the way the protocol's servers do.
void cddbSession(tvtest::Connection& c) {
  c.send("201 e2e CDDBP server v1.5 ready\r\n");
  std::string line;
  while (c.readLine(line)) {
    if (line.rfind("cddb hello", 0) == 0) {
      c.send("200 Hello and welcome\r\n");
    } else if (line.rfind("cddb query", 0) == 0) {
      c.send("200 rock " + line.substr(11, 8) + " Les Ondes Fixes / Marées\r\n");
    } else if (line.rfind("cddb read", 0) == 0) {
      c.send("210 rock entry follows\r\nDTITLE=Les Ondes Fixes / Marées\r\nTTITLE0=Titre 1 — été\r\n"
             "TTITLE1=Titre 2 — été\r\nTTITLE2=Titre 3 — été\r\n.\r\n");
    } else {
      return;
    }
  }
}

void pressCtrlL(HWND frame) {
  focus(frame);
  keyDown(VK_CONTROL);
  tap('L');
  keyUp(VK_CONTROL);
}

int listCount(HWND dialog) { return static_cast<int>(SendDlgItemMessageW(dialog, IDC_CD_TRACKS, LVM_GETITEMCOUNT, 0, 0)); }

void dismissSplash() {
  if (HWND splash = waitWindow(L"LAW", L"", 0)) PostMessageW(splash, WM_LBUTTONDOWN, 0, 0);
}

// The data chunk of a WAV file.
std::string wavData(const std::string& wav) {
  size_t at = 12;
  while (at + 8 <= wav.size()) {
    const uint32_t size = uint8_t(wav[at + 4]) | (uint8_t(wav[at + 5]) << 8) | (uint8_t(wav[at + 6]) << 16) | (uint32_t(uint8_t(wav[at + 7])) << 24);
    if (wav.compare(at, 4, "data") == 0) return wav.substr(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return {};
}

struct SimulatedCd {
  explicit SimulatedCd(const std::wstring& cue) { SetEnvironmentVariableW(L"TV_SIMULATED_CD", cue.c_str()); }
  ~SimulatedCd() { SetEnvironmentVariableW(L"TV_SIMULATED_CD", nullptr); }
};

}  // namespace

TEST_F(EditorTest, CdTracksNamedByCddbLoadIntoDocuments) {
  std::string bin;
  SimulatedCd cd(writeImage(bin));
  tvtest::LoopbackServer server(&cddbSession);
  writeSetting(L"Settings", L"CDDBServer", L"127.0.0.1:" + std::to_wstring(server.port()));
  writeSetting(L"Settings", L"CDDBEmail", L"ann@example.org");
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  dismissSplash();
  pressCtrlL(frame);
  HWND dialog = waitDialog(L"Charger Piste(s) du CD Audio");
  ASSERT_NE(dialog, nullptr);
  for (int i = 0; i < 100 && listCount(dialog) < 3; ++i) settle(100);
  ASSERT_EQ(listCount(dialog), 3);
  EXPECT_EQ(text(GetDlgItem(dialog, IDC_CD_DRIVES)), "CD-ROM 1");
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CD_LOOKUP), BST_CHECKED);
  screenshot(L"cd-import-tracks");
  // The first two tracks, chosen with the keyboard in the list.
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_CD_TRACKS)), TRUE);
  focus(dialog);
  tap(VK_HOME);
  keyDown(VK_SHIFT);
  tap(VK_DOWN);
  keyUp(VK_SHIFT);
  EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_CD_TRACKS, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  EXPECT_TRUE(waitGone(dialog, 30000));
  EXPECT_EQ(waitQuery(frame, kQueryDocumentCount, 2), 2);
  auto titles = childTitles(frame);
  int named = 0;
  for (const auto& t : titles)
    if (t.find("Titre 1 — été") != std::string::npos || t.find("Titre 2 — été") != std::string::npos) ++named;
  EXPECT_EQ(named, 2) << titles.size();
  // The active document is the last one loaded: track 2, 44100 Hz stereo, the BIN's samples.
  EXPECT_EQ(query(frame, kQueryRate), 44100);
  EXPECT_EQ(query(frame, kQueryChannels), 2);
  EXPECT_EQ(query(frame, kQueryLength), kSectors[1] * 588);
  const std::wstring saved = scratchFolder() + L"\\cd-track2.wav";
  DeleteFileW(saved.c_str());  // left by an earlier run, it would bring the question to replace it
  saveAsThroughDialogs(frame, saved, L"Sélectionner Fichier au Format Wave");
  settle(1000);
  EXPECT_TRUE(wavData(readFile(saved)) == bin.substr(size_t(kSectors[0]) * 2352, size_t(kSectors[1]) * 2352));
  screenshot(L"cd-import-documents");
  EXPECT_EQ(readSetting(L"Settings", L"UseFreeDB"), "1");
}

TEST_F(EditorTest, CdLookupWithTheServerDownSaysSo) {
  std::string bin;
  SimulatedCd cd(writeImage(bin));
  writeSetting(L"Settings", L"CDDBServer", L"127.0.0.1:" + std::to_wstring(tvtest::refusedPort()));
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  dismissSplash();
  pressCtrlL(frame);
  HWND box = waitDialog(L"Trelvox", 20000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box),
            "L'opération a échoué lors de la tentative d'accès au serveur internet freeDB. Veuillez réessayer plus tard.");
  screenshot(L"cd-import-server-down");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitGone(box));
  HWND dialog = waitDialog(L"Charger Piste(s) du CD Audio");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(listCount(dialog), 3) << "the tracks are listed under their own names";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(waitGone(dialog));
  EXPECT_EQ(query(frame, kQueryDocumentCount), 0);
}

TEST_F(EditorTest, CdImportWithoutADriveSaysSoAndCloses) {
  SetEnvironmentVariableW(L"TV_SIMULATED_CD", nullptr);
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  dismissSplash();
  command(frame, IDM_LOAD_CD);
  HWND box = waitDialog(L"Trelvox", 20000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box),
            "Aucun lecteur CD-ROM n'a été détecté. Si ce message apparaît alors que vous avez un lecteur CD-ROM installé, "
            "veuillez lire le paragraphe de la rubrique d'Aide concernant le Chargement des Pistes du CD");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitGone(box));
  settle(500);
  EXPECT_EQ(findDialog(L"Charger Piste(s) du CD Audio"), nullptr);
}

namespace {

struct PageFind {
  std::wstring caption;
  HWND found = nullptr;
};

BOOL CALLBACK findCdPage(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<PageFind*>(lp);
  wchar_t cls[64] = {}, title[128] = {};
  GetClassNameW(h, cls, 63);
  GetWindowTextW(h, title, 127);
  if (lstrcmpW(cls, L"#32770") == 0 && f->caption == title) {
    f->found = h;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// The Options page "CD Audio" refuses an address the server could not take, then stores the
// server and the address.
TEST_F(EditorTest, CdOptionsPageChecksAndStoresTheCddbSettings) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  dismissSplash();
  command(frame, IDM_OPTIONS);
  HWND sheet = waitDialog(L"Options");
  ASSERT_NE(sheet, nullptr);
  SendMessageW(sheet, PSM_SETCURSEL, 3, 0);
  settle(300);
  PageFind f{L"CD Audio"};
  EnumChildWindows(sheet, &findCdPage, reinterpret_cast<LPARAM>(&f));
  ASSERT_NE(f.found, nullptr);
  EXPECT_EQ(text(GetDlgItem(f.found, IDC_CD_OPT_SERVER)), "gnudb.gnudb.org:8880");
  EXPECT_EQ(text(GetDlgItem(f.found, IDC_CD_OPT_EMAIL)), "");
  struct Refusal {
    const wchar_t* server;
    const wchar_t* email;
  } refusals[] = {{L"gnudb.gnudb.org:88800", L""}, {L"cddb.example:8880", L"ann at example.org"}};
  for (const Refusal& r : refusals) {
    SetWindowTextW(GetDlgItem(f.found, IDC_CD_OPT_SERVER), r.server);
    SetWindowTextW(GetDlgItem(f.found, IDC_CD_OPT_EMAIL), r.email);
    PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    HWND refusal = waitDialog(L"Valeur Invalide");
    ASSERT_NE(refusal, nullptr);
    PostMessageW(refusal, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(waitGone(refusal));
    settle();
    EXPECT_TRUE(IsWindow(sheet));
  }
  SetWindowTextW(GetDlgItem(f.found, IDC_CD_OPT_SERVER), L"cddb.example:8880");
  SetWindowTextW(GetDlgItem(f.found, IDC_CD_OPT_EMAIL), L"ann@example.org");
  PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
  EXPECT_TRUE(waitGone(sheet));
  EXPECT_EQ(readSetting(L"Settings", L"CDDBServer"), "cddb.example:8880");
  EXPECT_EQ(readSetting(L"Settings", L"CDDBEmail"), "ann@example.org");
}
