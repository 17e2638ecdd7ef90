// The edit commands' Win32 half under Wine: the paste-mix dialog's items, and the wave format of
// the system clipboard rendered on request and before the program goes.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <thread>

#include "document/win32/EditDialogIds.h"
#include "document/win32/EditDialogsWin32.h"
#include "document/win32/SystemClipboardWin32.h"
#include "settings/Settings.h"
#include "win32/DialogDriver.h"

using namespace tv;
using tvtest::type;
using tvtest::waitForDialog;

namespace {

bool enabled(HWND dialog, int item) { return IsWindowEnabled(GetDlgItem(dialog, item)) != 0; }
bool checked(HWND dialog, int item) { return SendDlgItemMessageW(dialog, item, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::vector<uint8_t> clipboardWave() {
  std::vector<uint8_t> out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE h = GetClipboardData(CF_WAVE)) {
    const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
    if (p) out.assign(p, p + GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

}  // namespace

TEST(EditWin32, MixDialogOffersChoicesWithASelectionAndPanForStereo) {
  MemorySettings settings;
  MixDialogModel model(settings, "Mixer le Fichier", true, true);
  bool fadeAtFirst = true, fadeAfterChoice = false, panOn = false, choicesOn = false, lengthenChecked = false;
  LRESULT pan = -1;
  std::string refusal;
  std::thread user([&] {
    HWND d = waitForDialog(L"Mixer le Fichier");
    if (!d) return;
    fadeAtFirst = enabled(d, IDC_EDIT_FADE_FRAMES);
    choicesOn = enabled(d, IDC_EDIT_MIX_OVER) && enabled(d, IDC_EDIT_FADE_OUT);
    lengthenChecked = checked(d, IDC_EDIT_LENGTHEN);
    panOn = enabled(d, IDC_EDIT_PAN);
    pan = SendDlgItemMessageW(d, IDC_EDIT_PAN, TBM_GETPOS, 0, 0);
    SendDlgItemMessageW(d, IDC_EDIT_FADE_OUT, BM_CLICK, 0, 0);
    Sleep(50);
    fadeAfterChoice = enabled(d, IDC_EDIT_FADE_FRAMES);
    type(d, IDC_EDIT_VOLUME, L"-20");
    PostMessageW(d, WM_COMMAND, IDOK, 0);
    if (HWND box = waitForDialog(L"Valeur Invalide")) {
      refusal = tvtest::textOf(box, 0xFFFF);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    Sleep(100);
    type(d, IDC_EDIT_VOLUME, L"80");
    type(d, IDC_EDIT_FADE_FRAMES, L"1000");
    SendDlgItemMessageW(d, IDC_EDIT_PAN, TBM_SETPOS, TRUE, 20);
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  });
  const bool ok = runMixDialog(nullptr, model);
  user.join();
  EXPECT_TRUE(ok);
  EXPECT_FALSE(fadeAtFirst);
  EXPECT_TRUE(fadeAfterChoice);
  EXPECT_TRUE(choicesOn);
  EXPECT_TRUE(lengthenChecked);
  EXPECT_TRUE(panOn);
  EXPECT_EQ(pan, 50);
  EXPECT_EQ(refusal, "Le Volume de Mixage doit être inférieur à 100. Veuillez réessayer.");
  EXPECT_EQ(model.params().volume, 80);
  EXPECT_EQ(model.params().mode, kFadeAtEnd);
  EXPECT_EQ(model.params().fadeFrames, 1000);
  EXPECT_EQ(model.params().pan, 20);
}

TEST(EditWin32, MixDialogWithoutSelectionForMono) {
  MemorySettings settings;
  MixDialogModel model(settings, "Coller le Mixage", false, false);
  bool choicesOn = true, panOn = true, mixOver = false;
  std::thread user([&] {
    HWND d = waitForDialog(L"Coller le Mixage");
    if (!d) return;
    choicesOn = enabled(d, IDC_EDIT_LENGTHEN) || enabled(d, IDC_EDIT_FADE_OUT);
    panOn = enabled(d, IDC_EDIT_PAN);
    mixOver = checked(d, IDC_EDIT_MIX_OVER);
    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(runMixDialog(nullptr, model));
  user.join();
  EXPECT_FALSE(choicesOn);
  EXPECT_FALSE(panOn);
  EXPECT_TRUE(mixOver);
}

TEST(EditWin32, WaveRenderedOnRequestAndBeforeTheOwnerGoes) {
  int renders = 0;
  const std::vector<uint8_t> image = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  {
    Win32SystemClipboard clipboard;
    ASSERT_TRUE(clipboard.announceWave([&](std::vector<uint8_t>& bytes) {
      ++renders;
      bytes = image;
      return true;
    }));
    EXPECT_TRUE(clipboard.hasWave());
    EXPECT_EQ(renders, 0) << "nothing is rendered before someone asks";
    EXPECT_EQ(clipboardWave(), image);
    EXPECT_EQ(renders, 1);
    auto taken = clipboard.getWave();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, image);

    // Announced again and never asked for: rendered when the owner goes.
    ASSERT_TRUE(clipboard.announceWave([&](std::vector<uint8_t>& bytes) {
      ++renders;
      bytes = {'R', 'I', 'F', 'F'};
      return true;
    }));
    EXPECT_EQ(renders, 1);
  }
  EXPECT_EQ(renders, 2);
  EXPECT_EQ(clipboardWave(), (std::vector<uint8_t>{'R', 'I', 'F', 'F'}));

  // A renderer with nothing to give leaves no data, and nothing breaks.
  {
    Win32SystemClipboard clipboard;
    ASSERT_TRUE(clipboard.announceWave([](std::vector<uint8_t>&) { return false; }));
    EXPECT_FALSE(clipboard.getWave());
  }
  EXPECT_TRUE(clipboardWave().empty());
}
