// What must never happen to the user's work from outside the save questions: dialog navigation keys
// ending the frame, a command running inside a task, a second start waiting on a question or
// handing over a cut path.
#include <cstring>
#include <string>
#include <vector>

#include "EditorFixture.h"

using namespace e2e;

namespace {

std::wstring quoted(const std::wstring& p) { return L"\"" + p + L"\""; }

// Opens `path` in the running editor through a hand-off record, as a second start would.
void handOver(HWND frame, const std::wstring& path) {
  std::vector<uint8_t> rec(33284, 0);
  rec[0] = 2;
  const std::string p = utf8Of(path);
  std::memcpy(rec.data() + 264, p.data(), p.size());
  EXPECT_EQ(sendCopyData(frame, rec.data(), 33284), TRUE);
}

struct DialogCount {
  std::wstring title;
  int n = 0;
};

BOOL CALLBACK countDialogsProc(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<DialogCount*>(lp);
  wchar_t cls[32] = {}, title[128] = {};
  GetClassNameW(h, cls, 32);
  GetWindowTextW(h, title, 128);
  if (wcscmp(cls, L"#32770") == 0 && c->title == title && IsWindowVisible(h)) ++c->n;
  return TRUE;
}

int countDialogs(const std::wstring& title) {
  DialogCount c{title};
  EnumWindows(&countDialogsProc, reinterpret_cast<LPARAM>(&c));
  return c.n;
}

int countFrames() {
  int n = 0;
  for (HWND h = FindWindowW(L"LMMWC", nullptr); h; h = FindWindowExW(nullptr, h, L"LMMWC", nullptr)) ++n;
  return n;
}

}  // namespace

// Enter and Esc reach the frame through the dialog navigation of the message loop (IDOK and
// IDCANCEL): with a modified document, neither may end the editor without its save question.
TEST_F(EditorTest, EnterAndEscapeNeverEndTheEditor) {
  const std::wstring a = writeWav(L"keys-enter.wav", 8000, 8000);
  HWND frame = startEditor(quoted(a));
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  ASSERT_TRUE(modifyByDeletingAll(frame));
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, windowPid(frame));
  ASSERT_NE(process, nullptr);

  // Real keys, with the frame and then the document window focused.
  focus(frame);
  tap(VK_RETURN);
  tap(VK_ESCAPE);
  settle(500);
  ASSERT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT) << "a key ended the editor";
  HWND child = reinterpret_cast<HWND>(SendMessageW(mdiClient(frame), WM_MDIGETACTIVE, 0, 0));
  ASSERT_NE(child, nullptr);
  SendMessageW(mdiClient(frame), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
  focus(frame);
  tap(VK_RETURN);
  tap(VK_ESCAPE);
  settle(500);
  // IDOK and IDCANCEL as the dialog navigation delivers them when a text field has the focus.
  PostMessageW(frame, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  PostMessageW(frame, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  settle(500);
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT) << "a key ended the editor";
  EXPECT_EQ(findFrame(), frame);
  EXPECT_EQ(findDialog(L"Trelvox"), nullptr) << "no question: nothing asked to close";
  EXPECT_EQ(query(frame, kQueryDocumentCount), 1);
  EXPECT_EQ(query(frame, kQueryModified), 1);
  EXPECT_EQ(query(frame, kQueryLength), 0);

  // Closing still asks; Cancel keeps the editor and the document.
  PostMessageW(frame, WM_CLOSE, 0, 0);
  HWND box = waitDialog(L"Trelvox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "Enregistrer les modifications sous \"keys-enter.wav\"?");
  PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(waitGone(box));
  settle();
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT);
  EXPECT_EQ(query(frame, kQueryModified), 1);
  CloseHandle(process);
}

// A Save posted while a save runs does not start a second save inside the first one's loop: it
// waits, then runs on its own. The menu loop counts as busy as well: a command posted while a menu
// is open runs once the menu is closed.
TEST_F(EditorTest, CommandsWaitForTheRunningTaskAndTheMenuLoop) {
  const std::wstring a = writeWav(L"long-save.wav", 44100, 12 * 1000 * 1000);
  HWND frame = startEditor(quoted(a));
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1, 120000), 1);
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);

  command(frame, IDM_SAVE);
  const DWORD until = GetTickCount() + 20000;
  while (GetTickCount() < until && query(frame, kQueryBusy) <= 0) Sleep(5);
  ASSERT_GT(query(frame, kQueryBusy), 0) << "the save did not show as a running task";
  command(frame, IDM_SAVE);
  LRESULT deepest = 0;
  int mostDialogs = 0;
  const DWORD end = GetTickCount() + 120000;
  int idleRounds = 0;
  while (GetTickCount() < end && idleRounds < 10) {
    const LRESULT busy = query(frame, kQueryBusy);
    deepest = busy > deepest ? busy : deepest;
    const int dialogs = countDialogs(L"Enregistrement en cours...");
    mostDialogs = dialogs > mostDialogs ? dialogs : mostDialogs;
    idleRounds = busy == 0 ? idleRounds + 1 : 0;
    Sleep(20);
  }
  EXPECT_EQ(deepest, 1) << "a second save ran inside the first";
  EXPECT_LE(mostDialogs, 1);
  EXPECT_EQ(query(frame, kQueryCommandCount, IDM_SAVE), 2) << "the waiting save ran afterwards";
  const std::string written = readFile(a);
  EXPECT_GE(written.size(), 44u + 24u * 1000 * 1000);
  EXPECT_LE(written.size(), 100u + 24u * 1000 * 1000);
  EXPECT_EQ(written.substr(0, 4), "RIFF");
  DeleteFileW(a.c_str());

  // Alt, F opens the File menu with real keys; a command posted meanwhile waits for the menu.
  ASSERT_EQ(query(frame, kQuerySelEnd), 0);
  focus(frame);
  keyDown(VK_MENU);
  tap('F');
  keyUp(VK_MENU);
  settle(500);
  EXPECT_GT(query(frame, kQueryBusy), 0) << "the menu loop is not counted";
  command(frame, IDM_SELECT_ALL);  // Tout Sélectionner
  settle(500);
  EXPECT_EQ(query(frame, kQuerySelEnd), 0) << "the command ran inside the menu loop";
  tap(VK_ESCAPE);
  tap(VK_ESCAPE);
  EXPECT_EQ(waitQuery(frame, kQueryBusy, 0, 5000), 0);
  EXPECT_EQ(waitQuery(frame, kQuerySelEnd, 12 * 1000 * 1000, 5000), 12 * 1000 * 1000);
}

// A second start whose command line asks a question ("-close" of a modified document) is answered at
// once: it ends while the question is still open and never becomes a second editor.
TEST_F(EditorTest, AHandOffIsAnsweredBeforeItIsApplied) {
  const std::wstring a = writeWav(L"question.wav", 8000, 8000);
  HWND frame = startEditor(quoted(a));
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  ASSERT_TRUE(modifyByDeletingAll(frame));

  Started second = start(L"-close");
  ASSERT_NE(second.process, nullptr);
  HWND box = waitDialog(L"Trelvox", 20000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "Enregistrer les modifications sous \"question.wav\"?");
  EXPECT_TRUE(waitExit(second.process, 10000)) << "the second start waits on the question";
  EXPECT_EQ(countFrames(), 1);
  PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(waitGone(box));
  settle();
  EXPECT_EQ(countFrames(), 1);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 1);
  EXPECT_EQ(query(frame, kQueryModified), 1);
  CloseHandle(second.process);
}

// A path that does not fit the hand-off record is refused with a message by the second start, never
// cut into another file's name; the running editor opens nothing.
TEST_F(EditorTest, AnOverlongPathIsRefusedNotCut) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  const std::wstring folder = scratchFolder() + L"\\" + std::wstring(120, L'd');
  const std::wstring path = folder + L"\\" + std::wstring(150, L'n') + L".wav";
  Started second = start(quoted(path));
  ASSERT_NE(second.process, nullptr);
  HWND box = waitDialog(L"Trelvox", 20000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "Le chemin d'accès \"" + utf8Of(path) + "\" est trop long.");
  EXPECT_EQ(windowPid(box), second.pid);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitExit(second.process, 10000));
  settle();
  EXPECT_EQ(countFrames(), 1);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 0);
  CloseHandle(second.process);
}

// A working folder that cannot be used is told once at start, with the reason and where to choose
// another; the editor then works in the default folder.
TEST_F(EditorTest, AnUnusableWorkingFolderIsToldOnce) {
  const std::wstring blocker = scratchFolder() + L"\\not-a-folder";
  ASSERT_TRUE(writeFile(blocker, "x"));
  const std::wstring own = blocker + L"\\blocks";
  writeSetting(L"Settings", L"UseDefaultWorkingDir", L"0");
  writeSetting(L"Settings", L"WorkingFolder", own);
  Started s = start(L"");
  ASSERT_NE(s.process, nullptr);
  HWND box = waitDialog(L"Trelvox", 20000);
  ASSERT_NE(box, nullptr);
  const std::string message = messageBoxText(box);
  EXPECT_NE(message.find(utf8Of(own)), std::string::npos) << message;
  EXPECT_NE(message.find("Options"), std::string::npos) << message;
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitGone(box));
  HWND frame = waitFrame();
  ASSERT_NE(frame, nullptr);
  settle(1000);
  EXPECT_EQ(findDialog(L"Trelvox"), nullptr) << "told once";
  handOver(frame, writeWav(L"after-store.wav", 8000, 800));
  EXPECT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1) << "the default folder holds the blocks";
  EXPECT_EQ(query(frame, kQueryLength), 800);
  CloseHandle(s.process);
}
