#include <windows.h>
#include <commctrl.h>

#include "EditorFixture.h"
#include "app/win32/OptionsSheetIds.h"

using namespace e2e;

namespace {

// The page of the property sheet that holds control `id` and has the given caption.
struct PageFind {
  std::wstring caption;
  HWND found = nullptr;
};

BOOL CALLBACK findPage(HWND h, LPARAM lp) {
  auto* f = static_cast<PageFind*>(reinterpret_cast<void*>(lp));
  wchar_t cls[64] = {}, title[128] = {};
  GetClassNameW(h, cls, 63);
  GetWindowTextW(h, title, 127);
  if (lstrcmpW(cls, L"#32770") == 0 && f->caption == title) {
    f->found = h;
    return FALSE;
  }
  return TRUE;
}

HWND page(HWND sheet, int index, const std::wstring& caption) {
  SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
  settle(300);
  PageFind f{caption};
  EnumChildWindows(sheet, &findPage, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// The system's folder chooser: a dialog with a folder tree and `title` above it (its caption is
// the system's own). The options sheet, whose page names the same folder, has no tree.
struct ChooserFind {
  std::wstring title;
  HWND found = nullptr;
  bool titled = false, tree = false;
};

BOOL CALLBACK lookInside(HWND h, LPARAM lp) {
  auto* f = static_cast<ChooserFind*>(reinterpret_cast<void*>(lp));
  wchar_t t[128] = {}, cls[64] = {};
  GetWindowTextW(h, t, 127);
  GetClassNameW(h, cls, 63);
  f->titled |= f->title == t;
  f->tree |= lstrcmpW(cls, WC_TREEVIEWW) == 0;
  return TRUE;
}

BOOL CALLBACK findChooser(HWND h, LPARAM lp) {
  auto* f = static_cast<ChooserFind*>(reinterpret_cast<void*>(lp));
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 63);
  if (lstrcmpW(cls, L"#32770") != 0 || !IsWindowVisible(h)) return TRUE;
  f->titled = f->tree = false;
  EnumChildWindows(h, &lookInside, lp);
  if (!f->titled || !f->tree) return TRUE;
  f->found = h;
  return FALSE;
}

HWND waitChooser(const std::wstring& title) {
  for (int i = 0; i < 100; ++i) {
    ChooserFind f{title};
    EnumWindows(&findChooser, reinterpret_cast<LPARAM>(&f));
    if (f.found) return f.found;
    Sleep(100);
  }
  return nullptr;
}

std::string folderKey(std::string path) {  // compared without case or a final backslash
  while (!path.empty() && path.back() == '\\') path.pop_back();
  for (char& c : path) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return path;
}

void click(HWND dialog, int id) {
  PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
  settle(300);
}

}  // namespace

TEST_F(EditorTest, OptionsSheetValidatesAndWritesSettingsAndKeys) {
  writeSetting(L"Settings", L"PlayWhenOpen", L"1");  // its default, which the sheet turns off
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  if (HWND splash = waitWindow(L"LAW", L"", 0)) PostMessageW(splash, WM_LBUTTONDOWN, 0, 0);
  command(frame, IDM_OPTIONS);
  HWND sheet = waitDialog(L"Options");
  ASSERT_NE(sheet, nullptr);
  settle(500);
  screenshot(L"options-general");

  HWND audio = page(sheet, 1, L"Traîtement Audio");
  ASSERT_NE(audio, nullptr);
  click(audio, 110);  // PlayRegion on
  click(audio, 107);  // PlayWhenOpen off
  // The user's own folder with no path is refused and the sheet stays.
  click(audio, 112);
  PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
  HWND refusal = waitDialog(L"Répertoire Invalide");
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(messageBoxText(refusal), "Veuillez entrer un répertoire valide.");
  PostMessageW(refusal, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitGone(refusal));
  settle();
  EXPECT_TRUE(IsWindow(sheet));
  SetWindowTextW(GetDlgItem(audio, IDC_AUDIO_FOLDER), L"C:\\no\\such\\folder");
  PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
  refusal = waitDialog(L"Répertoire Invalide");
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(messageBoxText(refusal), "Le chemin d'accès au répertoire que vous avez entré n'existe pas. Veuillez réessayer.");
  PostMessageW(refusal, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitGone(refusal));
  settle();
  // "...": the folder chooser opens on the folder typed in the field; Annuler keeps the field as it
  // was, OK puts the chosen folder in it.
  const std::wstring mine = scratchFolder() + L"\\chooser";
  CreateDirectoryW(mine.c_str(), nullptr);
  HWND field = GetDlgItem(audio, IDC_AUDIO_FOLDER);
  SetWindowTextW(field, mine.c_str());
  click(audio, IDC_AUDIO_BROWSE);
  HWND chooser = waitChooser(L"Répertoire de travail");
  ASSERT_NE(chooser, nullptr);
  settle(500);
  screenshot(L"options-folder-chooser");
  PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(waitGone(chooser));
  settle();
  EXPECT_EQ(text(field), utf8Of(mine));
  click(audio, IDC_AUDIO_BROWSE);
  chooser = waitChooser(L"Répertoire de travail");
  ASSERT_NE(chooser, nullptr);
  settle(500);
  SetWindowTextW(field, L"changed while the chooser was open");
  PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitGone(chooser));
  settle();
  EXPECT_EQ(folderKey(text(field)), folderKey(utf8Of(mine))) << text(field);
  click(audio, 111);  // back to the default folder

  // "Touches": capture F6, give it "Tout Sélectionner".
  HWND keys = page(sheet, 2, L"Touches");
  ASSERT_NE(keys, nullptr);
  screenshot(L"options-keys");
  click(keys, 102);
  HWND capture = waitDialog(L"Appuyez sur une touche");
  ASSERT_NE(capture, nullptr);
  focus(capture);
  tap(VK_SHIFT);  // Shift alone does not end it
  settle();
  EXPECT_TRUE(IsWindowVisible(capture));
  tap(VK_F6);
  EXPECT_TRUE(waitGone(capture));
  HWND macro = waitDialog(L"Sélectionner Touches/Macrocommandes");
  ASSERT_NE(macro, nullptr);
  click(macro, 104);
  screenshot(L"options-macro");
  PostMessageW(macro, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitGone(macro));
  settle();
  EXPECT_EQ(SendMessageW(GetDlgItem(keys, IDC_KEYS_LIST), LVM_GETITEMCOUNT, 0, 0), 1);

  PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
  EXPECT_TRUE(waitGone(sheet));
  settle();
  EXPECT_EQ(readSetting(L"Settings", L"PlayRegion"), "1");
  EXPECT_EQ(readSetting(L"Settings", L"PlayWhenOpen"), "0");
  EXPECT_EQ(readSetting(L"Settings", L"UseDefaultWorkingDir"), "1");
  EXPECT_EQ(readSetting(L"Settings", L"SoundOutDevice"), "0");
  EXPECT_EQ(readSetting(L"Settings", L"AutoTrimThreshold"), "-20");
  EXPECT_EQ(readSetting(L"Settings", L"AutoArrangeWindows"), "1");
  const std::string written = readFile(appDataFolder() + L"\\keys.dat");
  const std::string expected("\0\x75\0\0\0\x01\xD7\x07\0\0", 10);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(query(frame, kQueryShortcutCount), 1) << "the frame takes the new shortcuts at once";

  // The next start reads them back.
  closeAllEditors();
  frame = startEditor();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(query(frame, kQueryShortcutCount), 1);
}
