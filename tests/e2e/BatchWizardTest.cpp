// The batch converter's wizard driven as a person does, with the mouse on its buttons and keys in
// its dialogs: three files, two commands (one set through its own settings dialog), a new output
// folder created after the question; the outputs are read back here and by sox (ctest entry
// e2e_batch_sox).
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "EditorFixture.h"
#include "WaveViewInput.h"
#include "app/win32/BatchWizardIds.h"
#include "document/win32/EditDialogIds.h"

using namespace e2e;

namespace {

struct PageFind {
  int item;
  HWND found = nullptr;
};

BOOL CALLBACK findPageWith(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<PageFind*>(lp);
  if (GetDlgItem(h, f->item) && IsWindowVisible(h)) {
    f->found = h;
    return FALSE;
  }
  return TRUE;
}

// The visible page of the wizard that holds control `item`.
HWND pageWith(HWND sheet, int item) {
  for (int i = 0; i < 50; ++i) {
    PageFind f{item};
    EnumChildWindows(sheet, &findPageWith, reinterpret_cast<LPARAM>(&f));
    if (f.found) return f.found;
    Sleep(100);
  }
  return nullptr;
}

// A real click in the middle of a control.
void clickControl(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  click(control, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
  settle(300);
}

void press(WORD vk) {
  sendInputs({keyInput(vk, false), keyInput(vk, true)});
  settle(300);
}

// The file dialog's name box (Explorer style cmb13/edt1, old style edt1).
void typeFileName(HWND dialog, const std::wstring& text) {
  if (!SetDlgItemTextW(dialog, 0x47C, text.c_str())) SetDlgItemTextW(dialog, 0x480, text.c_str());
}

// The sheet's own buttons: Back 0x3023, Next 0x3024, Finish 0x3025.
void sheetButton(HWND sheet, int id) { clickControl(GetDlgItem(sheet, id)); }

struct Wav {
  int32_t rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
};

Wav readWav(const std::wstring& path) {
  const std::string b = readFile(path);
  Wav w;
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0) return w;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t size;
    std::memcpy(&size, b.data() + at + 4, 4);
    if (b.compare(at, 4, "fmt ") == 0) {
      uint16_t ch;
      std::memcpy(&ch, b.data() + at + 10, 2);
      std::memcpy(&w.rate, b.data() + at + 12, 4);
      w.channels = ch;
    } else if (b.compare(at, 4, "data") == 0) {
      const size_t n = std::min<size_t>(size, b.size() - at - 8) / 2;
      w.samples.resize(n);
      std::memcpy(w.samples.data(), b.data() + at + 8, n * 2);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return w;
}

}  // namespace

TEST_F(EditorTest, BatchWizardConvertsThreeFilesIntoANewFolder) {
  const std::wstring in = scratchFolder() + L"\\batch-in";
  CreateDirectoryW(in.c_str(), nullptr);
  const wchar_t* names[] = {L"one", L"two", L"three"};
  for (const wchar_t* n : names) {
    const std::wstring made = writeWav(L"batch-in\\" + std::wstring(n) + L".wav", 44100, 44100);
    ASSERT_FALSE(made.empty());
  }
  const std::wstring out = shotFolder() + L"\\batch-out";
  for (const wchar_t* n : names) DeleteFileW((out + L"\\" + n + L".wav").c_str());
  RemoveDirectoryW(out.c_str());
  writeSetting(L"StoredValues", L"AmplifyGain", L"50");  // the Amplify row runs on the remembered gain

  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  if (HWND splash = waitWindow(L"LAW", L"", 0)) PostMessageW(splash, WM_LBUTTONDOWN, 0, 0);
  command(frame, IDM_BATCH);
  HWND sheet = waitDialog(L"Convertisseur de Lot");
  ASSERT_NE(sheet, nullptr);
  settle(500);

  // Step 1: Next stays off until a file is listed; three files through the open dialog.
  HWND files = pageWith(sheet, IDC_BATCH_FILES);
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(text(GetDlgItem(files, IDC_BATCH_STEP)), "Etape 1:");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, 0x3024)));
  clickControl(GetDlgItem(files, IDC_BATCH_ADD_FILES));
  HWND open = waitDialog(L"Sélectionnez les Fichiers Audio");
  ASSERT_NE(open, nullptr);
  settle(500);
  typeFileName(open, in);  // into the folder first
  press(VK_RETURN);
  settle(500);
  typeFileName(open, L"\"one.wav\" \"two.wav\" \"three.wav\"");
  press(VK_RETURN);
  ASSERT_TRUE(waitGone(open, 10000));
  settle(300);
  EXPECT_EQ(SendDlgItemMessageW(files, IDC_BATCH_FILES, LB_GETCOUNT, 0, 0), 3);
  screenshot(L"batch-step1");
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(sheet, 0x3024)));
  sheetButton(sheet, 0x3024);

  // Step 2: two commands from the picker; the silence gets 500 ms through its own dialog.
  HWND commands = pageWith(sheet, IDC_BATCH_COMMANDS);
  ASSERT_NE(commands, nullptr);
  EXPECT_EQ(text(GetDlgItem(commands, IDC_BATCH_SCRIPT_NAME)), "Untitled.tvb");
  clickControl(GetDlgItem(commands, IDC_BATCH_ADD));
  HWND picker = waitDialog(L"Ajouter des Commandes");
  ASSERT_NE(picker, nullptr);
  HWND pick = GetDlgItem(picker, IDC_BATCH_PICK_LIST);
  SendMessageW(pick, LB_SETSEL, TRUE, 1);  // "Insérer Silence Au Début"
  SendMessageW(pick, LB_SETSEL, TRUE, 3);  // "Amplifier"
  clickControl(GetDlgItem(picker, IDOK));
  ASSERT_TRUE(waitGone(picker, 5000));
  HWND list = GetDlgItem(commands, IDC_BATCH_COMMANDS);
  ASSERT_EQ(ListView_GetItemCount(list), 2);
  // The first row by the mouse (just under the column header), then its settings.
  RECT header = {};
  GetWindowRect(ListView_GetHeader(list), &header);
  click(list, 30, (header.bottom - header.top) + 6);
  screenshot(L"batch-step2-added");
  clickControl(GetDlgItem(commands, IDC_BATCH_SETTINGS));
  HWND silence = waitDialog(L"Insérer Silence");
  ASSERT_NE(silence, nullptr);
  settle(300);
  HWND ms = GetDlgItem(silence, IDC_EDIT_SILENCE_MS);
  focus(ms);
  SendMessageW(ms, EM_SETSEL, 0, -1);
  for (WORD key : {WORD('5'), WORD('0'), WORD('0')}) press(key);
  press(VK_RETURN);
  ASSERT_TRUE(waitGone(silence, 5000));
  screenshot(L"batch-step2");

  // The second row dragged above the first with the mouse, then the list saved as a script: its
  // records are in the new order, the silence with its 500 ms.
  const int rowHeight = 14;
  const int headerHeight = header.bottom - header.top;
  const int y0 = headerHeight + rowHeight / 2, y1 = y0 + rowHeight + 2;
  sendInputs({mouseAt(list, 30, y1, 0)});
  sendInputs({mouseAt(list, 30, y1, MOUSEEVENTF_LEFTDOWN)});
  for (int step = 1; step <= 6; ++step) sendInputs({mouseAt(list, 30 + step, y1 - (y1 - y0) * step / 6, 0)});
  sendInputs({mouseAt(list, 36, y0 - 2, MOUSEEVENTF_LEFTUP)});
  settle(500);
  screenshot(L"batch-step2-dragged");
  const std::wstring scriptPath = scratchFolder() + L"\\batch-e2e.tvb";
  DeleteFileW(scriptPath.c_str());
  clickControl(GetDlgItem(commands, IDC_BATCH_SAVE_AS));
  HWND save = waitDialog(L"Localisation du Fichier de Script de Lot");
  ASSERT_NE(save, nullptr);
  settle(500);
  typeFileName(save, scriptPath);
  press(VK_RETURN);
  ASSERT_TRUE(waitGone(save, 10000));
  settle(300);
  EXPECT_EQ(text(GetDlgItem(commands, IDC_BATCH_SCRIPT_NAME)), "batch-e2e.tvb");
  // Amplify (type 3, no data), then the silence at the start (type 1, 500 as int32).
  const std::string expected("\0\3\0\0\0\0\0\0\0\1\0\0\0\4\0\0\0\xF4\1\0\0", 21);
  EXPECT_TRUE(readFile(scriptPath) == expected) << "script of " << readFile(scriptPath).size() << " bytes";
  sheetButton(sheet, 0x3024);

  // Step 3: a folder that does not exist yet; the empty field is refused first.
  HWND output = pageWith(sheet, IDC_BATCH_FOLDER);
  ASSERT_NE(output, nullptr);
  clickControl(GetDlgItem(output, IDC_BATCH_OTHER_FOLDER));
  SetDlgItemTextW(output, IDC_BATCH_FOLDER, L"");
  sheetButton(sheet, 0x3025);
  HWND empty = waitDialog(L"Trelvox", 5000);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(messageBoxText(empty), "Répertoire de destination invalide. Veuillez sélectionner un répertoire dans lequel enregistrer.");
  press(VK_RETURN);
  ASSERT_TRUE(waitGone(empty, 5000));
  SetDlgItemTextW(output, IDC_BATCH_FOLDER, out.c_str());
  screenshot(L"batch-step3");
  sheetButton(sheet, 0x3025);
  HWND ask = waitDialog(L"Trelvox", 5000);
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(messageBoxText(ask), "Le répertoire  \"" + utf8Of(out) + "\" n'existe pas. Souhaitez vous le créer maintenant?");
  press('O');  // "Oui"
  if (!waitGone(ask, 2000)) {
    PostMessageW(ask, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(waitGone(ask, 5000));
  }
  ASSERT_TRUE(waitGone(sheet, 60000));
  settle(500);

  for (const wchar_t* n : names) {
    const Wav source = readWav(in + L"\\" + n + L".wav");
    const Wav w = readWav(out + L"\\" + n + L".wav");
    ASSERT_EQ(w.rate, 44100) << utf8Of(n);
    ASSERT_EQ(w.channels, 1);
    ASSERT_EQ(w.samples.size(), source.samples.size() + 22050) << utf8Of(n);
    for (size_t i = 0; i < 22050; ++i) ASSERT_EQ(w.samples[i], 0) << i;
    // Amplify at 50 %: every sample halved (to within the rounding of one step).
    for (size_t i = 0; i < source.samples.size(); i += 97)
      ASSERT_NEAR(w.samples[22050 + i], source.samples[i] / 2.0, 1.0) << i;
  }
  // The output settings are kept for the next time.
  EXPECT_EQ(readSetting(L"BatchConverter", L"SameOutputFolder"), "0");
  EXPECT_EQ(readSetting(L"BatchConverter", L"OutputFolder"), utf8Of(out));
}
