// The raw-format dialog under Wine, driven from another thread as a user would drive it.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "core/win32/WideText.h"
#include "formats/win32/RawFormatDialog.h"
#include "formats/win32/RawFormatDialogIds.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"
#include "win32/DialogDriver.h"

using namespace tv;

using tvtest::textOf;
using tvtest::waitForDialog;

TEST(RawFormatDialog, RefusesARateOutOfRangeThenStoresTheChoice) {
  MemorySettings settings;
  RawSettings raw;  // 44100 Hz, mono, codec 3
  std::string refusal;
  bool stayedOpen = false, found = false;
  std::thread user([&] {
    HWND dialog = waitForDialog(L"Codec Settings");
    if (!dialog) return;
    found = true;
    SendDlgItemMessageW(dialog, TV_RAW_CODEC, CB_SETCURSEL, 1, 0);  // G.711 µ-law
    SendDlgItemMessageW(dialog, TV_RAW_CHANNELS, CB_SETCURSEL, 1, 0);  // two channels
    SetDlgItemTextW(dialog, TV_RAW_RATE, L"5000");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND box = waitForDialog(L"Valeur Invalide");
    if (box) {
      refusal = textOf(box, 0xFFFF);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    Sleep(100);
    stayedOpen = IsWindow(dialog) != 0;
    SetDlgItemTextW(dialog, TV_RAW_RATE, L"196001");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    box = waitForDialog(L"Valeur Invalide");
    if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
    Sleep(100);
    SetDlgItemTextW(dialog, TV_RAW_RATE, L"8000");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  const bool ok = ShowRawFormatDialog(settings, raw, kRawAudioSection, nullptr);
  user.join();
  ASSERT_TRUE(found);
  EXPECT_EQ(refusal, "Please select a sample rate between 6000 and 196000.");
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(ok);
  EXPECT_EQ(raw.codec, 1);
  EXPECT_EQ(raw.sampleRate, 8000);
  EXPECT_EQ(raw.channels, 2);
  EXPECT_EQ(settings.readUserInt(kRawAudioSection, "Codec", -1), 1);
  EXPECT_EQ(settings.readUserInt(kRawAudioSection, "SampleRate", -1), 8000);
  EXPECT_EQ(settings.readUserInt(kRawAudioSection, "Channels", -1), 2);
}

TEST(RawFormatDialog, CancelChangesNothing) {
  MemorySettings settings;
  RawSettings raw;
  std::thread user([&] {
    HWND dialog = waitForDialog(L"Codec Settings");
    if (!dialog) return;
    SetDlgItemTextW(dialog, TV_RAW_RATE, L"22050");
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(ShowRawFormatDialog(settings, raw, kRawAudioSection, nullptr));
  user.join();
  EXPECT_EQ(raw.sampleRate, 44100);
  EXPECT_EQ(settings.readUserInt(kRawAudioSection, "SampleRate", -1), -1);
}
