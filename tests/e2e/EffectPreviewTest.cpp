// The effect dialogs' preview through the editor's player, heard through the test script's sound
// server: "Précédent" plays the dialog's values over the selection, "Stop" stops, the button reads
// "Précédent" again when the preview ends by itself, and the document is left as it was.
#include <cmath>
#include <cstdlib>
#include <random>

#include "../support/Ci.h"
#include "EditorFixture.h"
#include "WavFiles.h"
#include "SoundCapture.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100;
constexpr int kPreview = 140;

// A 2-second 44.1 kHz stereo 16-bit WAV of full-range noise; `pcm` receives its samples.
std::wstring writeNoiseWav(const std::wstring& name, std::vector<int16_t>& pcm) {
  std::mt19937 rng(29);
  std::uniform_int_distribution<int> d(-32767, 32767);
  pcm.clear();
  for (int i = 0; i < kRate * 2 * 2; ++i) pcm.push_back(static_cast<int16_t>(i % 997 == 3 ? 32767 : i % 991 == 5 ? -32767 : d(rng)));
  return writePcm16Wav(name, kRate, 2, pcm);
}

// Halved exactly: 50 % is an exact gain, and the 16-bit output rounds halves upwards.
bool halvedMatch(int16_t heard, double want) { return std::abs(heard - want) <= 0.5; }

// The frame where `want` (samples) starts in `stream` to within halvedMatch(), -1 if nowhere.
int64_t findNear(const std::vector<int16_t>& stream, const std::vector<double>& want, size_t probe) {
  for (size_t i = 0; i + probe <= stream.size(); i += 2) {
    size_t k = 0;
    while (k < probe && halvedMatch(stream[i + k], want[k])) ++k;
    if (k == probe) return static_cast<int64_t>(i / 2);
  }
  return -1;
}

void clickPreview(HWND dialog) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kPreview, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kPreview)));
}

bool waitLabel(HWND dialog, const std::string& label, DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (text(GetDlgItem(dialog, kPreview)) != label) {
    if (GetTickCount() > end) return false;
    Sleep(20);
  }
  return true;
}

}  // namespace

TEST_F(EditorTest, AmplifyPreviewPlaysTheSelectionAmplifiedAndLeavesTheDocument) {
  const std::wstring capture = capturePath();
  if (capture.empty()) {
    if (tvtest::underCi()) FAIL() << "no sound server: TV_SOUND_CAPTURE is not set";
    GTEST_SKIP() << "no sound server (scripts/sound-server.sh)";
  }
  std::vector<int16_t> pcm;
  const std::wstring file = writeNoiseWav(L"preview.wav", pcm);
  const std::string before = readFile(file);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kRate * 2), kRate * 2);

  // The selection 0.5 … 1.25 s, typed.
  selectTimes(frame, L"0.5", L"1.25");
  const LRESULT selStart = query(frame, kQuerySelStart), selEnd = query(frame, kQuerySelEnd);
  const LRESULT cursor = query(frame, kQueryCursor);
  ASSERT_EQ(selStart, kRate / 2);
  ASSERT_EQ(selEnd, kRate * 5 / 4);

  // What the preview must sound like: the selection at half its level.
  std::vector<double> halved;
  for (LRESULT i = selStart * 2; i < selEnd * 2; ++i) halved.push_back(pcm[static_cast<size_t>(i)] * 0.5);

  command(frame, IDM_AMPLIFY);
  HWND dialog = waitDialog(L"Amplifier");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kPreview)));
  EXPECT_EQ(text(GetDlgItem(dialog, kPreview)), "Précédent");
  SetDlgItemTextW(dialog, 101, L"50");

  // Précédent: it plays and the button reads "Stop" until the preview has played to its end.
  int64_t offset = captureSize(capture);
  clickPreview(dialog);
  EXPECT_EQ(text(GetDlgItem(dialog, kPreview)), "Stop");
  EXPECT_TRUE(waitLabel(dialog, "Précédent", 8000)) << "the button still reads Stop after the end";
  Sleep(kServerLatencyMs);
  const Heard previewHeard = readHeard(capture, offset);
  const int64_t at = findNear(previewHeard.samples, halved, 64);
  ASSERT_GE(at, 0) << "the amplified selection is not in the capture";
  // Sample for sample, with silence only before the first and after the last (SoundCompare.h).
  const Comparison c = compareHeard(previewHeard, at, halved, halvedMatch, serverUnderruns(), tv::bufferFramesFor(kRate),
                                      playerDryRuns(frame));
  EXPECT_EQ(c.misses, 0u) << c.firstMiss;
  noteUnderruns(c);
  // Nothing but the selection played: what follows it is silence.
  const size_t after = static_cast<size_t>(at) * 2 + halved.size();
  size_t loud = 0;
  for (size_t i = after + 2 * 4410; i < previewHeard.samples.size(); ++i) loud += previewHeard.samples[i] != 0;
  EXPECT_EQ(loud, 0u);

  // Précédent again, then Stop: the sound stops at once.
  offset = captureSize(capture);
  clickPreview(dialog);
  EXPECT_EQ(text(GetDlgItem(dialog, kPreview)), "Stop");
  Sleep(250);
  clickPreview(dialog);
  EXPECT_EQ(text(GetDlgItem(dialog, kPreview)), "Précédent");
  const int64_t atStop = captureSize(capture);
  Sleep(kServerLatencyMs);
  const auto heard = readCapture(capture, offset);
  size_t sounding = 0;
  for (size_t i = 0; i < heard.size() && i < static_cast<size_t>(atStop - offset) / 2; ++i) sounding += heard[i] != 0;
  EXPECT_GT(sounding, 0u) << "nothing was heard before Stop";
  // The server's buffer may still hold up to 0.3 s after the stop; later it is quiet.
  size_t late = 0;
  for (size_t i = static_cast<size_t>(atStop - offset) / 2 + 2 * kRate * 3 / 10; i < heard.size(); ++i) late += heard[i] != 0;
  EXPECT_EQ(late, 0u) << "the preview went on after Stop";

  // Annuler: the document is as it was, its cursor and selection included.
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitGone(dialog));
  settle();
  EXPECT_EQ(query(frame, kQueryModified), 0);
  EXPECT_EQ(query(frame, kQuerySelStart), selStart);
  EXPECT_EQ(query(frame, kQuerySelEnd), selEnd);
  EXPECT_EQ(query(frame, kQueryCursor), cursor);
  EXPECT_EQ(readFile(file), before);
  // The transport has the player back: Play plays the document and moves its cursor.
  sendCommand(frame, IDM_PLAY);
  const DWORD end = GetTickCount() + 3000;
  while (query(frame, kQueryCursor) == cursor && GetTickCount() < end) Sleep(20);
  EXPECT_NE(query(frame, kQueryCursor), cursor);
  sendCommand(frame, IDM_STOP);
}
