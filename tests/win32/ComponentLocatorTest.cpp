// The editor's locator for a missing codec program: the question, then the file dialog, driven
// from a second thread as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <thread>

#include "DialogDriver.h"
#include "formats/Components.h"
#include "formats/win32/ComponentLocatorWin32.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"

namespace {

constexpr int kMessageText = 0xFFFF;  // the static text of a message box
constexpr int kFileNameCombo = 0x47C;  // cmb13: the file name of the open dialog
constexpr int kFileNameEdit = 0x480;   // edt1: the same in the older layout

BOOL CALLBACK cancelOwnDialog(HWND window, LPARAM) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t cls[32] = {};
  GetClassNameW(window, cls, 32);
  if (process == GetCurrentProcessId() && wcscmp(cls, L"#32770") == 0) PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

// The dialog with this title, waited for longer than the usual five seconds (a file dialog is slow
// to come up on a loaded machine). When it never comes, every dialog of this process is cancelled,
// so the call that waits on it returns and the test fails instead of hanging.
HWND waitForDialogOrGiveUp(const wchar_t* title) {
  for (int i = 0; i < 6; ++i)
    if (HWND found = tvtest::waitForDialog(title)) return found;
  EnumWindows(cancelOwnDialog, 0);
  return nullptr;
}

}  // namespace

TEST(ComponentLocatorWin32, AsksThenLetsTheUserPointAtTheProgram) {
  tv::MemorySettings store;
  tv::setSettingsStore(&store);
  tv::installComponentLocatorDialog();
  tvtest::ScratchDir dir;
  const std::string program = dir.file("oggdec.exe");
  tvtest::writeFileBytes(program, {'M', 'Z'});

  // Declined: "Non" to the question.
  std::string question;
  std::thread user([&] {
    HWND box = waitForDialogOrGiveUp(L"Composant introuvable");
    if (!box) return;
    question = tvtest::textOf(box, kMessageText);
    PostMessageW(box, WM_COMMAND, IDNO, 0);
  });
  std::string path, error;
  EXPECT_EQ(tv::EnsureComponent("oggdec", &path, &error), tv::TaskResult::Cancelled);
  user.join();
  EXPECT_NE(question.find("Le programme « oggdec » (décodeur Ogg Vorbis)"), std::string::npos) << question;
  EXPECT_NE(question.find("Voulez-vous indiquer où il se trouve ?"), std::string::npos) << question;

  // "Oui", then the file in the open dialog.
  bool sawFileDialog = false;
  std::thread locating([&] {
    HWND box = waitForDialogOrGiveUp(L"Composant introuvable");
    if (!box) return;
    PostMessageW(box, WM_COMMAND, IDYES, 0);
    HWND open = waitForDialogOrGiveUp(L"Où se trouve « oggdec » ?");
    if (!open) return;
    sawFileDialog = true;
    const std::wstring name = tv::wide(program);
    for (int item : {kFileNameCombo, kFileNameEdit})
      if (GetDlgItem(open, item)) tvtest::type(open, item, name.c_str());
    PostMessageW(open, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(tv::EnsureComponent("oggdec", &path, &error), tv::TaskResult::Done) << error;
  locating.join();
  EXPECT_TRUE(sawFileDialog);
  EXPECT_EQ(path, program);
  EXPECT_EQ(store.getValue(tv::SettingsRoot::User, "Software\\Holvane\\Components\\oggdec", "Path"), program);

  tv::setComponentLocator(nullptr);
  tv::setSettingsStore(nullptr);
}
