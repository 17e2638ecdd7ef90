// "DirectX" with the test media objects registered in the test prefix (tvtestdmo.dll): the chooser
// lists them, OK halves the whole pink-noise file, Annuler (undo) gives back every sample; the
// failing object shows the failure message and leaves the samples, the modified flag and the undo
// menu as they were.
#include <algorithm>
#include <cstdlib>

#include "EditorFixture.h"
#include "WavFiles.h"
#include "WaveViewInput.h"
#include "plugins/win32/DmoObjects.h"
#include "plugins/win32/PluginDialogIds.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100, kFrames = 44100 * 3 + 123;

// Pink noise (octave-spaced held random values) reaching both 16-bit ends, stereo.
std::vector<int16_t> pinkNoise() {
  std::vector<int16_t> out(size_t(kFrames) * 2);
  uint32_t state = 12345;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<int32_t>(state % 8192) - 4096;
  };
  for (int c = 0; c < 2; ++c) {
    int32_t rows[8] = {};
    for (int32_t i = 0; i < kFrames; ++i) {
      int32_t sum = next();
      for (int r = 0; r < 8; ++r) {
        if ((i & ((1 << r) - 1)) == 0) rows[r] = next();
        sum += rows[r];
      }
      out[size_t(i) * 2 + c] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
    }
  }
  out[0] = 32767;
  out[1] = -32768;
  return out;
}

// The row of `name` in the chooser: the editor lists the same prefix's objects in the same order.
int rowOf(const char* name) {
  const std::vector<tv::DmoClass> list = tv::listAudioEffectObjects();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int>(i);
  return -1;
}

BOOL CALLBACK findEffectsToolbar(HWND h, LPARAM out) {
  if (GetDlgCtrlID(h) != IDC_EFFECTS_TOOLBAR) return TRUE;
  *reinterpret_cast<HWND*>(out) = h;
  return FALSE;
}

// The effects toolbar's "DirectX" button clicked with the mouse.
bool clickDirectXButton(HWND frame) {
  HWND bar = nullptr;
  EnumChildWindows(frame, findEffectsToolbar, reinterpret_cast<LPARAM>(&bar));
  const LRESULT at = query(frame, kQueryToolbarButtonCenter, MAKELPARAM(IDM_DIRECTX, IDC_EFFECTS_TOOLBAR));
  if (!bar || at == -1) return false;
  click(bar, static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at)));
  return true;
}

bool undoEnabled(HWND frame) { return (query(frame, kQueryMenuState, IDM_UNDO) & MF_GRAYED) == 0; }

}  // namespace

TEST_F(EditorTest, DirectXHalvesTheDocumentAndUndoRestoresIt) {
  const std::vector<int16_t> pink = pinkNoise();
  const std::wstring file = writePcm16Wav(L"pink-dmo.wav", kRate, 2, pink);
  const int inPlace = rowOf("Trelvox Test Halving (in place)");
  const int streamed = rowOf("Trelvox Test Halving (input/output)");
  ASSERT_GE(inPlace, 0) << "the test media objects are not registered in the prefix";
  ASSERT_GE(streamed, 0);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);

  for (int row : {inPlace, streamed}) {
    // The first run from the toolbar with the mouse, the second by the command the menu sends.
    if (row == inPlace) {
      focus(frame);
      ASSERT_TRUE(clickDirectXButton(frame));
    } else {
      command(frame, IDM_DIRECTX);
    }
    HWND dialog = waitDialog(L"Effets DirectX");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    chooseRow(dialog, IDC_DMO_LIST, row);
    settle();
    screenshot(row == inPlace ? L"directx-chooser" : L"directx-chooser-streamed");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitGone(dialog));
    ASSERT_EQ(waitQuery(frame, kQueryModified, 1, 30000), 1) << row;
    ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
    EXPECT_TRUE(undoEnabled(frame));
    saveInPlace(frame);
    const auto halved = wavSamples(file);
    ASSERT_EQ(halved.size(), pink.size()) << row;
    for (size_t i = 0; i < pink.size(); ++i) {
      ASSERT_EQ(halved[i], pink[i] >> 1) << row << " " << i;
      ASSERT_LE(std::abs(halved[i] * 2 - pink[i]), 2) << row << " " << i;  // within 1 LSB of half
    }
    command(frame, IDM_UNDO);
    settle();
    saveInPlace(frame);
    ASSERT_TRUE(wavSamples(file) == pink) << "Annuler did not give back the samples, row " << row;
  }
}

TEST_F(EditorTest, AFailingDirectXObjectLeavesTheDocumentAndItsUndo) {
  const std::vector<int16_t> pink = pinkNoise();
  const std::wstring file = writePcm16Wav(L"pink-dmo-fail.wav", kRate, 2, pink);
  const int failing = rowOf("Trelvox Test Failing");
  ASSERT_GE(failing, 0) << "the test media objects are not registered in the prefix";
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);
  const LRESULT hash = query(frame, kQuerySoundHash);
  ASSERT_FALSE(undoEnabled(frame));

  command(frame, IDM_DIRECTX);
  HWND dialog = waitDialog(L"Effets DirectX");
  ASSERT_NE(dialog, nullptr);
  chooseRow(dialog, IDC_DMO_LIST, failing);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  // The box shares its caption with the progress dialog that precedes it: the one with the text.
  HWND box = nullptr;
  for (int i = 0; i < 300 && !box; ++i) {
    HWND h = findDialog(L"Application de l'Effet DirectX.");
    if (h && messageBoxText(h) == "ECHEC de l'Application de l'Effet DirectX") box = h;
    else Sleep(100);
  }
  ASSERT_NE(box, nullptr) << "no failure message";
  screenshot(L"directx-failed");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 30000), 0);
  EXPECT_EQ(query(frame, kQuerySoundHash), hash);
  EXPECT_EQ(query(frame, kQueryModified), 0);
  EXPECT_FALSE(undoEnabled(frame));
}
