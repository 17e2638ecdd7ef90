// The encoder option dialogs and the WAV format chooser under Wine, driven from another thread as
// a user would drive them.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "core/win32/WideText.h"
#include "formats/EncoderSettings.h"
#include "formats/WavFormatStore.h"
#include "formats/win32/EncoderDialogIds.h"
#include "formats/win32/EncoderDialogs.h"
#include "formats/win32/WavFormatChooser.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"
#include "win32/DialogDriver.h"

using namespace tv;
using tvtest::textOf;
using tvtest::waitForDialog;

namespace {

int selectionOf(HWND dialog, int item) { return static_cast<int>(SendDlgItemMessageW(dialog, item, CB_GETCURSEL, 0, 0)); }
std::string selectedText(HWND dialog, int item) {
  const int i = selectionOf(dialog, item);
  wchar_t text[64] = {};
  if (i >= 0) SendDlgItemMessageW(dialog, item, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  return narrow(text, wcslen(text));
}
void select(HWND dialog, int item, int index) { SendDlgItemMessageW(dialog, item, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
void click(HWND dialog, int item) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(item, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, item))); }

BOOL CALLBACK dumpWindow(HWND w, LPARAM) {
  wchar_t cls[64] = {}, text[256] = {};
  GetClassNameW(w, cls, 64);
  GetWindowTextW(w, text, 256);
  if (IsWindowVisible(w)) std::printf("window %s [%s]\n", narrow(cls, wcslen(cls)).c_str(), narrow(text, wcslen(text)).c_str());
  return TRUE;
}

}  // namespace

TEST(EncoderDialogs, Mp3StoresTheChoiceAndItsDefaultsButtonRestores) {
  MemorySettings settings;
  settings.writeUserInt("MP3Encoder", "CBRBitRate", 64);
  std::string shownRate;
  bool found = false;
  std::thread user([&] {
    HWND d = waitForDialog(L"Pamètres de l'Encodeur MP3");
    if (!d) return;
    found = true;
    shownRate = selectedText(d, IDC_MP3_CBR_RATE);
    CheckRadioButton(d, IDC_MP3_CBR, IDC_MP3_VBR, IDC_MP3_VBR);
    select(d, IDC_MP3_VBR_MIN, 0);   // 8
    select(d, IDC_MP3_VBR_MAX, 15);  // 224
    select(d, IDC_MP3_VBR_QUALITY, 9);
    CheckDlgButton(d, IDC_MP3_ERROR_PROTECTION, BST_CHECKED);
    select(d, IDC_MP3_CHANNEL_MODE, 3);
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(ShowMp3EncodeDialog(settings, nullptr));
  user.join();
  ASSERT_TRUE(found);
  EXPECT_EQ(shownRate, "64");
  const Mp3Settings s = LoadMp3Settings(settings);
  EXPECT_FALSE(s.constantBitRate);
  EXPECT_EQ(s.vbrMinBitRate, 32);  // raised: the maximum exceeds 160
  EXPECT_EQ(s.vbrMaxBitRate, 224);
  EXPECT_EQ(s.vbrQuality, 9);
  EXPECT_TRUE(s.errorProtection);
  EXPECT_EQ(s.channelMode, 3);
  EXPECT_EQ(s.cbrBitRate, 64);

  std::thread again([&] {
    HWND d = waitForDialog(L"Pamètres de l'Encodeur MP3");
    if (!d) return;
    click(d, IDC_ENC_DEFAULTS);
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(ShowMp3EncodeDialog(settings, nullptr));
  again.join();
  const Mp3Settings back = LoadMp3Settings(settings);
  EXPECT_TRUE(back.constantBitRate);
  EXPECT_EQ(back.cbrBitRate, 128);
  EXPECT_EQ(back.vbrMinBitRate, 32);
  EXPECT_EQ(back.vbrMaxBitRate, 128);
  EXPECT_FALSE(back.errorProtection);
  EXPECT_EQ(back.channelMode, 1);
}

TEST(EncoderDialogs, OggShowsTheDocumentsChannelsAndCancelKeepsTheSettings) {
  MemorySettings settings;
  std::string shownChannels, afterDefaults;
  std::thread user([&] {
    HWND d = waitForDialog(L"Paramètres de l'Encodeur Ogg");
    if (!d) return;
    shownChannels = selectedText(d, IDC_OGG_CHANNELS);
    CheckRadioButton(d, IDC_OGG_QUALITY_MODE, IDC_OGG_RANGE_MODE, IDC_OGG_RANGE_MODE);
    select(d, IDC_OGG_MAX, 12);
    click(d, IDC_ENC_DEFAULTS);
    afterDefaults = selectedText(d, IDC_OGG_MIN) + " " + selectedText(d, IDC_OGG_MAX) + " " +
                    selectedText(d, IDC_OGG_QUALITY) + " " + selectedText(d, IDC_OGG_CHANNELS) +
                    (IsDlgButtonChecked(d, IDC_OGG_QUALITY_MODE) == BST_CHECKED ? " quality" : " range");
    PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(ShowOggEncodeDialog(settings, 2, nullptr));
  user.join();
  EXPECT_EQ(shownChannels, "Stereo");
  EXPECT_EQ(afterDefaults, "96 128 4 Stereo quality");
  EXPECT_FALSE(settings.getValue(SettingsRoot::User, settingsKeyPath("OggEncoder"), "Channels"));
}

TEST(EncoderDialogs, FlacRefusesARateOutOfRangeAndTakesZeroAs44100) {
  MemorySettings settings;
  std::string shownRate, refusal;
  std::thread user([&] {
    HWND d = waitForDialog(L"Paramètres de l'Encodeur Flac");
    if (!d) return;
    shownRate = textOf(d, IDC_FLAC_RATE);
    SetDlgItemTextW(d, IDC_FLAC_RATE, L"5000");
    PostMessageW(d, WM_COMMAND, IDOK, 0);
    if (HWND box = waitForDialog(L"Valeur Invalide")) {
      refusal = textOf(box, 0xFFFF);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    Sleep(100);
    SetDlgItemTextW(d, IDC_FLAC_RATE, L"0");
    select(d, IDC_FLAC_COMPRESSION, 8);
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(ShowFlacEncodeDialog(settings, 48000, 2, nullptr));
  user.join();
  EXPECT_EQ(shownRate, "48000");
  EXPECT_EQ(refusal, "Please select a sample rate between 6000 and 196000.");
  const FlacSettings s = LoadFlacSettings(settings);
  EXPECT_EQ(s.sampleRate, 44100);
  EXPECT_EQ(s.channels, 2);
  EXPECT_EQ(s.compression, 8);
}

TEST(EncoderDialogs, AacAndAmr) {
  MemorySettings settings;
  settings.writeUserInt("AMREncoder", "ModeRateSelection", 7);
  std::thread user([&] {
    HWND d = waitForDialog(L"Réglage automatique d'amplitude / Paramètres de l'Encodeur M4A");
    if (!d) return;
    CheckDlgButton(d, IDC_AAC_ABR, BST_CHECKED);
    SetDlgItemTextW(d, IDC_AAC_BITRATE, L"96");
    SetDlgItemTextW(d, IDC_AAC_QUALITY, L"0");
    CheckDlgButton(d, IDC_AAC_NO_TNS, BST_CHECKED);
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(ShowAacEncodeDialog(settings, nullptr));
  user.join();
  const AacSettings aac = LoadAacSettings(settings);
  EXPECT_TRUE(aac.averageBitRate);
  EXPECT_EQ(aac.abrBitRate, 96);
  EXPECT_EQ(aac.quality, 100);
  EXPECT_TRUE(aac.disableTns);
  EXPECT_FALSE(aac.forceMpeg2);

  std::string shownMode;
  std::thread amr([&] {
    HWND d = waitForDialog(L"AMR Encoder Settings");
    if (!d) return;
    shownMode = selectedText(d, IDC_AMR_MODE);
    select(d, IDC_AMR_MODE, 0);
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(ShowAmrEncodeDialog(settings, nullptr));
  amr.join();
  EXPECT_EQ(shownMode, "7.4");
  EXPECT_EQ(LoadAmrSettings(settings).mode, 0);
}

TEST(WavFormatChooser, TheSystemChooserIsTitledAndItsChoiceStored) {
  tvtest::ScratchDir dir;
  setUserDataFolder(dir.path());
  bool found = false;
  std::thread user([&] {
    HWND d = waitForDialog(L"Sélectionner Fichier au Format Wave");
    if (!d) {
      EnumWindows(dumpWindow, 0);
      return;
    }
    found = true;
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  });
  WavFormat f = wavChooserStart(22050, 1);
  const bool chosen = ChooseWavFormat(f, nullptr);
  user.join();
  ASSERT_TRUE(found);
  EXPECT_TRUE(chosen);
  WavFormat stored;
  EXPECT_TRUE(LoadStoredWavFormat(stored));
  // Confirmed as shown: PCM at the document's rate and channels.
  EXPECT_EQ(f.bytes, WavFormat::pcm(22050, 1, 16).bytes);
  EXPECT_EQ(stored.bytes, f.bytes);

  std::thread cancel([&] {
    if (HWND d = waitForDialog(L"Sélectionner Fichier au Format Wave")) PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  });
  WavFormat g = wavChooserStart(44100, 2);
  EXPECT_FALSE(ChooseWavFormat(g, nullptr));
  cancel.join();
  setUserDataFolder("");
}

TEST(SaveOptions, EachExtensionShowsItsDialog) {
  MemorySettings settings;
  setSettingsStore(&settings);
  EXPECT_TRUE(ShowSaveOptions(".au", 44100, 2, nullptr));   // nothing to ask
  EXPECT_TRUE(ShowSaveOptions(".GSM", 44100, 2, nullptr));
  EXPECT_FALSE(ShowSaveOptions(".wma", 44100, 2, nullptr));  // not written at all
  // ".raw" shows the raw-format dialog with the document's rate and channels.
  std::string rate, channels;
  std::thread user([&] {
    HWND d = waitForDialog(L"Codec Settings");
    if (!d) return;
    rate = textOf(d, 102);
    channels = selectedText(d, 103);
    PostMessageW(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(ShowSaveOptions(".raw", 22050, 2, nullptr));
  user.join();
  EXPECT_EQ(rate, "22050");
  EXPECT_EQ(channels, "2 - Stereo");
  EXPECT_EQ(settings.readUserInt("RawAudio", "SampleRate", -1), 22050);
  // ".m4a" opens the AAC dialog; Cancel stops the save.
  std::thread cancel([&] {
    if (HWND d = waitForDialog(L"Réglage automatique d'amplitude / Paramètres de l'Encodeur M4A"))
      PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(ShowSaveOptions(".m4a", 44100, 2, nullptr));
  cancel.join();
  setSettingsStore(nullptr);
}
