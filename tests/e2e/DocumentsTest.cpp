#include <algorithm>

#include "EditorFixture.h"

using namespace e2e;

namespace {

// Chooses New and confirms the "Nouveau Fichier" dialog.
void newDocument(HWND frame) {
  command(frame, IDM_NEW);
  HWND dialog = waitDialog(L"Nouveau Fichier");
  ASSERT_NE(dialog, nullptr);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  settle();
}

HWND answerBox(const std::wstring& title, const std::string& expectedText, int button) {
  HWND box = waitDialog(title);
  EXPECT_NE(box, nullptr) << utf8Of(title);
  if (!box) return nullptr;
  EXPECT_EQ(messageBoxText(box), expectedText);
  PostMessageW(box, WM_COMMAND, button, 0);
  EXPECT_TRUE(waitGone(box));
  settle();
  return box;
}

struct HandOff {
  HWND frame;
  uint8_t* data;
};

DWORD WINAPI sendHandOff(LPVOID p) {
  auto* a = static_cast<HandOff*>(p);
  sendCopyData(a->frame, a->data, 33284);
  return 0;
}

}  // namespace

TEST_F(EditorTest, NewDocumentsAndTheClosingQuestions) {
  Started s = start(L"");
  HWND frame = waitFrame();
  ASSERT_NE(frame, nullptr);
  settle();
  newDocument(frame);
  newDocument(frame);
  std::vector<std::string> titles = childTitles(frame);
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Sans Titre 1", "Sans Titre 2"}));

  // A modified untitled document: the sound of an opened file copied into a new one.
  const std::wstring wav = writeWav(L"zeta.wav", 8000, 4000);
  std::vector<uint8_t> rec(33284, 0);
  rec[0] = 2;
  const std::string p = utf8Of(wav);
  memcpy(rec.data() + 264, p.data(), p.size());
  ASSERT_EQ(sendCopyData(frame, rec.data(), 33284), TRUE);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 3), 3);
  ASSERT_TRUE(copyAllToNewDocument(frame));
  ASSERT_EQ(query(frame, kQueryModified), 1);

  // A modified document asks; Cancel keeps it, a cancelled Save As keeps it, No closes it.
  const std::string question = "Enregistrer les modifications sous \"Sans Titre 3\"?";
  command(frame, IDM_CLOSE);
  answerBox(L"Trelvox", question, IDCANCEL);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 4);
  command(frame, IDM_CLOSE);
  answerBox(L"Trelvox", question, IDYES);
  HWND saveAs = waitDialog(L"Enregistrer le Fichier Sous");
  ASSERT_NE(saveAs, nullptr);
  PostMessageW(saveAs, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(waitGone(saveAs));
  settle();
  EXPECT_EQ(query(frame, kQueryDocumentCount), 4) << "a save that did not happen keeps the document";
  command(frame, IDM_CLOSE);
  answerBox(L"Trelvox", question, IDNO);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 3);

  // The next new document takes the free number again.
  newDocument(frame);
  titles = childTitles(frame);
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Sans Titre 3"), titles.end());
  EXPECT_EQ(titles.size(), 4u);

  // Nothing modified: Quit asks nothing and the editor ends.
  command(frame, IDM_EXIT);
  EXPECT_TRUE(waitExit(s.process, 15000)) << "a question was asked: " << messageBoxText(findDialog(L"Trelvox"));
  CloseHandle(s.process);
}

TEST_F(EditorTest, SaveWritesThroughATemporaryFileAndAFailedSaveKeepsTheDocument) {
  const std::wstring a = writeWav(L"delta.wav", 8000, 8000);
  HWND frame = startEditor(L"\"" + a + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  const std::string before = readFile(a);
  // Cut 0.25 … 0.5 s, then save over the file itself (its name): rewritten in place with the cut
  // made, unmodified afterwards, no leftovers. (A Save that wrote nothing would leave `before`.)
  selectTimes(frame, L"0.25", L"0.5");
  ASSERT_EQ(query(frame, kQuerySelStart), 2000);
  ASSERT_EQ(query(frame, kQuerySelEnd), 4000);
  sendCommand(frame, IDM_CUT);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 6000), 6000);
  ASSERT_EQ(query(frame, kQueryModified), 1);
  sendCommand(frame, IDM_SAVE);
  settle(500);
  EXPECT_EQ(query(frame, kQueryModified), 0);
  const std::string after = readFile(a);
  ASSERT_GE(after.size(), 12044u);
  EXPECT_EQ(after.substr(0, 4), "RIFF");
  std::string edited;
  for (int32_t i = 0; i < 8000; ++i) {
    if (i >= 2000 && i < 4000) continue;
    const auto v = static_cast<uint16_t>(fixtureSample(i));
    edited.push_back(static_cast<char>(v & 0xFF));
    edited.push_back(static_cast<char>(v >> 8));
  }
  ASSERT_EQ(before.size(), 16044u);
  EXPECT_TRUE(after.substr(after.size() - 12000) == edited) << "the file holds the edited samples";
  EXPECT_TRUE(readFile(scratchFolder() + L"\\~tvsave~delta.wav").empty());

  // A save into a folder that does not exist fails with a message and leaves the document as it was.
  ASSERT_TRUE(modifyByDeletingAll(frame));
  std::vector<uint8_t> rec(33284, 0);
  rec[0] = 3;
  const std::string bad = utf8Of(scratchFolder()) + "\\no-such-folder\\x.wav";
  memcpy(rec.data() + 264, "-saveas", 7);
  memcpy(rec.data() + 524, bad.data(), bad.size());
  // The hand-off blocks until the save is over, and the error box is part of it: send it from a
  // helper thread and answer the box here.
  HandOff arg{frame, rec.data()};
  HANDLE t = CreateThread(nullptr, 0, &sendHandOff, &arg, 0, nullptr);
  HWND box = waitDialog(L"Erreur");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(messageBoxText(box).find("Incapable de créer le fichier \"" + bad + "\"pour l'enregistrement."),
            std::string::npos);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitForSingleObject(t, 20000);
  CloseHandle(t);
  EXPECT_EQ(query(frame, kQueryModified), 1);
  EXPECT_EQ(childTitles(frame), std::vector<std::string>{"delta.wav"});
}

// Closing with "Yes" when the save fails (its folder is gone) keeps the document open.
TEST_F(EditorTest, CloseWithAFailedSaveKeepsTheDocument) {
  const std::wstring folder = scratchFolder() + L"\\vanishing";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring source = writeWav(L"epsilon.wav", 8000, 4000);
  const std::wstring path = folder + L"\\epsilon.wav";
  ASSERT_TRUE(CopyFileW(source.c_str(), path.c_str(), FALSE));
  HWND frame = startEditor(L"\"" + path + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  ASSERT_TRUE(modifyByDeletingAll(frame));
  ASSERT_TRUE(DeleteFileW(path.c_str()));
  ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));

  command(frame, IDM_CLOSE);
  answerBox(L"Trelvox", "Enregistrer les modifications sous \"epsilon.wav\"?", IDYES);
  HWND error = waitDialog(L"Erreur");
  ASSERT_NE(error, nullptr);
  PostMessageW(error, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitGone(error));
  settle();
  EXPECT_EQ(childTitles(frame), std::vector<std::string>{"epsilon.wav"});
  EXPECT_EQ(query(frame, kQueryModified), 1);
}
