// Playback in the editor, heard through the test script's sound server: the capture file receives
// what the editor plays (16-bit stereo at 44100 Hz), so a document's samples can be found in it.
#include <cstdlib>
#include <random>

#include "../support/Ci.h"
#include "EditorFixture.h"
#include "WavFiles.h"
#include "SoundCapture.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100;

// A 3-second 44.1 kHz stereo 16-bit WAV of noise; `pcm` receives its samples.
std::wstring writeNoiseWav(const std::wstring& name, std::vector<int16_t>& pcm) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> d(-32767, 32767);
  pcm.clear();
  for (int i = 0; i < kRate * 3 * 2; ++i) pcm.push_back(static_cast<int16_t>(i % 1009 == 4 ? 32767 : i % 1013 == 6 ? -32767 : d(rng)));
  return writePcm16Wav(name, kRate, 2, pcm);
}

class PlaybackEditorTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    capture = capturePath();
    if (capture.empty()) {
      if (tvtest::underCi()) FAIL() << "no sound server: TV_SOUND_CAPTURE is not set";
      GTEST_SKIP() << "no sound server (scripts/sound-server.sh)";
    }
    path = writeNoiseWav(L"noise.wav", pcm);
    frame = startEditor(L"\"" + path + L"\"");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(waitQuery(frame, kQueryLength, kRate * 3), kRate * 3);
  }
  std::wstring capture, path;
  std::vector<int16_t> pcm;
  HWND frame = nullptr;
};

}  // namespace

TEST_F(PlaybackEditorTest, TheDocumentPlaysSampleForSampleWhileTheFrameAnswers) {
  const int64_t offset = captureSize(capture);
  sendCommand(frame, IDM_PLAY);
  // The position display and the cursor move while it plays.
  HWND display = GetDlgItem(frame, IDC_TIME_CURSOR);
  Sleep(700);
  const std::string early = text(display);
  const LRESULT cursorEarly = query(frame, kQueryCursor);
  Sleep(700);
  EXPECT_NE(text(display), early);
  EXPECT_GT(query(frame, kQueryCursor), cursorEarly);
  EXPECT_GT(cursorEarly, 0);
  // A command is carried out at once while the audio goes on.
  sendCommand(frame, IDM_SELECT_ALL);
  EXPECT_EQ(query(frame, kQuerySelEnd), kRate * 3);
  EXPECT_LT(query(frame, kQueryCursor), kRate * 3);
  // It plays to the end and stops there.
  EXPECT_EQ(waitQuery(frame, kQueryCursor, kRate * 3, 8000), kRate * 3);
  Sleep(kServerLatencyMs);
  const Heard heard = readHeard(capture, offset);
  const int64_t at = findStart(heard.samples, pcm, 64);
  ASSERT_GE(at, 0) << "the document's first frames are not in the capture";
  const Comparison c = compareExactly(frame, heard, at, pcm);
  EXPECT_EQ(c.misses, 0u) << c.firstMiss;
  noteUnderruns(c);
}

TEST_F(PlaybackEditorTest, ASelectionPlaysAloneAndStopStopsAtOnce) {
  // The selection 0 … 1.5 s, typed.
  selectTimes(frame, L"0", L"1.5");
  ASSERT_EQ(query(frame, kQuerySelEnd), kRate * 3 / 2);
  int64_t offset = captureSize(capture);
  sendCommand(frame, IDM_PLAY);
  EXPECT_EQ(waitQuery(frame, kQueryCursor, kRate * 3 / 2, 6000), kRate * 3 / 2);
  Sleep(kServerLatencyMs);
  const Heard selectionHeard = readHeard(capture, offset);
  const std::vector<int16_t> selection(pcm.begin(), pcm.begin() + kRate * 3);  // 1.5 s of stereo
  const int64_t at = findStart(selectionHeard.samples, selection, 64);
  ASSERT_GE(at, 0);
  const Comparison c = compareExactly(frame, selectionHeard, at, selection);
  EXPECT_EQ(c.misses, 0u) << c.firstMiss;
  noteUnderruns(c);
  // Nothing of what follows the selection was played.
  const std::vector<int16_t> beyond(pcm.begin() + kRate * 3, pcm.begin() + kRate * 3 + 64);
  EXPECT_LT(findStart(selectionHeard.samples, beyond, beyond.size()), 0) << "sound after the selection's end";

  // Stop while playing: silence within 200 ms.
  sendCommand(frame, IDM_GO_START);  // go to start
  offset = captureSize(capture);
  sendCommand(frame, IDM_PLAY);
  Sleep(700);
  const int64_t atStop = captureSize(capture);
  sendCommand(frame, IDM_STOP);
  Sleep(kServerLatencyMs);
  const auto heard = readCapture(capture, offset);
  int64_t last = -1;
  for (size_t i = 0; i < heard.size(); ++i)
    if (heard[i] != 0) last = static_cast<int64_t>(i / 2);
  ASSERT_GE(last, 0);
  EXPECT_LT(last - (atStop - offset) / 4, kRate / 5);
}

TEST_F(PlaybackEditorTest, SpacePausesIntoTheSnippetLoopAndResumesFromThere) {
  const int64_t offset = captureSize(capture);
  sendCommand(frame, IDM_PLAY);
  Sleep(1000);
  focus(frame);
  tap(VK_SPACE);
  Sleep(1200);
  tap(VK_SPACE);
  EXPECT_EQ(waitQuery(frame, kQueryCursor, kRate * 3, 8000), kRate * 3);
  Sleep(kServerLatencyMs);
  const auto heard = readCapture(capture, offset);
  // Paused: 25 ms of the document over and over (1103 frames at 44100 Hz). Where the loop lies in
  // the capture depends on the sound server's lag behind the key, so it is looked for: three turns
  // of sound (not silence, which repeats too) that repeat sample for sample.
  constexpr size_t kTurn = 1103 * 2;
  auto loopsAt = [&](size_t i) {
    size_t sounding = 0;
    for (size_t k = 0; k < 2 * kTurn; ++k) {
      if (heard[i + k] != heard[i + k + kTurn]) return false;
      sounding += heard[i + k] != 0;
    }
    return sounding > kTurn;
  };
  size_t mid = heard.size();
  for (size_t i = 0; i + 3 * kTurn <= heard.size(); i += 2)
    if (loopsAt(i)) {
      mid = i;
      break;
    }
  ASSERT_LT(mid, heard.size()) << "no snippet loop while paused";
  // Any 1103 frames of the loop are a turn of it started anywhere: find a short piece in the document.
  const std::vector<int16_t> piece(heard.begin() + static_cast<std::ptrdiff_t>(mid), heard.begin() + static_cast<std::ptrdiff_t>(mid + 100 * 2));
  const int64_t from = findStart(pcm, piece, piece.size());
  ASSERT_GE(from, 0) << "the loop is not the document's audio";
  // Resumed from the paused place: the document from inside the snippet on follows the loop,
  // exactly (two loop lengths of it can only be the continuation).
  const Heard after{std::vector<int16_t>(heard.begin() + static_cast<std::ptrdiff_t>(mid), heard.end()),
                    offset / 4 + static_cast<int64_t>(mid / 2)};
  const std::vector<int16_t> rest(pcm.begin() + from * 2, pcm.end());
  const int64_t at = findStart(after.samples, rest, 2 * 1103 * 2 + 64);
  ASSERT_GE(at, 0) << "playback did not go on from the paused place";
  const Comparison c = compareExactly(frame, after, at, rest);
  EXPECT_EQ(c.misses, 0u) << c.firstMiss;
  noteUnderruns(c);
}
