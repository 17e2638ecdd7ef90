// The wave window driven with real mouse input: a file of known shape shows its loud part where it
// lies, drags and Shift+clicks select what lies under the pointer (read back from the transport
// panel's time displays), the zoom commands and the scroll bar move the visible range, and the
// overview always shows the whole file.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "ScreenPicture.h"
#include "WavFiles.h"
#include "WaveViewInput.h"

using namespace e2e;

namespace {

constexpr int kRate = 8000;
constexpr uint32_t kBody = 0x66FF66, kBackground = 0x000000;  // COLORREF
constexpr uint32_t kSelectedBody = 0xFFFFFF, kCursor = 0x11FFFF;
bool isBody(uint32_t c) { return c == kBody || c == kSelectedBody; }

// Silence, a full-scale square burst, silence, a quiet tone: one second each.
std::wstring writeShape(const std::wstring& name, int secondsEach = 1) {
  const int n = kRate * secondsEach;
  std::vector<int16_t> s(static_cast<size_t>(4 * n), 0);
  for (int i = 0; i < n; ++i) s[static_cast<size_t>(n + i)] = ((i / 20) % 2) ? -32768 : 32767;
  for (int i = 0; i < n; ++i) s[static_cast<size_t>(3 * n + i)] = static_cast<int16_t>(1000 * std::sin(2 * 3.14159265 * 440 * i / kRate));
  return writePcm16Wav(name, kRate, 1, s);
}

// Two seconds of stereo: the left channel a full-scale square in the first second, the right a
// quiet tone (2000 of 32768) in the second.
std::wstring writeStereo(const std::wstring& name) {
  std::vector<int16_t> s(static_cast<size_t>(4 * kRate), 0);
  for (int i = 0; i < kRate; ++i) s[static_cast<size_t>(2 * i)] = ((i / 4) % 2) ? -32768 : 32767;
  for (int i = kRate; i < 2 * kRate; ++i)
    s[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(2000 * std::sin(2 * 3.14159265 * 440 * i / kRate));
  return writePcm16Wav(name, kRate, 2, s);
}

// Where the body colour reaches row y, as [first, last] view columns (client x − 1), or {-1, -1}.
std::pair<int, int> bodySpan(const Picture& p, int y) {
  int first = -1, last = -1;
  for (int x = 1; x < p.w - 1; ++x) {
    if (!isBody(p.at(x, y))) continue;
    if (first < 0) first = x - 1;
    last = x - 1;
  }
  return {first, last};
}

// Every body-coloured column at row y lies in [a − 1, b + 1] and every column in [a + 1, b − 1] is body
// (normal or selected); the cursor line may cross anywhere.
// With `mirrorRow` the body may reach either row y or that row (zoomed far enough in, a column of a
// square wave holds only its positive or only its negative half).
::testing::AssertionResult bodyExactlyIn(const Picture& p, int y, int a, int b, int mirrorRow = -1) {
  for (int x = 1; x < p.w - 1; ++x) {
    const int col = x - 1;
    if (p.at(x, y) == kCursor) continue;
    const bool body = isBody(p.at(x, y)) || (mirrorRow >= 0 && isBody(p.at(x, mirrorRow)));
    if (body && (col < a - 1 || col > b + 1))  // a column of rounding either way
      return ::testing::AssertionFailure() << "body colour at column " << col << " row " << y << " outside [" << a << ", " << b << "]";
    if (!body && col > a && col < b)
      return ::testing::AssertionFailure() << "column " << col << " row " << y << " is " << std::hex << p.at(x, y) << " inside [" << std::dec << a << ", " << b << "]";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(EditorTest, TheWaveWindowShowsSelectsZoomsAndScrolls) {
  const std::wstring path = writeShape(L"shape.wav");
  HWND frame = startEditor(L"\"" + path + L"\"");
  ASSERT_NE(frame, nullptr);
  DocumentView e = openDocumentView(frame);
  ASSERT_NE(e.child, nullptr);
  ASSERT_NE(e.main, nullptr);
  ASSERT_NE(e.overview, nullptr);
  const int W = columns(e.main);
  ASSERT_GT(W, 200);

  // Loud exactly in the second quarter; at the centre line the tone shows in the last quarter.
  Picture p = waitFor(e.main, [W](const Picture& q) { return bool(bodyExactlyIn(q, q.h / 4, W / 4, W / 2)); });
  screenshot(L"wave-shape");
  const int quarterRow = p.h / 4, centre = (p.h - 1) / 2;
  EXPECT_TRUE(bodyExactlyIn(p, quarterRow, W / 4, W / 2));
  EXPECT_EQ(p.at(W / 8, quarterRow), kBackground);
  EXPECT_EQ(p.at(W / 8 + 1, centre), kBody);  // silence: the centre line only
  EXPECT_EQ(p.at(W / 8 + 1, centre - 3), kBackground);
  EXPECT_EQ(p.at(7 * W / 8 + 1, centre - 2), kBody);  // the quiet tone: a few pixels
  EXPECT_EQ(p.at(7 * W / 8 + 1, quarterRow), kBackground);

  // Drag from 1.0 s to 2.5 s (4 s over W columns).
  auto xOf = [W](double seconds) { return 1 + static_cast<int>(std::lround(seconds / 4.0 * W)); };
  const double column = 4.0 / W;
  drag(e.main, xOf(1.0), xOf(2.5), p.h / 2);
  EXPECT_NEAR(displayedSeconds(frame, IDC_TIME_SEL_START), 1.0, column + 0.01);
  EXPECT_NEAR(displayedSeconds(frame, IDC_TIME_SEL_END), 2.5, column + 0.01);
  EXPECT_NEAR(displayedSeconds(frame, IDC_TIME_CURSOR), 2.5, column + 0.01);  // the cursor at the pointer
  p = waitFor(e.main, [&](const Picture& q) { return q.at(xOf(2.2), 10) == 0xA75E05u; });
  EXPECT_EQ(p.at(xOf(2.2), 10), 0xA75E05u);  // selected background
  EXPECT_EQ(p.at(xOf(1.5), quarterRow), 0xFFFFFFu);  // selected body

  // Shift+click at 3.5 s extends from the click origin (1.0 s).
  click(e.main, xOf(3.5), p.h / 2, true);
  EXPECT_NEAR(displayedSeconds(frame, IDC_TIME_SEL_START), 1.0, column + 0.01);
  EXPECT_NEAR(displayedSeconds(frame, IDC_TIME_SEL_END), 3.5, column + 0.01);

  // Zoom to the selection [1.0, 3.5): the burst fills the first 40 %.
  sendCommand(frame, IDM_ZOOM_SELECTION);
  settle(600);
  p = waitFor(e.main, [&](const Picture& q) { return bool(bodyExactlyIn(q, quarterRow, 0, 2 * W / 5)); });
  screenshot(L"wave-zoom-selection");
  EXPECT_TRUE(bodyExactlyIn(p, quarterRow, 0, 2 * W / 5));
  // The overview still shows the whole file.
  Picture o = waitFor(e.overview, [](const Picture& q) { return bool(bodyExactlyIn(q, q.h / 4, (q.w - 2) / 4, (q.w - 2) / 2)); });
  const int OW = o.w - 2;
  EXPECT_TRUE(bodyExactlyIn(o, o.h / 4, OW / 4, OW / 2));

  // Click at 1.5 s of the file (20 % of the zoomed view) and zoom in: 2.5 s → 1.25 s centred on it.
  click(e.main, 1 + W / 5, p.h / 2);
  EXPECT_NEAR(displayedSeconds(frame, IDC_TIME_CURSOR), 1.5, 2.5 / W + 0.01);
  sendCommand(frame, IDM_ZOOM_IN);
  settle(600);
  // view [0.875, 2.125): the burst from column W/10 to 9W/10
  p = waitFor(e.main, [&](const Picture& q) { return bool(bodyExactlyIn(q, quarterRow, W / 10, 9 * W / 10, q.h - 1 - quarterRow)); });
  EXPECT_TRUE(bodyExactlyIn(p, quarterRow, W / 10, 9 * W / 10, p.h - 1 - quarterRow));
  // Zoom out: twice as wide from a quarter earlier: [0.25, 2.75), burst in [0.3, 0.7] of the width.
  sendCommand(frame, IDM_ZOOM_OUT);
  settle(600);
  p = waitFor(e.main, [&](const Picture& q) { return bool(bodyExactlyIn(q, quarterRow, 3 * W / 10, 7 * W / 10)); });
  EXPECT_TRUE(bodyExactlyIn(p, quarterRow, 3 * W / 10, 7 * W / 10));
  // Zoom to everything: back to the whole file.
  sendCommand(frame, IDM_ZOOM_ALL);
  settle(600);
  p = waitFor(e.main, [&](const Picture& q) { return bool(bodyExactlyIn(q, quarterRow, W / 4, W / 2)); });
  EXPECT_TRUE(bodyExactlyIn(p, quarterRow, W / 4, W / 2));

  // Select [1.0, 2.0) and zoom to it; a click in the overview at 1.5 s moves the cursor (the view
  // stays); the scroll bar's right arrow moves it 2 s on, to 3.5 s, past the view, which follows
  // so that it ends there: [2.5, 3.5) holds silence, then the tone from its middle.
  drag(e.main, xOf(1.0), xOf(2.0), p.h / 2);
  sendCommand(frame, IDM_ZOOM_SELECTION);
  settle(600);
  p = waitFor(e.main, [&](const Picture& q) { return bool(bodyExactlyIn(q, quarterRow, 0, W, q.h - 1 - quarterRow)); });
  EXPECT_TRUE(bodyExactlyIn(p, quarterRow, 0, W, p.h - 1 - quarterRow));
  click(e.overview, 1 + static_cast<int>(std::lround(1.5 / 4.0 * OW)), o.h / 2);
  EXPECT_NEAR(displayedSeconds(frame, IDC_TIME_CURSOR), 1.5, 4.0 / OW + 0.01);
  HWND scroll = GetDlgItem(e.child, 82);
  ASSERT_NE(scroll, nullptr);
  RECT sr;
  GetClientRect(scroll, &sr);
  click(scroll, sr.right - 6, sr.bottom / 2);
  settle(600);
  EXPECT_NEAR(displayedSeconds(frame, IDC_TIME_CURSOR), 3.5, 4.0 / OW + 0.02);
  EXPECT_NEAR(GetScrollPos(scroll, SB_CTL), 175, 1);  // 3.5 × 201 / 4
  p = waitFor(e.main, [&](const Picture& q) { return bodySpan(q, quarterRow).first == -1 && isBody(q.at(q.w - 10, centre - 2)); });
  screenshot(L"wave-scrolled");
  EXPECT_EQ(bodySpan(p, quarterRow).first, -1);
  EXPECT_EQ(p.at(W / 4, centre - 2), kBackground);  // 2.75 s: silence
  int toneFrom = -1;
  for (int x = 1; x < p.w - 1 && toneFrom < 0; ++x)
    if (isBody(p.at(x, centre - 2))) toneFrom = x - 1;
  EXPECT_NEAR(toneFrom, W / 2, W / 50 + 2);
}

TEST_F(EditorTest, AnHourLongDocumentShowsItsWholeWaveformAtOnce) {
  // One hour at 8000 Hz: full scale in the second quarter hour, silence elsewhere.
  const std::wstring path = writeShape(L"hour.wav", 900);
  HWND frame = startEditor(L"\"" + path + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1, 120000), 1);  // loaded
  const DWORD loaded = GetTickCount();
  DocumentView e = openDocumentView(frame);
  ASSERT_NE(e.main, nullptr);
  const int W = columns(e.main);
  bool shown = false;
  // A generous wait: how fast the waveform comes is measured in bench/ (WaveViewBench); here it must
  // come, from the peak files, with the loud quarter exactly where it is.
  while (!shown && GetTickCount() - loaded < 60000) {
    Picture p = capture(e.main);
    shown = bodyExactlyIn(p, p.h / 4, W / 4, W / 2) && bodySpan(p, p.h / 4).first >= 0;
    if (!shown) Sleep(100);
  }
  screenshot(L"wave-hour");
  EXPECT_TRUE(shown) << "the hour's waveform was not drawn";
  EXPECT_EQ(displayedSeconds(frame, IDC_TIME_SOUND_LENGTH), 3600.0);
}

TEST_F(EditorTest, DisplayButtonsShowChannelsAndZoomVertically) {
  const std::wstring path = writeStereo(L"stereo.wav");
  HWND frame = startEditor(L"\"" + path + L"\"");
  ASSERT_NE(frame, nullptr);
  DocumentView e = openDocumentView(frame);
  ASSERT_NE(e.main, nullptr);
  const int W = columns(e.main);
  auto press = [&](int id) {
    HWND b = GetDlgItem(e.child, id);
    RECT r;
    GetClientRect(b, &r);
    click(b, r.right / 2, r.bottom / 2);
    settle(600);
  };
  const int left = W / 4, right = 3 * W / 4;  // a column of each second (client x = column + 1)
  RECT vr;
  GetClientRect(e.main, &vr);
  const int h = vr.bottom - 1, c = h / 2;
  const int c1 = h / 2 - h / 4, c2 = h / 2 + h / 4;
  Picture p = waitFor(e.main, [&](const Picture& q) { return isBody(q.at(left + 1, h / 4)) && isBody(q.at(left + 1, 3 * h / 4)); });
  // Mode 0: the left channel's square fills both halves of the first second.
  EXPECT_TRUE(isBody(p.at(left + 1, h / 4)));
  EXPECT_TRUE(isBody(p.at(left + 1, 3 * h / 4)));
  EXPECT_EQ(p.at(right + 1, c - 20), kBackground);

  // Mode 1 (button 89): left channel up, right channel down.
  press(89);
  p = waitFor(e.main, [&](const Picture& q) { return q.at(left + 1, 3 * h / 4) == kBackground && isBody(q.at(right + 1, c + 3)); });
  screenshot(L"wave-mode-lr");
  EXPECT_TRUE(isBody(p.at(left + 1, h / 4)));
  EXPECT_EQ(p.at(left + 1, 3 * h / 4), kBackground);
  EXPECT_TRUE(isBody(p.at(right + 1, c + 3)));  // the tone: 2000 × 16 >> 11 = 15 → about h × 15 / 512
  EXPECT_EQ(p.at(right + 1, c - 3), kBackground);

  // Mode 2 (button 91): two lanes with a grey line between them.
  press(91);
  p = waitFor(e.main, [&](const Picture& q) { return q.at(right + 1, h / 2) == GetSysColor(COLOR_GRAYTEXT) && isBody(q.at(right + 1, c2 - 3)); });
  screenshot(L"wave-mode-dual");
  EXPECT_TRUE(isBody(p.at(left + 1, c1 - h / 8)));
  EXPECT_EQ(p.at(left + 1, c2 - 10), kBackground);
  EXPECT_EQ(p.at(right + 1, h / 2), GetSysColor(COLOR_GRAYTEXT));
  EXPECT_TRUE(isBody(p.at(right + 1, c2 - 3)));
  EXPECT_EQ(p.at(right + 1, c2 - 30), kBackground);

  // Vertical zoom (button 87): the quiet tone eight times taller.
  press(87);
  p = waitFor(e.main, [&](const Picture& q) { return isBody(q.at(right + 1, c2 - 30)); });
  screenshot(L"wave-vertical-zoom");
  EXPECT_TRUE(isBody(p.at(right + 1, c2 - 30)));
  press(87);
  p = waitFor(e.main, [&](const Picture& q) { return q.at(right + 1, c2 - 30) == kBackground; });
  EXPECT_EQ(p.at(right + 1, c2 - 30), kBackground);

  // Back to mode 0 through the menu command.
  sendCommand(frame, IDM_WAVE_PLUS_MINUS);
  p = waitFor(e.main, [&](const Picture& q) { return isBody(q.at(left + 1, 3 * h / 4)); });
  EXPECT_TRUE(isBody(p.at(left + 1, 3 * h / 4)));
}

TEST_F(EditorTest, CtrlAShowsTheWholeSoundInTheMainView) {
  const std::wstring path = writeShape(L"shape-all.wav");
  HWND frame = startEditor(L"\"" + path + L"\"");
  ASSERT_NE(frame, nullptr);
  DocumentView e = openDocumentView(frame);
  ASSERT_NE(e.main, nullptr);
  const int W = columns(e.main);
  Picture p = waitFor(e.main, [W](const Picture& q) { return bool(bodyExactlyIn(q, q.h / 4, W / 4, W / 2)); });
  const int quarterRow = p.h / 4;
  // Zoomed in on the silence at the start: [0, 0.5 s) shows no burst at all.
  click(e.main, 2, p.h / 2);
  sendCommand(frame, IDM_ZOOM_IN);
  sendCommand(frame, IDM_ZOOM_IN);
  sendCommand(frame, IDM_ZOOM_IN);
  p = waitFor(e.main, [&](const Picture& q) { return bodySpan(q, quarterRow).first == -1; });
  ASSERT_EQ(bodySpan(p, quarterRow).first, -1) << "the zoomed view still shows the burst";
  // Ctrl+A with the keyboard: everything selected, and the main view shows it whole again.
  focus(frame);
  keyDown(VK_CONTROL);
  tap('A');
  keyUp(VK_CONTROL);
  settle(600);
  EXPECT_EQ(query(frame, kQuerySelStart), 0);
  EXPECT_EQ(query(frame, kQuerySelEnd), 4 * kRate);
  p = waitFor(e.main, [&](const Picture& q) { return bool(bodyExactlyIn(q, quarterRow, W / 4, W / 2)); });
  screenshot(L"wave-ctrl-a");
  EXPECT_TRUE(bodyExactlyIn(p, quarterRow, W / 4, W / 2));
}

namespace {

// Hands `path` to the running editor as a second start does.
bool handOff(HWND frame, const std::wstring& path) {
  std::vector<uint8_t> rec(33284, 0);
  rec[0] = 2;
  const std::string p = utf8Of(path);
  memcpy(rec.data() + 264, p.data(), p.size());
  return sendCopyData(frame, rec.data(), 33284) == TRUE;
}

// Waits for the first document; true when it came while the load's task still ran.
bool documentCameWhileLoading(HWND frame, LRESULT* length) {
  for (const DWORD t0 = GetTickCount(); GetTickCount() - t0 < 60000; Sleep(1)) {
    if (query(frame, kQueryDocumentCount) < 1) continue;
    *length = query(frame, kQueryLength);
    return query(frame, kQueryBusy) > 0;
  }
  return false;
}

}  // namespace

// A long file's window comes with its whole length while the file still loads (the frame busy:
// commands wait), ends holding exactly the file's samples, and a load cancelled once its window
// came takes the window away again, leaving no document.
TEST_F(EditorTest, ALongFileShowsItsWindowWhileLoadingAndACancelTakesItAway) {
  const std::wstring path = writeShape(L"long.wav", 900);  // an hour at 8000 Hz
  const LRESULT frames = 4 * 900 * kRate;
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(handOff(frame, path));
  LRESULT length = -1;
  EXPECT_TRUE(documentCameWhileLoading(frame, &length)) << "the window came only once loaded";
  EXPECT_EQ(length, frames);
  // The whole waveform, from the peaks, before the samples are in: the loud quarter in the
  // overview strip (above the progress dialog) exactly where it lies.
  while (query(frame, kQueryBusy) > 0 && query(frame, kQueryDrawnLength) != frames) Sleep(1);
  HWND child = FindWindowExW(mdiClient(frame), nullptr, L"LDocumentWindow", nullptr);
  HWND overview = child ? GetDlgItem(child, 80) : nullptr;
  ASSERT_NE(overview, nullptr);
  UpdateWindow(overview);
  const Picture early = capture(overview);
  const bool stillLoading = query(frame, kQueryBusy) > 0;
  screenshot(L"load-early");
  EXPECT_TRUE(stillLoading) << "the load ended before the views had drawn";
  const int W = columns(overview);
  EXPECT_TRUE(bodyExactlyIn(early, early.h / 4, W / 4, W / 2));
  command(frame, IDM_SELECT_ALL);  // given while loading: runs once the samples are in
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
  EXPECT_EQ(query(frame, kQuerySelEnd), frames);
  uint32_t h = 2166136261u;
  for (int16_t s : wavSamples(path)) h = (h ^ static_cast<uint32_t>(int32_t{s} * 16)) * 16777619u;
  EXPECT_EQ(query(frame, kQuerySoundHash), static_cast<LRESULT>(h & 0x7FFFFFFF));
  sendCommand(frame, IDM_CLOSE);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 0), 0);

  ASSERT_TRUE(handOff(frame, path));
  ASSERT_TRUE(documentCameWhileLoading(frame, &length));
  HWND progress = findDialog(L"long.wav");
  ASSERT_NE(progress, nullptr);
  PostMessageW(progress, WM_COMMAND, IDCANCEL, 0);
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
  settle();
  EXPECT_EQ(query(frame, kQueryDocumentCount), 0) << "a cancelled load left its window";
  EXPECT_EQ(findDialog(L"Erreur Fichier"), nullptr);
  EXPECT_EQ(query(frame, kQueryLength), -1);
  screenshot(L"load-cancelled");
}
