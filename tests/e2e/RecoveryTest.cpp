// An editor killed without warning (TerminateProcess: no message, no clean-up) gives its unsaved
// document back at the next start when the user says Yes, sample for sample, marked modified; No
// clears what the killed editor left, and the start after that asks nothing.
#include "EditorFixture.h"

using namespace e2e;

namespace {

void killEditor(HWND frame) {
  HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, windowPid(frame));
  ASSERT_NE(p, nullptr);
  TerminateProcess(p, 9);
  EXPECT_TRUE(waitExit(p, 10000));
  CloseHandle(p);
}

// Starts the editor and answers the recovery question with `button`; the question names the file.
HWND startAndAnswer(int button, const std::string& name) {
  Started s = start(L"");
  EXPECT_NE(s.process, nullptr);
  if (s.process) CloseHandle(s.process);
  HWND box = waitDialog(L"Récupération", 20000);
  EXPECT_NE(box, nullptr) << "no recovery question";
  if (!box) return findFrame();
  const std::string text = messageBoxText(box);
  EXPECT_NE(text.find("Récupérer les documents non enregistrés"), std::string::npos) << text;
  EXPECT_NE(text.find(name), std::string::npos) << text;
  PostMessageW(box, WM_COMMAND, button, 0);
  EXPECT_TRUE(waitGone(box));
  HWND frame = waitFrame();
  settle();
  return frame;
}

}  // namespace

TEST_F(EditorTest, AKilledEditorGivesItsUnsavedDocumentBack) {
  const std::wstring a = writeWav(L"recover-a.wav", 8000, 8000);
  HWND frame = startEditor(L"\"" + a + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  selectTimes(frame, L"0.25", L"0.5");
  sendCommand(frame, IDM_CUT);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 6000), 6000);
  selectTimes(frame, L"0.1", L"0.2");
  const LRESULT edited = query(frame, kQuerySoundHash);
  ASSERT_NE(edited, 0);
  killEditor(frame);

  frame = startAndAnswer(IDYES, "recover-a.wav");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  EXPECT_EQ(query(frame, kQueryLength), 6000);
  EXPECT_EQ(query(frame, kQuerySoundHash), edited) << "the recovered samples differ";
  EXPECT_EQ(query(frame, kQueryModified), 1);
  EXPECT_EQ(query(frame, kQuerySelStart), 800);
  EXPECT_EQ(query(frame, kQuerySelEnd), 1600);
  // The file itself was never touched.
  EXPECT_EQ(readFile(a).size(), 16044u);

  // Killed again with the recovered document open: No this time clears it.
  killEditor(frame);
  frame = startAndAnswer(IDNO, "recover-a.wav");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 0);
  killEditor(frame);
  // Nothing left to offer: the editor starts without a question.
  frame = startEditor();
  ASSERT_NE(frame, nullptr);
  settle(1000);
  EXPECT_EQ(findDialog(L"Récupération"), nullptr);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 0);
}
