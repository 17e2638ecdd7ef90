// The document's dialogs under Wine, driven from another thread as a user would drive them.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/win32/WideText.h"
#include "document/win32/DocumentDialogIds.h"
#include "document/win32/DocumentDialogs.h"
#include "support/TestSupport.h"
#include "win32/DialogDriver.h"

using namespace tv;

using tvtest::textOf;
using tvtest::type;
using tvtest::waitForDialog;

TEST(DocumentDialogs, NewFileRefusesARateOutOfRangeAndStaysOpen) {
  MemorySettings settings;
  settings.writeUserInt("Settings", "SelectedSampleRate", 22050);
  settings.writeUserInt("Settings", "SelectedChannels", 2);
  NewFileDialogModel model(settings, NewFileDialogModel::Purpose::NewFile);
  std::string shownRate, refusal;
  bool stereoChecked = false, stayedOpen = false;
  std::thread user([&] {
    HWND dialog = waitForDialog(L"Nouveau Fichier");
    if (!dialog) return;
    shownRate = textOf(dialog, TV_NEW_RATE);
    stereoChecked = SendDlgItemMessageW(dialog, TV_NEW_STEREO, BM_GETCHECK, 0, 0) == BST_CHECKED;
    type(dialog, TV_NEW_RATE, L"5000");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND box = waitForDialog(L"Valeur Invalide");
    if (box) {
      refusal = textOf(box, 0xFFFF);  // the message text of a message box
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    Sleep(100);
    stayedOpen = IsWindow(dialog) != 0;
    type(dialog, TV_NEW_RATE, L"32000");
    SendDlgItemMessageW(dialog, TV_NEW_MONO, BM_CLICK, 0, 0);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  const bool ok = runNewFileDialog(nullptr, model);
  user.join();
  EXPECT_EQ(shownRate, "22050");
  EXPECT_TRUE(stereoChecked);
  EXPECT_EQ(refusal, "Les taux d'échantillonnage doivent se situer entre 6000 et 96000 échantillons par seconde.");
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(ok);
  EXPECT_EQ(settings.readUserInt("Settings", "SelectedSampleRate", 0), 32000);
  EXPECT_EQ(settings.readUserInt("Settings", "SelectedChannels", 0), 1);
}

TEST(DocumentDialogs, TypedTimesChangeTheSelectionLiveAndCancelRestoresIt) {
  AudioDocument doc;
  doc.sound.sampleRate = 8000;
  doc.selectionStart = 8000;
  doc.selectionEnd = 16000;
  std::atomic<int> changes{0};
  std::string startShown, endShown;
  int32_t liveStart = 0;
  std::thread user([&] {
    HWND dialog = waitForDialog(L"Sélectionner le Délai Spécifié");
    if (!dialog) return;
    startShown = textOf(dialog, TV_RANGE_START);
    endShown = textOf(dialog, TV_RANGE_END);
    type(dialog, TV_RANGE_START, L"0:00:10");
    liveStart = doc.selectionStart;  // SendMessage returned: the edit has been handled
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(runSpecifiedRangeDialog(nullptr, doc, [&] { ++changes; }));
  user.join();
  EXPECT_EQ(startShown, "0:00:01.00");
  EXPECT_EQ(endShown, "0:00:02.00");
  EXPECT_EQ(liveStart, 80000);
  EXPECT_GE(changes, 1);
  EXPECT_EQ(doc.selectionStart, 8000);
  EXPECT_EQ(doc.selectionEnd, 16000);

  std::thread okUser([&] {
    HWND dialog = waitForDialog(L"Sélectionner le Délai Spécifié");
    if (!dialog) return;
    type(dialog, TV_RANGE_START, L"3");
    type(dialog, TV_RANGE_END, L"");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(runSpecifiedRangeDialog(nullptr, doc, nullptr));
  okUser.join();
  EXPECT_EQ(doc.selectionStart, 24000);
  EXPECT_EQ(doc.selectionEnd, 0);  // an empty field gives 0, stored as typed
}
