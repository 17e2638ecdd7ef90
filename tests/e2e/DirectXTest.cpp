// "DirectX" with the test media objects registered in the test prefix (tvtestdmo.dll): the chooser
// lists them, OK halves the whole pink-noise file, Annuler (undo) gives back every sample; the
// failing object shows the failure message and leaves the samples, the modified flag and the undo
// menu as they were; the object with a property page, changed in the frame "property Sheet",
// applies the new gain after OK or Apply and the old one after Cancel.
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
    if (row == inPlace) {
      // An object without property pages: the button says so rather than doing nothing.
      PostMessageW(GetDlgItem(dialog, IDC_DMO_PROPERTIES), BM_CLICK, 0, 0);
      HWND told = waitDialog(L"Trelvox");
      ASSERT_NE(told, nullptr) << "Propriétés... showed nothing";
      EXPECT_EQ(messageBoxText(told), "Cet effet DirectX n'a pas de propriétés à régler.");
      PostMessageW(told, WM_COMMAND, IDOK, 0);
      ASSERT_TRUE(waitGone(told));
      settle();
    }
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

namespace {

// The frame's page window (the test object's own class).
HWND pageWindow(HWND sheet) { return FindWindowExW(sheet, nullptr, L"TvTestDmoGainPage", nullptr); }

void clickCentre(HWND button) {
  RECT r = {};
  GetClientRect(button, &r);
  click(button, r.right / 2, r.bottom / 2);
}

// Properties opened from the chooser, the page's button `choice` clicked, then the frame's button
// `end` (IDOK, IDCANCEL, or Apply then IDCANCEL); the page's label as it was on opening.
std::string editGain(HWND chooser, const wchar_t* choice, int end) {
  clickCentre(GetDlgItem(chooser, IDC_DMO_PROPERTIES));
  HWND sheet = waitDialog(L"property Sheet");
  if (!sheet) return "no property frame";
  HWND page = nullptr;
  for (int i = 0; i < 50 && !(page = pageWindow(sheet)); ++i) Sleep(100);
  if (!page) return "no page in the frame";
  EXPECT_TRUE(IsWindowVisible(page));
  EXPECT_EQ(GetWindow(sheet, GW_OWNER), chooser) << "the frame is not modal over the chooser";
  EXPECT_FALSE(IsWindowEnabled(chooser));
  const std::string shown = text(GetDlgItem(page, 103));
  HWND apply = GetDlgItem(sheet, IDC_PROPERTY_APPLY);
  EXPECT_FALSE(IsWindowEnabled(apply)) << "Apply offered before a change";
  clickCentre(FindWindowExW(page, nullptr, L"Button", choice));
  EXPECT_TRUE(IsWindowEnabled(apply)) << "the change did not reach the frame";
  screenshot(L"directx-property-page");
  if (end == IDC_PROPERTY_APPLY) {
    clickCentre(apply);
    EXPECT_FALSE(IsWindowEnabled(apply)) << "still dirty after Apply";
    end = IDCANCEL;
  }
  clickCentre(GetDlgItem(sheet, end));
  EXPECT_TRUE(waitGone(sheet));
  return shown;
}

}  // namespace

TEST_F(EditorTest, DirectXPropertyPagesChangeTheObjectOnlyThroughOkOrApply) {
  const std::vector<int16_t> pink = pinkNoise();
  const std::wstring file = writePcm16Wav(L"pink-dmo-page.wav", kRate, 2, pink);
  const int row = rowOf("Trelvox Test Gain (property page)");
  ASSERT_GE(row, 0) << "the test media objects are not registered in the prefix";
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);

  // What the page shows on opening, the button clicked, how the frame is closed, and the gain the
  // run then applies (the object keeps what was applied for the rest of the session).
  struct Case {
    const char* shown;
    const wchar_t* choice;
    int end;
    double gain;
  };
  const Case cases[] = {
      {"Gain : 0.50", L"Quart", IDCANCEL, 0.5},       // Cancel: nothing reaches the object
      {"Gain : 0.50", L"Quart", IDOK, 0.25},          // OK applies the page
      {"Gain : 0.25", L"Demi", IDC_PROPERTY_APPLY, 0.5},    // Apply, then Cancel: what was applied stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    command(frame, IDM_DIRECTX);
    HWND chooser = waitDialog(L"Effets DirectX");
    ASSERT_NE(chooser, nullptr);
    chooseRow(chooser, IDC_DMO_LIST, row);
    EXPECT_EQ(editGain(chooser, c.choice, c.end), c.shown);
    ASSERT_TRUE(IsWindow(chooser)) << "the chooser closed with the frame";
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitGone(chooser));
    ASSERT_EQ(waitQuery(frame, kQueryModified, 1, 30000), 1);
    ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
    saveInPlace(frame);
    const auto out = wavSamples(file);
    ASSERT_EQ(out.size(), pink.size());
    for (size_t i = 0; i < pink.size(); ++i) ASSERT_NEAR(out[i], pink[i] * c.gain, 1.0) << i;
    command(frame, IDM_UNDO);
    settle();
    saveInPlace(frame);
    ASSERT_TRUE(wavSamples(file) == pink) << "Annuler did not give back the samples";
  }
}
