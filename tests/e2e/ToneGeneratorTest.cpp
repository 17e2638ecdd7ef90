// "Générateur de Tonalité" under Wine: without the machine value "RunTonewell" the question, and No
// changes nothing; with it the stand-in Tonewell starts shown, the progress window waits until it is
// closed, and Annuler stops waiting while Tonewell stays open.
#include <windows.h>

#include <string>

#include "EditorFixture.h"
#include "WavFiles.h"

using namespace e2e;

namespace {

const wchar_t* kKey = L"Software\\Holvane\\Tonewell\\Settings";

void setRunTonewell(const std::wstring* line) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), ERROR_SUCCESS);
  if (line)
    RegSetValueExW(key, L"RunTonewell", 0, REG_SZ, reinterpret_cast<const BYTE*>(line->c_str()),
                   static_cast<DWORD>((line->size() + 1) * sizeof(wchar_t)));
  else
    RegDeleteValueW(key, L"RunTonewell");
  RegCloseKey(key);
}

HWND waitTonewell() {
  for (int i = 0; i < 150; ++i) {
    if (HWND w = FindWindowW(L"TonewellStandin", nullptr)) return w;
    Sleep(100);
  }
  return nullptr;
}

}  // namespace

TEST_F(EditorTest, ToneGeneratorAsksForTonewellThenWaitsForIt) {
  const std::wstring file = writeWav(L"tone.wav", 22050, 5000);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 5000), 5000);

  setRunTonewell(nullptr);
  command(frame, IDM_TONE_GENERATOR);
  HWND box = waitDialog(L"Tonewell est Exigé");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box),
            "Le plugiciel gratuit Tonewell est nécessaire à la création d'ambiances. Voulez vous le télécharger "
            "maintenant?");
  screenshot(L"tonewell-question");
  PostMessageW(box, WM_COMMAND, IDNO, 0);
  ASSERT_TRUE(waitGone(box));
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0), 0);

  const std::wstring made = scratchFolder() + L"\\tonewell-made.txt";
  DeleteFileW(made.c_str());
  const std::wstring line = L"\"" TV_TONEWELL_STANDIN_W L"\" " + made;
  setRunTonewell(&line);
  command(frame, IDM_TONE_GENERATOR);
  HWND progress = waitDialog(L"Générateur d'Ambiance");
  ASSERT_NE(progress, nullptr);
  HWND tonewell = waitTonewell();
  ASSERT_NE(tonewell, nullptr) << "Tonewell did not start";
  EXPECT_TRUE(IsWindowVisible(tonewell));
  EXPECT_EQ(readFile(made), "tonewell");
  settle(500);
  screenshot(L"tonewell-waiting");
  EXPECT_TRUE(IsWindow(progress)) << "the wait ended while Tonewell runs";
  PostMessageW(tonewell, WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitGone(progress, 20000)) << "the wait did not end with Tonewell";
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0), 0);

  // Annuler: the wait ends, Tonewell stays open.
  command(frame, IDM_TONE_GENERATOR);
  progress = waitDialog(L"Générateur d'Ambiance");
  ASSERT_NE(progress, nullptr);
  tonewell = waitTonewell();
  ASSERT_NE(tonewell, nullptr);
  PostMessageW(progress, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitGone(progress));
  settle(500);
  EXPECT_TRUE(IsWindow(tonewell)) << "Annuler closed Tonewell";
  PostMessageW(tonewell, WM_CLOSE, 0, 0);
  EXPECT_EQ(query(frame, kQueryModified), 0);
  setRunTonewell(nullptr);
}
