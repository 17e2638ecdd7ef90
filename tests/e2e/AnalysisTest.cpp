// The analysis windows from the menu: "Analyse de Fréquence (TFR)" opens the spectrum at the cursor
// beside the document and follows the cursor; "Analyse de Fréquence Temporelle (TFRT)" computes the
// spectrogram of the selection. Neither touches the document. What they draw is read back from the
// screen: the spectrum's curve peaks at the tone's column and follows playback, the spectrogram shows
// each tone bright in its row on a dark floor and its position line moves while playing, and Cancel
// during the computation closes the window. Screenshots: analysis-*.bmp.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "../support/Ci.h"
#include "EditorFixture.h"
#include "ScreenPicture.h"
#include "SoundCapture.h"
#include "WavFiles.h"
#include "analysis/SpectrogramPicture.h"
#include "analysis/SpectrumAxes.h"
#include "analysis/SpectrumPlot.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100, kFrames = 2 * 44100;

// A 1 kHz tone for the first second, 3 kHz for the second, on every channel (−8.7 dBFS).
std::wstring writeTwoTones(const std::wstring& name, int channels = 2) {
  std::vector<int16_t> samples;
  for (int32_t i = 0; i < kFrames; ++i) {
    const double hz = i < kRate ? 1000 : 3000;
    const auto s = static_cast<int16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * hz * i / kRate)));
    for (int c = 0; c < channels; ++c) samples.push_back(s);
  }
  return writePcm16Wav(name, kRate, channels, samples);
}

// The windows' layouts: a column of controls on the right of both, a status line under the
// spectrogram's picture.
constexpr int kControlColumn = 40, kStatusLine = 20;

// The spectrum curve's highest pixel in the plot: its row and column (the middle when the top is
// flat), or {−1, −1} when no curve pixel shows. The first channel's colour: the scenarios use mono files.
struct CurveTop {
  int row = -1, column = -1;
};
CurveTop curveTop(const Picture& p) {
  const int width = p.w - kControlColumn;
  for (int y = 0; y < p.h; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x)
      if (p.at(x, y) == tv::kCurveColours[0]) {
        if (first < 0) first = x;
        last = x;
      }
    if (first >= 0) return {y, (first + last) / 2};
  }
  return {};
}
int curvePeakColumn(const Picture& p) { return curveTop(p).column; }

// Where the spectrum plot of a window `width` client pixels wide shows `bin` (the middle of its pixels).
double binColumn(int width, int bin) {
  const tv::FrequencyAxis axis(width - kControlColumn, 0, 0);
  return (axis.xOf(bin) + axis.xOf(bin + 1)) / 2;
}

bool isOverlay(uint32_t c) {
  return c == tv::kSecondsGrid || c == tv::kFrequencyGrid || c == tv::kPositionLine;
}
int brightness(uint32_t c) { return static_cast<int>((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF)); }

// The spectrogram's picture inside its window's client area.
struct Image {
  int width, height;
  explicit Image(const Picture& p) : width(p.w - kControlColumn), height(p.h - kStatusLine) {}
  // The row showing `bin` when the picture spans bins 0 … `top`: the lowest row whose bin is at or
  // above it (a row stands for several bins when there are more bins than rows).
  int rowOf(int bin, int top) const {
    for (int y = height - 1; y >= 0; --y)
      if (tv::binOfRow(y, height, top) >= bin) return y;
    return 0;
  }
  // The middle of the brightest rows of column x (a loud tone saturates a few bins), the overlays and
  // the border rows left out.
  int brightestRow(const Picture& p, int x) const {
    int first = -1, last = -1, bestValue = -1;
    for (int y = 1; y + 1 < height; ++y) {
      const uint32_t c = p.at(x, y);
      if (isOverlay(c)) continue;
      if (brightness(c) > bestValue) first = last = y, bestValue = brightness(c);
      else if (brightness(c) == bestValue) last = y;
    }
    return (first + last) / 2;
  }
  // The brightest picture pixel (overlays left out) within `reach` rows of `row` in column x.
  int brightnessNear(const Picture& p, int x, int row, int reach) const {
    int best = 0;
    for (int y = std::max(1, row - reach); y <= std::min(height - 2, row + reach); ++y)
      if (!isOverlay(p.at(x, y))) best = std::max(best, brightness(p.at(x, y)));
    return best;
  }
  // The column of the green position line, or −1.
  int positionColumn(const Picture& p) const {
    for (int x = 0; x < width; ++x)
      if (p.at(x, height / 2) == tv::kPositionLine) return x;
    return -1;
  }
};

bool soundServer() { return !capturePath().empty(); }

// The analysis windows are MDI children beside the documents: the document comes back to the front
// for commands that act on it.
void activateDocument(HWND frame) {
  HWND doc = FindWindowExW(mdiClient(frame), nullptr, L"LDocumentWindow", nullptr);
  SendMessageW(mdiClient(frame), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(doc), 0);
  settle();
}

HWND waitChild(HWND frame, const wchar_t* cls, DWORD ms = 30000) {
  for (DWORD waited = 0; waited < ms; waited += 100) {
    if (HWND w = FindWindowExW(mdiClient(frame), nullptr, cls, nullptr)) return w;
    Sleep(100);
  }
  return nullptr;
}

}  // namespace

// Each scenario opens its file in a fresh editor with playback stopped (the file plays on opening).
class AnalysisTest : public EditorTest {
 protected:
  HWND openStopped(const std::wstring& file, int32_t frames = kFrames, DWORD ms = 15000) {
    HWND frame = startEditor(L"\"" + file + L"\"");
    if (!frame) return nullptr;
    const LRESULT length = waitQuery(frame, kQueryLength, frames, ms);
    EXPECT_EQ(length, frames) << "the file opens whole";
    if (length != frames) return nullptr;  // the scenario stops at its check of the frame
    sendCommand(frame, IDM_STOP);
    return frame;
  }
};

TEST_F(AnalysisTest, SpectrumAndSpectrogramWindowsOpenFromTheMenuAndLeaveTheDocumentAlone) {
  const std::wstring file = writeTwoTones(L"tones.wav");
  HWND frame = openStopped(file);
  ASSERT_NE(frame, nullptr);

  command(frame, IDM_SPECTRUM);
  HWND spectrum = waitChild(frame, L"LFrequencyWindow");
  ASSERT_NE(spectrum, nullptr) << "the spectrum window opens";
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 30000), 0);
  settle(500);
  screenshot(L"analysis-spectrum");

  // The spectrum follows the cursor: the second tone, and the window stays the same one.
  activateDocument(frame);
  selectTimes(frame, L"1.5", L"1.5");
  settle(500);
  EXPECT_EQ(FindWindowExW(mdiClient(frame), nullptr, L"LFrequencyWindow", nullptr), spectrum);
  screenshot(L"analysis-spectrum-moved");

  activateDocument(frame);
  selectTimes(frame, L"0", L"2");
  command(frame, IDM_SPECTROGRAM);
  HWND spectrogram = waitChild(frame, L"LTFFTWindow");
  ASSERT_NE(spectrogram, nullptr) << "the spectrogram window opens";
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0) << "the computation ends";
  settle(500);
  EXPECT_TRUE(IsWindow(spectrogram)) << "a finished computation keeps its window";
  screenshot(L"analysis-spectrogram");

  activateDocument(frame);
  EXPECT_EQ(query(frame, kQueryModified), 0);
  EXPECT_EQ(query(frame, kQueryLength), kFrames);
}

// The spectrum at the cursor: the curve of a steady 1000 Hz tone peaks at bin 93's column, of the
// 3000 Hz part at bin 279's, and while playing the curve moves from the one to the other.
TEST_F(AnalysisTest, TheSpectrumCurvePeaksAtTheToneAndFollowsPlayback) {
  const std::wstring file = writeTwoTones(L"tones-mono.wav", 1);
  HWND frame = openStopped(file);
  ASSERT_NE(frame, nullptr);
  command(frame, IDM_SPECTRUM);
  HWND spectrum = waitChild(frame, L"LFrequencyWindow");
  ASSERT_NE(spectrum, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 30000), 0);
  sendCommand(frame, IDM_TILE_HORIZONTAL);  // the document and the spectrum side by side
  settle(500);

  // At the start the steady 1000 Hz tone; at the end 4096 frames past the sound, silence along the bottom.
  struct Case {
    int command;
    int bin;  // −1: silence
  } cases[] = {{IDM_GO_START, 93}, {IDM_GO_END, -1}};  // 1000 Hz × 4096 / 44100 = 92.9
  for (const Case& c : cases) {
    activateDocument(frame);
    sendCommand(frame, c.command);
    RECT client;
    GetClientRect(spectrum, &client);
    if (c.bin >= 0) {
      const double expected = binColumn(client.right, c.bin);
      const Picture p = waitFor(spectrum, [&](const Picture& q) { return std::abs(curvePeakColumn(q) - expected) <= 2; });
      EXPECT_NEAR(curvePeakColumn(p), expected, 2) << "command " << c.command;
      EXPECT_GT(curveTop(p).row, 0) << "the peak leaves the plot at the top";
      EXPECT_LT(curveTop(p).row, p.h / 8) << "a tone at -8.7 dBFS reads about -5 dB, near the top";
    } else {
      const Picture p = waitFor(spectrum, [&](const Picture& q) { return curveTop(q).row == q.h - 1; });
      EXPECT_EQ(curveTop(p).row, p.h - 1) << "silence is drawn along the bottom";
    }
    screenshot(L"analysis-spectrum-" + std::to_wstring(c.command));
  }

  if (!soundServer()) {
    if (tvtest::underCi()) FAIL() << "no sound server: TV_SOUND_CAPTURE is not set";
    GTEST_SKIP() << "no sound server (scripts/sound-server.sh)";
  }
  // Playing from 0: the 1000 Hz peak gives way to the 3000 Hz one while the cursor runs (at the end
  // the spectrum would show silence, so the 3000 Hz peak is seen only while playing).
  activateDocument(frame);
  sendCommand(frame, IDM_GO_START);
  RECT client;
  GetClientRect(spectrum, &client);
  const double first = binColumn(client.right, 93), second = binColumn(client.right, 279);
  sendCommand(frame, IDM_PLAY);
  const Picture later =
      waitFor(spectrum, [&](const Picture& q) { return std::abs(curvePeakColumn(q) - second) <= 2; }, 10000);
  EXPECT_NEAR(curvePeakColumn(later), second, 2) << "the curve does not follow the playing cursor";
  EXPECT_GT(std::abs(second - first), 20);
  screenshot(L"analysis-spectrum-playing");
  sendCommand(frame, IDM_STOP);
  EXPECT_EQ(query(frame, kQueryModified), 0);
}

// The spectrogram of 2 s (1 kHz, then 3 kHz): each tone bright in its row with the other's row dark,
// and the position line moving across the picture while the selection plays.
TEST_F(AnalysisTest, TheSpectrogramShowsTheTonesRowsAndItsLineFollowsPlayback) {
  const std::wstring file = writeTwoTones(L"tones-gram.wav", 1);
  HWND frame = openStopped(file);
  ASSERT_NE(frame, nullptr);
  selectTimes(frame, L"0", L"2");
  command(frame, IDM_SPECTROGRAM);
  HWND spectrogram = waitChild(frame, L"LTFFTWindow");
  ASSERT_NE(spectrogram, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0) << "the computation ends";
  // "4k": bins 0 … 185 (4000 Hz) over the picture's rows, about one bin a row, where the full range
  // would show only every fifth bin of a small window and could pass a tone's narrow peak by.
  PostMessageW(GetDlgItem(spectrogram, 103), BM_CLICK, 0, 0);
  settle(800);
  screenshot(L"analysis-spectrogram-tones");
  constexpr int kTopBin = 185;  // 4000 × 2048 / 44100 = 185.8

  const Picture p = capture(spectrogram);
  const Image image(p);
  ASSERT_GT(image.width, 50);
  ASSERT_GT(image.height, 50);
  struct Part {
    double from, to;  // fractions of the picture's width
    int bin, otherBin;
  } parts[] = {{0.1, 0.4, 46, 139}, {0.6, 0.9, 139, 46}};  // 1000 and 3000 Hz × 2048 / 44100
  for (const Part& part : parts) {
    for (int x = static_cast<int>(part.from * image.width); x < part.to * image.width; x += 7) {
      const int row = image.brightestRow(p, x);
      EXPECT_NEAR(row, image.rowOf(part.bin, kTopBin), 3) << "column " << x;
      EXPECT_GE(brightness(p.at(x, row)), 3 * 192) << "column " << x << ": the tone is not bright";
      EXPECT_LE(image.brightnessNear(p, x, image.rowOf(part.otherBin, kTopBin), 2), 200) << "column " << x << ": the floor is not dark";
    }
  }

  if (!soundServer()) {
    if (tvtest::underCi()) FAIL() << "no sound server: TV_SOUND_CAPTURE is not set";
    GTEST_SKIP() << "no sound server (scripts/sound-server.sh)";
  }
  // Play the document, then bring the spectrogram back to the front to watch it.
  activateDocument(frame);
  sendCommand(frame, IDM_PLAY);
  SendMessageW(mdiClient(frame), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(spectrogram), 0);
  const Picture early = waitFor(spectrogram, [&](const Picture& q) { return image.positionColumn(q) > 1; }, 10000);
  const int x1 = image.positionColumn(early);
  ASSERT_GT(x1, 1) << "no position line while playing";
  const Picture later = waitFor(spectrogram, [&](const Picture& q) { return image.positionColumn(q) > x1 + 5; }, 10000);
  EXPECT_GT(image.positionColumn(later), x1 + 5) << "the position line does not move";
  screenshot(L"analysis-spectrogram-playing");
  sendCommand(frame, IDM_STOP);
}

// A selection beyond ten seconds asks first; "Oui" starts the computation, and Annuler in its
// progress dialog closes the window and leaves the document as it was.
TEST_F(AnalysisTest, CancellingTheSpectrogramComputationClosesItsWindow) {
  const int32_t frames = kRate * 600;
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i)
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(8000 * std::sin(2 * std::numbers::pi * 440.0 * i / kRate)));
  const std::wstring file = writePcm16Wav(L"ten-minutes.wav", kRate, 1, samples);
  samples = {};
  HWND frame = openStopped(file, frames, 60000);
  ASSERT_NE(frame, nullptr);
  sendCommand(frame, IDM_SELECT_ALL);
  command(frame, IDM_SPECTROGRAM);
  HWND question = waitDialog(L"Trelvox");
  ASSERT_NE(question, nullptr) << "no question for a long selection";
  EXPECT_EQ(messageBoxText(question), tv::kLongSelectionQuestion);
  PostMessageW(question, WM_COMMAND, IDYES, 0);
  HWND progress = waitDialog(wideOf(tv::kSpectrogramTaskTitle), 20000);
  ASSERT_NE(progress, nullptr) << "no progress dialog";
  EXPECT_NE(FindWindowExW(mdiClient(frame), nullptr, L"LTFFTWindow", nullptr), nullptr) << "the window opens first";
  screenshot(L"analysis-spectrogram-computing");
  HWND cancel = GetDlgItem(progress, IDCANCEL);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(text(cancel), "Annuler");
  PostMessageW(cancel, BM_CLICK, 0, 0);
  EXPECT_TRUE(waitGone(progress, 20000)) << "Cancel does not end the computation";
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 20000), 0);
  settle(300);
  EXPECT_EQ(FindWindowExW(mdiClient(frame), nullptr, L"LTFFTWindow", nullptr), nullptr) << "the window stays open";
  EXPECT_EQ(query(frame, kQueryModified), 0);
  EXPECT_EQ(query(frame, kQueryLength), frames);
}
