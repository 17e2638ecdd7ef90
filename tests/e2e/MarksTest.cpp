// Bookmarks, regions and a project, with the editor's own keys and windows: two bookmarks made
// with Ctrl+B, gone to from their list and renamed in place, saved beside the audio; a region made
// with Ctrl+R that still plays once its document is closed, exported as MP3 and FLAC and assembled
// twice; then the whole session saved as a project, closed, and opened again from the command line.
#include <algorithm>
#include <random>

#include <windows.h>
#include <commctrl.h>

#include "EditorFixture.h"
#include "SoundCapture.h"
#include "WavFiles.h"
#include "WaveViewInput.h"
#include "document/Time.h"
#include "app/win32/MarkDialogs.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100;

void chord(WORD vk, bool shift) {
  keyDown(VK_CONTROL);
  if (shift) keyDown(VK_SHIFT);
  tap(vk);
  if (shift) keyUp(VK_SHIFT);
  keyUp(VK_CONTROL);
}

HWND child(HWND frame, const wchar_t* title) { return FindWindowExW(mdiClient(frame), nullptr, nullptr, title); }

void activate(HWND frame, HWND w) {
  SendMessageW(mdiClient(frame), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
  settle();
}

// Answers the name question: `name` typed over the proposal (or the proposal kept), then Enter.
std::string answerName(const wchar_t* name = nullptr) {
  HWND dialog = waitDialog(L"Trelvox");
  EXPECT_NE(dialog, nullptr);
  if (!dialog) return "";
  settle();
  const std::string proposed = text(GetDlgItem(dialog, 101));
  if (name) SetDlgItemTextW(dialog, 101, name);
  tap(VK_RETURN);
  EXPECT_TRUE(waitGone(dialog));
  settle();
  return proposed;
}

void answerBox(const std::string& expected, int button) {
  HWND box = waitDialog(L"Trelvox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), expected);
  PostMessageW(box, WM_COMMAND, button, 0);
  EXPECT_TRUE(waitGone(box));
  settle();
}

class MarksEditorTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    std::mt19937 rng(25);
    std::uniform_int_distribution<int> d(-32768, 32767);
    for (int i = 0; i < kRate * 3 * 2; ++i) pcm.push_back(static_cast<int16_t>(i % 997 == 5 ? -32768 : d(rng)));
    path = writePcm16Wav(L"marks.wav", kRate, 2, pcm);
    DeleteFileW((scratchFolder() + L"\\marks.tbm").c_str());
  }
  std::vector<int16_t> pcm;
  std::wstring path;
};

}  // namespace

TEST_F(MarksEditorTest, BookmarksRegionsAndAProjectComeBackWhole) {
  HWND frame = startEditor(L"\"" + path + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kRate * 3), kRate * 3);
  EXPECT_EQ(text(frame), "Trelvox");

  // Two bookmarks where the mouse put the cursor (about 0.5 s and 2 s), named as proposed.
  DocumentView view = openDocumentView(frame);
  ASSERT_NE(view.main, nullptr);
  RECT vr;
  GetClientRect(view.main, &vr);
  LRESULT cursors[2] = {};
  for (int i = 0; i < 2; ++i) {
    click(view.main, vr.right * (i == 0 ? 1 : 4) / 6, vr.bottom / 2);
    cursors[i] = query(frame, kQueryCursor);
    chord('B', false);
    EXPECT_EQ(answerName(), "marks.wav@" + tv::formatTime(tv::framesToMs(static_cast<int32_t>(cursors[i]), kRate)));
  }
  ASSERT_GT(cursors[0], 0);
  ASSERT_GT(cursors[1], cursors[0]);
  EXPECT_EQ(query(frame, kQueryBookmarkCount), 2);

  // The list shows both; the first is gone to twice with Space, after the mouse moved the cursor.
  click(view.main, vr.right / 2, vr.bottom / 2);
  ASSERT_NE(query(frame, kQueryCursor), cursors[0]);
  chord('B', true);
  HWND list = child(frame, L"Aller au Signet");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryBookmarkRows, 2), 2);
  tap(VK_DOWN);
  tap(VK_SPACE);
  settle();
  EXPECT_EQ(query(frame, kQueryCursor), tv::msToFrames(tv::framesToMs(static_cast<int32_t>(cursors[0]), kRate), kRate))
      << "going to the bookmark brings the cursor back (to the millisecond it keeps)";
  chord('B', true);
  tap(VK_SPACE);
  settle();
  EXPECT_EQ(query(frame, kQueryBookmarkVisits, 0), 3);

  // Renamed in place with F2: the colon and the accent do not stay.
  chord('B', true);
  tap(VK_F2);
  settle();
  HWND edit = reinterpret_cast<HWND>(SendMessageW(GetDlgItem(list, 101), LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(edit, nullptr) << "no in-place edit";
  SetWindowTextW(edit, L"d\u00e9but: ici");
  tap(VK_RETURN);
  settle();
  screenshot(L"marks-bookmark-list");

  // The second bookmark dragged by its marker to before the first: the list keeps time order.
  HWND doc = child(frame, L"marks.wav");
  ASSERT_NE(doc, nullptr);
  activate(frame, doc);
  GetClientRect(view.main, &vr);
  const int W = columns(view.main);
  const int from = 1 + static_cast<int>(cursors[1] * W / (3 * kRate));
  drag(view.main, from, 1 + W / 12, vr.bottom - 3);
  settle();

  // Saved: the side file holds both bookmarks, the renamed one as filtered, the moved one first.
  activate(frame, doc);
  saveInPlace(frame);
  const std::string side = readFile(scratchFolder() + L"\\marks.tbm");
  ASSERT_GE(side.size(), 2u);
  EXPECT_EQ(side[0], 2);
  EXPECT_EQ(side[1], 2);
  EXPECT_NE(side.find("\x08" "dbut ici"), std::string::npos);
  EXPECT_NE(side.find("marks.wav@" + tv::formatTime(tv::framesToMs(static_cast<int32_t>(cursors[1]), kRate))), std::string::npos);
  EXPECT_LT(side.find("marks.wav@"), side.find("dbut ici")) << "the dragged bookmark comes first now";

  // A region from 1 s to 2 s with Ctrl+R; the document closes, the region stays and plays.
  selectTimes(frame, L"1", L"2");
  chord('R', false);
  answerName(L"extrait");
  ASSERT_EQ(waitQuery(frame, kQueryRegionCount, 1), 1);
  EXPECT_EQ(query(frame, kQueryRegionLength, 0), kRate);
  activate(frame, doc);
  sendCommand(frame, IDM_CLOSE);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 0), 0);
  HWND regions = child(frame, L"Liste des Zones");
  ASSERT_NE(regions, nullptr);
  activate(frame, regions);
  const std::wstring capture = capturePath();
  const int64_t offset = capture.empty() ? 0 : captureSize(capture);
  tap(VK_DOWN);
  tap(VK_SPACE);
  EXPECT_EQ(waitQuery(frame, kQueryRegionPlaying, 1, 3000), 1);
  EXPECT_EQ(waitQuery(frame, kQueryRegionPlaying, 0, 8000), 0) << "the region plays to its end";
  if (!capture.empty()) {
    Sleep(kServerLatencyMs);
    const std::vector<int16_t> want(pcm.begin() + 2 * kRate, pcm.begin() + 4 * kRate);
    const auto heard = readCapture(capture, offset);
    const int64_t at = findStart(heard, want, 64);
    ASSERT_GE(at, 0) << "the region's first frames are not in the capture";
    expectHeardExactly(frame, heard, offset, at, want);
  }

  // Exported as MP3 and as FLAC into a folder.
  const std::wstring folder = scratchFolder() + L"\\export";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::vector<std::string> extensions = tv::exportExtensions();
  for (const char* ext : {".mp3", ".flac"}) {
    const auto it = std::find(extensions.begin(), extensions.end(), ext);
    ASSERT_NE(it, extensions.end()) << ext;
    const std::wstring out = folder + L"\\extrait" + wideOf(ext);
    DeleteFileW(out.c_str());
    activate(frame, regions);
    command(frame, IDM_REGION_EXPORT);
    HWND dialog = waitDialog(L"Exporter Zone(s) vers le Répertoire");
    ASSERT_NE(dialog, nullptr);
    setField(dialog, 101, folder.c_str());
    chooseRow(dialog, 103, static_cast<int>(it - extensions.begin()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitGone(dialog));
    const DWORD until = GetTickCount() + 30000;
    while (GetTickCount() < until && (query(frame, kQueryBusy) != 0 || readFile(out).empty())) Sleep(200);
    const std::string bytes = readFile(out);
    ASSERT_GT(bytes.size(), 1000u) << ext;
    if (std::string(ext) == ".flac") EXPECT_EQ(bytes.substr(0, 4), "fLaC");
    else EXPECT_TRUE(bytes.substr(0, 3) == "ID3" || (static_cast<uint8_t>(bytes[0]) == 0xFF && (static_cast<uint8_t>(bytes[1]) & 0xE0) == 0xE0));
  }

  // Assembled twice with the default gap: 1 s + 0.3 s + 1 s.
  command(frame, IDM_JOIN_REGIONS);
  HWND assemble = waitDialog(L"Assembler les Zones");
  ASSERT_NE(assemble, nullptr);
  SendDlgItemMessageW(assemble, 101, LB_SETSEL, TRUE, 0);
  for (int i = 0; i < 2; ++i) SendMessageW(assemble, WM_COMMAND, MAKEWPARAM(116, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(assemble, 116)));
  PostMessageW(assemble, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(assemble));
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  EXPECT_EQ(waitQuery(frame, kQueryLength, 2 * kRate + 13230), 2 * kRate + 13230);
  const LRESULT assembledHash = query(frame, kQuerySoundHash);

  // The file again, with a selection: its bookmarks come back from the side file.
  std::vector<uint8_t> rec(33284, 0);
  rec[0] = 2;
  const std::string p = utf8Of(path);
  memcpy(rec.data() + 264, p.data(), p.size());
  ASSERT_EQ(sendCopyData(frame, rec.data(), 33284), TRUE);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 2), 2);
  EXPECT_EQ(waitQuery(frame, kQueryBookmarkCount, 2), 2);
  selectTimes(frame, L"0.25", L"0.75");
  const LRESULT fileHash = query(frame, kQuerySoundHash);

  // Saved as a project; the title names it.
  const std::wstring project = scratchFolder() + L"\\session.tvp";
  DeleteFileW(project.c_str());
  command(frame, IDM_SAVE_PROJECT_AS);
  HWND saveAs = waitDialog(L"Sauver le Projet Sous");
  ASSERT_NE(saveAs, nullptr);
  settle(500);
  if (!SetDlgItemTextW(saveAs, 0x47C, project.c_str())) SetDlgItemTextW(saveAs, 0x480, project.c_str());
  PostMessageW(saveAs, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(saveAs, 20000));
  const DWORD until = GetTickCount() + 20000;
  while (GetTickCount() < until && text(frame) != "Trelvox - session") Sleep(200);
  EXPECT_EQ(text(frame), "Trelvox - session");
  ASSERT_FALSE(readFile(project).empty());

  // Closed: everything goes after the offer to save (declined).
  command(frame, IDM_CLOSE_PROJECT);
  answerBox("Enregistrer les Modifications apportées à votre projet en cours?", IDNO);
  EXPECT_EQ(waitQuery(frame, kQueryDocumentCount, 0), 0);
  EXPECT_EQ(query(frame, kQueryRegionCount), 0);
  EXPECT_EQ(text(frame), "Trelvox");
  closeAllEditors();

  // Opened from the command line: documents, selection, bookmarks, region and audio are back.
  frame = startEditor(L"\"" + project + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 2, 20000), 2);
  EXPECT_EQ(waitQuery(frame, kQueryRegionCount, 1), 1);
  EXPECT_EQ(query(frame, kQueryRegionLength, 0), kRate);
  EXPECT_EQ(text(frame), "Trelvox - session");
  HWND reopened = child(frame, L"marks.wav");
  ASSERT_NE(reopened, nullptr);
  activate(frame, reopened);
  EXPECT_EQ(query(frame, kQuerySelStart), kRate / 4);
  EXPECT_EQ(query(frame, kQuerySelEnd), 3 * kRate / 4);
  EXPECT_EQ(query(frame, kQueryBookmarkCount), 2);
  EXPECT_EQ(query(frame, kQuerySoundHash), fileHash);
  HWND assembled = child(frame, L"Sans Titre 1");
  ASSERT_NE(assembled, nullptr);
  activate(frame, assembled);
  EXPECT_EQ(query(frame, kQuerySoundHash), assembledHash);
  screenshot(L"marks-project-reopened");

  // Handed over by a second start while the project is open: the same project, so nothing happens;
  // after closing it, the hand-off opens it again.
  std::vector<uint8_t> handoff(33284, 0);
  handoff[0] = 2;
  const std::string pp = utf8Of(project);
  memcpy(handoff.data() + 264, pp.data(), pp.size());
  ASSERT_EQ(sendCopyData(frame, handoff.data(), 33284), TRUE);
  settle(1000);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 2);
  command(frame, IDM_CLOSE_PROJECT);
  answerBox("Enregistrer les Modifications apportées à votre projet en cours?", IDNO);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 0), 0);
  ASSERT_EQ(sendCopyData(frame, handoff.data(), 33284), TRUE);
  EXPECT_EQ(waitQuery(frame, kQueryDocumentCount, 2, 20000), 2);
  EXPECT_EQ(waitQuery(frame, kQueryRegionCount, 1), 1);
}
