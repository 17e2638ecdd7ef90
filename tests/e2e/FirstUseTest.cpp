// What a new user does first, with real input: play what was just dragged, play it again, scrub
// with the scroll bar while playing, wind with Shift held, choose a file type in Save As, save a
// selection in another format; and how the transport panel looks with no document.
#include <cstdlib>
#include <random>

#include "EditorFixture.h"
#include "SoundCapture.h"
#include "WavFiles.h"
#include "WaveViewInput.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kSeconds = 4;

// Stereo noise that never repeats, with full-scale samples of both signs here and there.
std::wstring writeNoise(const std::wstring& name, std::vector<int16_t>& pcm) {
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> d(-32767, 32767);
  pcm.clear();
  for (int i = 0; i < kRate * kSeconds * 2; ++i)
    pcm.push_back(static_cast<int16_t>(i % 997 == 3 ? 32767 : i % 991 == 5 ? -32768 : d(rng)));
  return writePcm16Wav(name, kRate, 2, pcm);
}

class FirstUseTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    path = writeNoise(L"first use.wav", pcm);
    frame = startEditor(L"\"" + path + L"\"");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(waitQuery(frame, kQueryLength, kRate * kSeconds), kRate * kSeconds);
  }
  // The document's frames [from, to) as interleaved samples.
  std::vector<int16_t> frames(int32_t from, int32_t to) const {
    return {pcm.begin() + 2 * static_cast<std::ptrdiff_t>(from), pcm.begin() + 2 * static_cast<std::ptrdiff_t>(to)};
  }
  // Waits for the capture of what was played since `offset`.
  std::vector<int16_t> heardSince(int64_t offset) {
    Sleep(kServerLatencyMs);
    return readCapture(capture, offset);
  }
  bool needSound() {
    capture = capturePath();
    if (!capture.empty()) return true;
    if (std::getenv("CI")) ADD_FAILURE() << "no sound server: TV_SOUND_CAPTURE is not set";
    return false;
  }
  std::wstring path, capture;
  std::vector<int16_t> pcm;
  HWND frame = nullptr;
};

}  // namespace

TEST_F(FirstUseTest, PlayAfterADragFromLeftToRightPlaysTheSelectionAndAgain) {
  if (!needSound()) GTEST_SKIP() << "no sound server (scripts/sound-server.sh)";
  DocumentView e = openDocumentView(frame);
  ASSERT_NE(e.main, nullptr);
  const int W = columns(e.main);
  RECT rc;
  GetClientRect(e.main, &rc);
  // A drag from 1 s to 2 s leaves the cursor at the selection's end.
  auto xOf = [W](double seconds) { return 1 + static_cast<int>(seconds / kSeconds * W); };
  drag(e.main, xOf(1.0), xOf(2.0), rc.bottom / 2);
  const int32_t start = static_cast<int32_t>(query(frame, kQuerySelStart));
  const int32_t end = static_cast<int32_t>(query(frame, kQuerySelEnd));
  ASSERT_NEAR(start, kRate, kRate / 10);
  ASSERT_NEAR(end, 2 * kRate, kRate / 10);
  ASSERT_EQ(query(frame, kQueryCursor), end);
  const std::vector<int16_t> selection = frames(start, end);
  const std::vector<int16_t> beyond = frames(end, end + 64);
  // F9, then F9 again once the selection has played: the selection both times, nothing after it.
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn == 0 ? "F9 after the drag" : "F9 after the selection played");
    const int64_t offset = captureSize(capture);
    focus(frame);
    tap(VK_F9);
    EXPECT_EQ(waitQuery(frame, kQueryCursor, end, 8000), end);
    const auto heard = heardSince(offset);
    const int64_t at = findStart(heard, selection, 64);
    ASSERT_GE(at, 0) << "the selection was not played";
    expectHeardExactly(frame, heard, offset, at, selection);
    EXPECT_LT(findStart(heard, beyond, beyond.size()), 0) << "sound after the selection's end";
    EXPECT_EQ(query(frame, kQuerySelStart), start);
    EXPECT_EQ(query(frame, kQuerySelEnd), end);
  }
}

TEST_F(FirstUseTest, TheScrollBarMovesThePlayerWhilePlaying) {
  if (!needSound()) GTEST_SKIP() << "no sound server (scripts/sound-server.sh)";
  DocumentView e = openDocumentView(frame);
  HWND scroll = GetDlgItem(e.child, 82);
  ASSERT_NE(scroll, nullptr);
  const int64_t offset = captureSize(capture);
  sendCommand(frame, IDM_PLAY);
  Sleep(400);
  // The right arrow: two seconds on. The player goes there and plays on from there.
  RECT sr;
  GetClientRect(scroll, &sr);
  click(scroll, sr.right - 6, sr.bottom / 2);
  Sleep(800);  // several position reports of the player
  const LRESULT cursor = query(frame, kQueryCursor);
  EXPECT_GT(cursor, 2 * kRate) << "the player did not follow the scroll bar (it pulled the cursor back)";
  EXPECT_EQ(waitQuery(frame, kQueryCursor, kRate * kSeconds, 8000), kRate * kSeconds);
  const auto heard = heardSince(offset);
  // The last second of the document was heard exactly once (no second pass from the old place).
  const std::vector<int16_t> last = frames(kRate * (kSeconds - 1), kRate * kSeconds);
  const int64_t at = findStart(heard, last, 64);
  ASSERT_GE(at, 0);
  expectHeardExactly(frame, heard, offset, at, last);
  const std::vector<int16_t> after(heard.begin() + static_cast<std::ptrdiff_t>(at + 1) * 2, heard.end());
  EXPECT_LT(findStart(after, last, 64), 0) << "the end was played twice";
  // Between the scroll and the end lies less than the whole: the player skipped ahead.
  const std::vector<int16_t> middle = frames(kRate * 3 / 2, kRate * 3 / 2 + 64);
  const std::vector<int16_t> whole = frames(0, 64);
  EXPECT_GE(findStart(heard, whole, whole.size()), 0);
  EXPECT_LT(findStart(heard, middle, middle.size()), 0) << "1.5 s was played: no jump happened";
}

TEST_F(FirstUseTest, ShiftWithTheWindingKeysSelectsFromThePivot) {
  if (!needSound()) GTEST_SKIP() << "no sound server (scripts/sound-server.sh)";
  DocumentView e = openDocumentView(frame);
  ASSERT_NE(e.main, nullptr);
  RECT rc;
  GetClientRect(e.main, &rc);
  const int W = columns(e.main);
  struct Keys {
    WORD forward, back;
    const char* name;
  };
  for (const Keys k : {Keys{VK_RIGHT, VK_LEFT, "arrows"}, Keys{VK_F8, VK_F7, "F8 and F7"}}) {
    SCOPED_TRACE(k.name);
    click(e.main, 1 + W / 2, rc.bottom / 2);  // the cursor at 2 s
    const LRESULT pivot = query(frame, kQueryCursor);
    ASSERT_NEAR(pivot, 2 * kRate, kRate / 10);
    focus(frame);
    // Shift held, forward held for a while: the wind goes on, the selection runs from the pivot.
    keyDown(VK_SHIFT);
    keyDown(k.forward);
    Sleep(700);
    keyUp(k.forward);
    settle();
    const LRESULT reached = query(frame, kQueryCursor);
    EXPECT_GT(reached, pivot + kRate / 5);
    EXPECT_EQ(query(frame, kQuerySelStart), pivot);
    EXPECT_EQ(query(frame, kQuerySelEnd), reached);
    // Shift still down: back winds past the pivot; the selection turns round it.
    keyDown(k.back);
    Sleep(1500);
    keyUp(k.back);
    keyUp(VK_SHIFT);
    settle();
    const LRESULT back = query(frame, kQueryCursor);
    EXPECT_LT(back, pivot);
    EXPECT_EQ(query(frame, kQuerySelStart), back);
    EXPECT_EQ(query(frame, kQuerySelEnd), pivot);
    // Without Shift the key only moves the cursor: the selection collapses there.
    tap(k.forward);
    settle();
    EXPECT_EQ(query(frame, kQuerySelStart), query(frame, kQuerySelEnd));
    EXPECT_EQ(query(frame, kQuerySelStart), query(frame, kQueryCursor));
  }
}

namespace {

// Waits until the editor has no task running (the save is over).
bool waitIdle(HWND frame, DWORD ms = 60000) {
  settle(300);
  return waitQuery(frame, kQueryBusy, 0, ms) == 0;
}

std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isMp3(const std::string& bytes) {
  return bytes.size() > 1000 &&
         (bytes.compare(0, 3, "ID3") == 0 || (static_cast<uint8_t>(bytes[0]) == 0xFF && (static_cast<uint8_t>(bytes[1]) & 0xE0) == 0xE0));
}

// The file-name box of the Explorer-style dialog (cmb13), or of the old style (edt1).
void setName(HWND dialog, const std::wstring& name) {
  if (!SetDlgItemTextW(dialog, 0x47C, name.c_str())) SetDlgItemTextW(dialog, 0x480, name.c_str());
}
std::string nameShown(HWND dialog) {
  HWND box = GetDlgItem(dialog, 0x47C);
  if (!box) box = GetDlgItem(dialog, 0x480);
  return text(box);
}
// Chooses row `row` of the type list (cmb1) as a user does: the selection, then the notifications
// the list sends when it changes and closes.
void chooseType(HWND dialog, int row) {
  HWND types = GetDlgItem(dialog, 0x470);
  SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELENDOK), reinterpret_cast<LPARAM>(types));
  settle();
}

constexpr int kWavRow = 0, kMp3Row = 1;  // the types: WAV, MP3, …
const wchar_t* const kMp3Options = L"Pamètres de l'Encodeur MP3";
const wchar_t* const kWavOptions = L"Sélectionner Fichier au Format Wave";

}  // namespace

TEST_F(FirstUseTest, SaveAsFollowsTheChosenType) {
  // In order: each save renames the document, so the next dialog opens with the last type.
  struct Case {
    const wchar_t* typed;
    int typeRow;
    bool typeFirst;  // the type chosen before the name is typed (the box keeps the typed extension)
    const wchar_t* shown;
    const wchar_t* saved;
    const wchar_t* options;
    bool mp3;
  };
  const Case cases[] = {
      // Opened as WAV: the type change renames the typed name.
      {L"typed.wav", kMp3Row, false, L"typed.mp3", L"typed.mp3", kMp3Options, true},
      // Opened as MP3: WAV chosen, then a ".mp3" name typed: saved as WAV.
      {L"direct.mp3", kWavRow, true, L"direct.mp3", L"direct.wav", kWavOptions, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8Of(c.typed));
    const std::wstring typed = scratchFolder() + L"\\" + c.typed;
    const std::wstring out = scratchFolder() + L"\\" + c.saved;
    DeleteFileW(typed.c_str());
    DeleteFileW(out.c_str());
    command(frame, IDM_SAVE_AS);
    HWND dialog = waitDialog(L"Enregistrer le Fichier Sous");
    ASSERT_NE(dialog, nullptr);
    settle(500);
    if (c.typeFirst) chooseType(dialog, c.typeRow);
    setName(dialog, typed);
    if (!c.typeFirst) chooseType(dialog, c.typeRow);
    EXPECT_EQ(fileNameOf(nameShown(dialog)), utf8Of(c.shown));
    screenshot(L"save-as-type");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitGone(dialog, 20000));
    HWND options = waitDialog(c.options);
    ASSERT_NE(options, nullptr) << "not the chosen type's options: the save did not follow the type";
    settle(300);
    PostMessageW(options, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitGone(options, 20000));
    ASSERT_TRUE(waitIdle(frame));
    const std::string bytes = readFile(out);
    if (c.mp3) {
      EXPECT_TRUE(isMp3(bytes)) << utf8Of(out) << " is not an MP3 file";
    } else {
      EXPECT_TRUE(bytes.size() > 44 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0)
          << utf8Of(out) << " is not a WAV file";
    }
    EXPECT_TRUE(readFile(typed).empty()) << "a file under the typed name was written too";
  }
}

TEST_F(FirstUseTest, SavingTheSelectionUsesTheFormatOfItsName) {
  selectTimes(frame, L"1", L"2");
  const std::wstring out = scratchFolder() + L"\\zone choisie.mp3";
  DeleteFileW(out.c_str());
  command(frame, IDM_SAVE_SELECTION);
  HWND dialog = waitDialog(L"Sauver Fichier Audio comme");
  ASSERT_NE(dialog, nullptr);
  settle(500);
  setName(dialog, out);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog, 20000));
  HWND options = waitDialog(kMp3Options);
  ASSERT_NE(options, nullptr) << "the format's options were not asked for";
  settle(300);
  PostMessageW(options, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(options, 20000));
  ASSERT_TRUE(waitIdle(frame));
  EXPECT_TRUE(isMp3(readFile(out))) << "the selection was not saved as MP3";
  EXPECT_EQ(query(frame, kQueryModified), 0);  // the document itself is untouched
}

TEST_F(EditorTest, WithoutADocumentTheTransportButtonsShowGreyPictures) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  settle(800);
  EXPECT_EQ(query(frame, kQueryTransportEnabled, IDC_TRANSPORT_PLAY), 0);
  // Looked at by eye: the seven disabled buttons each show a grey picture, not an empty face.
  screenshot(L"transport-disabled");
}

TEST_F(FirstUseTest, NewUndoRedoAndTheMarkedSelectionStopOrRestartPlayback) {
  if (!needSound()) GTEST_SKIP() << "no sound server (scripts/sound-server.sh)";
  // Playing or not: the cursor moves on by itself only while the player plays.
  auto stillAfter = [this](DWORD ms) {
    const LRESULT before = query(frame, kQueryCursor);
    Sleep(ms);
    return query(frame, kQueryCursor) == before;
  };
  // An edit to undo and redo: the first half second goes.
  selectTimes(frame, L"0", L"0.5");
  sendCommand(frame, IDM_DELETE);
  ASSERT_EQ(query(frame, kQueryLength), kRate * kSeconds - kRate / 2);
  for (int id : {IDM_UNDO, IDM_REDO}) {
    SCOPED_TRACE(id == IDM_UNDO ? "Annuler" : "Rétablir");
    sendCommand(frame, IDM_GO_START);
    sendCommand(frame, IDM_PLAY);
    Sleep(400);
    ASSERT_FALSE(stillAfter(500)) << "not playing";
    sendCommand(frame, id);
    EXPECT_TRUE(stillAfter(800)) << "playback went on over the restored sound";
  }
  sendCommand(frame, IDM_UNDO);  // the whole noise again
  ASSERT_EQ(query(frame, kQueryLength), kRate * kSeconds);

  // Marks at 0.5 s and 1.5 s; playing from 3 s, the recalled selection plays from its start.
  DocumentView e = openDocumentView(frame);
  RECT rc;
  GetClientRect(e.main, &rc);
  const int W = columns(e.main);
  auto xOf = [W](double seconds) { return 1 + static_cast<int>(seconds / kSeconds * W); };
  click(e.main, xOf(0.5), rc.bottom / 2);
  sendCommand(frame, IDM_MARK_FIRST);
  const int32_t mark1 = static_cast<int32_t>(query(frame, kQueryCursor));
  click(e.main, xOf(1.5), rc.bottom / 2);
  const int32_t mark2 = static_cast<int32_t>(query(frame, kQueryCursor));
  sendCommand(frame, IDM_MARK_SECOND);  // the marked selection applies, the cursor at its start
  ASSERT_EQ(query(frame, kQuerySelEnd), mark2);
  ASSERT_LT(mark1, mark2);
  click(e.main, xOf(3.0), rc.bottom / 2);
  ASSERT_EQ(query(frame, kQuerySelStart), query(frame, kQuerySelEnd));
  sendCommand(frame, IDM_PLAY);
  Sleep(300);
  const int64_t offset = captureSize(capture);
  sendCommand(frame, IDM_MARK_RECALL);
  EXPECT_EQ(query(frame, kQuerySelStart), mark1);
  EXPECT_EQ(query(frame, kQuerySelEnd), mark2);
  EXPECT_EQ(waitQuery(frame, kQueryCursor, mark2, 8000), mark2) << "the recalled selection did not play";
  const auto heard = heardSince(offset);
  const std::vector<int16_t> selection = frames(mark1, mark2);
  const int64_t at = findStart(heard, selection, 64);
  ASSERT_GE(at, 0) << "the recalled selection was not heard";
  expectHeardExactly(frame, heard, offset, at, selection);

  // New while playing: stopped before the new file's dialog shows.
  sendCommand(frame, IDM_GO_START);
  sendCommand(frame, IDM_SELECT_ALL);
  sendCommand(frame, IDM_PLAY);
  Sleep(400);
  ASSERT_FALSE(stillAfter(500)) << "not playing";
  command(frame, IDM_NEW);
  HWND dialog = waitDialog(L"Nouveau Fichier");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(stillAfter(800)) << "playback went on behind the new file's dialog";
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(waitGone(dialog));
}

TEST_F(FirstUseTest, AClickWhilePausedMovesThePauseAndSpacePlaysOnFromThere) {
  if (!needSound()) GTEST_SKIP() << "no sound server (scripts/sound-server.sh)";
  DocumentView e = openDocumentView(frame);
  ASSERT_NE(e.main, nullptr);
  RECT rc;
  GetClientRect(e.main, &rc);
  const int W = columns(e.main);
  auto xOf = [W](double seconds) { return 1 + static_cast<int>(seconds / kSeconds * W); };
  click(e.main, xOf(1.0), rc.bottom / 2);
  focus(frame);
  tap(VK_SPACE);  // stopped: paused for scrubbing at 1 s
  Sleep(500);
  // A click at 3 s while paused: the pause moves there (the snippet with it).
  click(e.main, xOf(3.0), rc.bottom / 2);
  const int32_t there = static_cast<int32_t>(query(frame, kQueryCursor));
  ASSERT_NEAR(there, 3 * kRate, kRate / 10);
  Sleep(500);
  const int64_t offset = captureSize(capture);
  focus(frame);
  tap(VK_SPACE);  // plays on from the new place
  EXPECT_EQ(waitQuery(frame, kQueryCursor, kRate * kSeconds, 8000), kRate * kSeconds);
  const auto heard = heardSince(offset);
  const std::vector<int16_t> fromThere = frames(there + kRate / 10, kRate * kSeconds);
  const int64_t at = findStart(heard, fromThere, 64);
  ASSERT_GE(at, 0) << "the audio after the new place was not heard";
  expectHeardExactly(frame, heard, offset, at, fromThere);
  const std::vector<int16_t> oldPlace = frames(kRate + kRate / 5, kRate + kRate / 5 + 64);
  EXPECT_LT(findStart(heard, oldPlace, oldPlace.size()), 0) << "it played on from the old pause";
}
