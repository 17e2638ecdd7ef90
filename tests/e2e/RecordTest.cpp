// Recording in the editor, through the test script's sound server: the driver plays a tone into
// the server's input while the recording dialog records, and reads the document back by saving
// it through a second start's "-saveas".
#include "../support/Ci.h"
#include "../win32/SoundInput.h"
#include "EditorFixture.h"
#include "SoundCapture.h"
#include "WavFiles.h"

using namespace e2e;
using namespace tvtest;

namespace {

constexpr int32_t kRate = 44100, kFrames = 2 * kRate;
constexpr int32_t kSelStart = kRate / 2, kSelEnd = kRate;
const wchar_t* const kRecordTitle = L"Contrôle d’Enregistrement";

// The samples of the document file the driver writes (writeWav).
int16_t documentSample(int32_t i) { return fixtureSample(i); }

class RecordEditorTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    feed = feedDevice();
    if (feed < 0) {
      if (tvtest::underCi()) FAIL() << "no sound server input: TV_SOUND_INPUT names no output device";
      GTEST_SKIP() << "no sound server input (scripts/sound-server.sh)";
    }
    writeSetting(L"Settings", L"PlayWhenOpen", L"0");
    path = writeWav(L"record-doc.wav", kRate, kFrames);
    frame = startEditor(L"\"" + path + L"\"");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);
    // The selection 0.5 … 1 s, typed.
    selectTimes(frame, L"0.5", L"1");
    ASSERT_EQ(query(frame, kQuerySelEnd), kSelEnd);
  }
  // The document as a second start's "-saveas" writes it.
  std::vector<int16_t> saved(const std::wstring& name) {
    const std::wstring out = scratchFolder() + L"\\" + name;
    DeleteFileW(out.c_str());
    Started s = start(L"-saveas \"" + out + L"\"");
    EXPECT_TRUE(waitExit(s.process, 30000));
    if (s.process) CloseHandle(s.process);
    settle();
    return readPcm16Wav(out).samples;
  }
  int feed = -1;
  std::wstring path;
  HWND frame = nullptr;
};

}  // namespace

TEST_F(RecordEditorTest, AToneRecordedWithAutomaticStartAndTrimReplacesTheSelectionAndUndoes) {
  command(frame, IDM_RECORD);
  HWND dialog = waitDialog(kRecordTitle);
  ASSERT_NE(dialog, nullptr);
  Sleep(1200);  // armed at once ("Autostart"); the input's first buffer comes after about a second
  InputFeed input(feed, feedSignal());
  input.start();
  Sleep(2500);
  screenshot(L"record-dialog-live");  // looked at: the tone drawn in the take's view while it records
  Sleep(1500 + 1500);
  ASSERT_TRUE(input.join());
  screenshot(L"record-dialog");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);  // Enter
  ASSERT_TRUE(waitGone(dialog));
  settle();

  // The take stands where the selection was, selected, with the cursor at its start.
  const LRESULT length = query(frame, kQueryLength);
  const int32_t take = static_cast<int32_t>(length) - (kFrames - (kSelEnd - kSelStart));
  ASSERT_GT(take, kToneFrames);
  EXPECT_EQ(query(frame, kQuerySelStart), kSelStart);
  EXPECT_EQ(query(frame, kQuerySelEnd), kSelStart + take);
  EXPECT_EQ(query(frame, kQueryCursor), kSelStart);
  EXPECT_EQ(query(frame, kQueryModified), 1);
  EXPECT_EQ(query(frame, kQueryMenuState, IDM_UNDO) & MF_GRAYED, 0u) << "no undo step";

  const std::vector<int16_t> after = saved(L"recorded.wav");
  ASSERT_EQ(after.size(), static_cast<size_t>(length));
  bool outsideKept = true;
  for (int32_t i = 0; i < kSelStart; ++i) outsideKept &= after[i] == documentSample(i);
  for (int32_t i = kSelEnd; i < kFrames; ++i) outsideKept &= after[static_cast<size_t>(i - kSelEnd + kSelStart + take)] == documentSample(i);
  EXPECT_TRUE(outsideKept) << "the audio around the selection changed";
  const std::vector<int16_t> recorded(after.begin() + kSelStart, after.begin() + kSelStart + take);
  const ToneMeasure m = measureTone(recorded);
  // 50 ms of pre-roll before the buffer in which the tone begins when it begins in that buffer's
  // first half, else none: the take begins 50 to 100 ms before the tone.
  const double leadMs = m.onset * 1000.0 / kRate;
  EXPECT_GE(leadMs, 49.0);
  EXPECT_LE(leadMs, 101.0);
  EXPECT_NEAR(m.frequency, kToneHz, kToneHz * 0.001);
  EXPECT_NEAR(m.levelDb, expectedToneDb(), 0.5);
  EXPECT_GE(m.cycles, kToneHz * 2 * 99 / 100);

  // Annuler: the document as it was.
  sendCommand(frame, IDM_UNDO);
  settle();
  EXPECT_EQ(query(frame, kQueryLength), kFrames);
  EXPECT_EQ(query(frame, kQuerySelStart), kSelStart);
  EXPECT_EQ(query(frame, kQuerySelEnd), kSelEnd);
  const std::vector<int16_t> undone = saved(L"undone.wav");
  ASSERT_EQ(undone.size(), static_cast<size_t>(kFrames));
  bool same = true;
  for (int32_t i = 0; i < kFrames; ++i) same &= undone[i] == documentSample(i);
  EXPECT_TRUE(same) << "Annuler did not restore the samples";
}

TEST_F(RecordEditorTest, AnInputThatCannotBeOpenedGivesTheMessageAndChangesNothing) {
  writeSetting(L"Recorder", L"Device", L"60");  // no such input device
  command(frame, IDM_RECORD);
  HWND box = waitDialog(L"Trelvox");
  ASSERT_NE(box, nullptr) << "no message";
  EXPECT_NE(messageBoxText(box).find("périphérique d'enregistrement"), std::string::npos) << messageBoxText(box);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  HWND dialog = waitDialog(kRecordTitle);
  ASSERT_NE(dialog, nullptr);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  settle();
  EXPECT_EQ(query(frame, kQueryLength), kFrames);
  EXPECT_EQ(query(frame, kQuerySelStart), kSelStart);
  EXPECT_EQ(query(frame, kQuerySelEnd), kSelEnd);
  EXPECT_EQ(query(frame, kQueryModified), 0);
  EXPECT_NE(query(frame, kQueryMenuState, IDM_UNDO) & MF_GRAYED, 0u) << "an undo step for nothing";
}

TEST_F(RecordEditorTest, F5RecordsEnterKeepsTheTakeAndItThenPlays) {
  focus(frame);
  tap(VK_F5);
  HWND dialog = waitDialog(kRecordTitle);
  ASSERT_NE(dialog, nullptr);
  Sleep(1200);
  InputFeed input(feed, feedSignal());
  input.start();
  Sleep(4000 + 1500);
  ASSERT_TRUE(input.join());
  focus(dialog);
  tap(VK_RETURN);  // the dialog's Enter: done, whichever control has the focus
  ASSERT_TRUE(waitGone(dialog));
  const LRESULT take = query(frame, kQuerySelEnd) - query(frame, kQuerySelStart);
  EXPECT_GT(take, kToneFrames);
  EXPECT_EQ(query(frame, kQueryLength), kFrames - (kSelEnd - kSelStart) + take);
  // The take plays: the cursor leaves its start and stays within it.
  Sleep(1000);
  const LRESULT cursor = query(frame, kQueryCursor);
  EXPECT_GT(cursor, kSelStart);
  EXPECT_LE(cursor, kSelStart + take);
  sendCommand(frame, IDM_STOP);  // Stop
}

TEST_F(RecordEditorTest, HoldingLeftInTheDialogWindsBackThroughTheTakeAudibly) {
  const std::wstring capture = capturePath();
  if (capture.empty()) {
    if (std::getenv("CI")) FAIL() << "no sound server: TV_SOUND_CAPTURE is not set";
    GTEST_SKIP() << "no sound server (scripts/sound-server.sh)";
  }
  command(frame, IDM_RECORD);
  HWND dialog = waitDialog(kRecordTitle);
  ASSERT_NE(dialog, nullptr);
  Sleep(1200);
  InputFeed input(feed, feedSignal());
  input.start();
  Sleep(4000 + 1500);
  ASSERT_TRUE(input.join());
  focus(dialog);
  tap(VK_ESCAPE);  // recording stops; the position stands at the take's end
  settle(800);
  HWND position = GetDlgItem(dialog, 103);
  const std::string atEnd = text(position);
  const int64_t offset = captureSize(capture);
  // Left held: the take is heard in grains while the position runs back; released: it stops there.
  keyDown(VK_LEFT);
  Sleep(1500);
  keyUp(VK_LEFT);
  settle(500);
  const std::string after = text(position);
  EXPECT_LT(after, atEnd) << "the position did not run back";  // "h:mm:ss.hh" compares as text
  Sleep(kServerLatencyMs);
  const std::vector<int16_t> heard = readCapture(capture, offset);
  size_t sounding = 0;
  for (int16_t v : heard) sounding += v > 300 || v < -300;
  // At least a fifth of a second of the tone (stereo samples) while the key was held.
  EXPECT_GT(sounding, static_cast<size_t>(kRate / 5)) << "nothing was heard while winding";
  // Once released, nothing more plays: the position stays.
  Sleep(500);
  EXPECT_EQ(text(position), after);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
}
