// The Equaliser from the menu: a point drawn on its graph with the mouse (through the system's
// input queue), OK, and the result measured on two tones; the curve kept in equalizer.dat.
#include <cmath>
#include <numbers>

#include "EditorFixture.h"
#include "WavFiles.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100, kFrames = 3 * 44100;

// Stereo 16-bit: 1000 Hz and 10000 Hz, 8000 each, on both channels.
std::wstring writeTwoTones(const std::wstring& name) {
  std::vector<int16_t> samples;
  for (int32_t i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const auto v = static_cast<int16_t>(std::lround(8000 * std::sin(2 * std::numbers::pi * 1000 * t) +
                                                    8000 * std::sin(2 * std::numbers::pi * 10000 * t)));
    samples.push_back(v), samples.push_back(v);
  }
  return writePcm16Wav(name, kRate, 2, samples);
}

// The amplitude of a tone in the left channel, by projection over the middle second.
double toneAmplitude(const std::vector<int16_t>& s, double hz) {
  double a = 0, c = 0;
  for (int32_t i = kRate; i < 2 * kRate; ++i) {
    const double w = 2 * std::numbers::pi * hz * i / kRate;
    a += s[static_cast<size_t>(i) * 2] * std::sin(w);
    c += s[static_cast<size_t>(i) * 2] * std::cos(w);
  }
  return 2 * std::hypot(a, c) / kRate;
}

void mouseAt(int x, int y, DWORD flags) {
  SetCursorPos(x, y);
  Sleep(60);
  if (flags) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
    Sleep(100);
  }
}

}  // namespace

TEST_F(EditorTest, EqualizerDrawsACurveWithTheMouseAndAppliesIt) {
  const std::wstring dat = appDataFolder() + L"\\equalizer.dat";
  DeleteFileW(dat.c_str());
  const std::wstring file = writeTwoTones(L"eq.wav");
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);
  command(frame, IDM_EQUALIZER);
  HWND dialog = waitDialog(L"Egalisateur");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(readFile(dat), std::string("\x02\x00\x80\xff\x80", 5)) << "the flat curve is written at once";
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 104), CB_GETCOUNT, 0, 0), 7);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 105), BST_CHECKED) << "linear view by default";

  // Press in the middle of the graph, a quarter up from the bottom, move a little, release:
  // a new point (128, 63), about 10 kHz at 49 %.
  HWND graph = GetDlgItem(dialog, 120);
  RECT rc;
  GetClientRect(graph, &rc);
  POINT at = {rc.right / 2, rc.bottom * 3 / 4};
  ClientToScreen(graph, &at);
  focus(dialog);
  mouseAt(at.x, at.y, 0);
  mouseAt(at.x, at.y, MOUSEEVENTF_LEFTDOWN);
  mouseAt(at.x, at.y + 1, 0);
  mouseAt(at.x, at.y, 0);
  mouseAt(at.x, at.y, MOUSEEVENTF_LEFTUP);
  settle();
  EXPECT_NE(text(GetDlgItem(dialog, 121)).find(" Hz, "), std::string::npos) << "the pointer's frequency and level";
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1, 30000), 1) << "the document is modified";
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0) << "the render did not finish";

  const std::string stored = readFile(dat);
  ASSERT_EQ(stored.size(), 7u);
  EXPECT_EQ(stored[0], 3);
  const int position = static_cast<uint8_t>(stored[3]), level = static_cast<uint8_t>(stored[4]);
  EXPECT_NEAR(position, 128, 1);
  EXPECT_NEAR(level, 63, 1);
  EXPECT_EQ(readSetting(L"StoredValues", L"EQPreset"), "0");

  saveInPlace(frame);
  const auto out = wavSamples(file);
  ASSERT_EQ(out.size(), static_cast<size_t>(kFrames) * 2);
  // The response at each tone's bin (j × 44100 / 4096 Hz), from the curve as drawn: the ramp from
  // (0, 128) to the new point reaches bin trunc(7.256 × position).
  const double g = 320000.0 / kRate;
  const int bound = static_cast<int>(g * position);
  auto gainAt = [&](double hz) {
    const int bin = static_cast<int>(std::lround(hz * 4096 / kRate));
    const double slope = (level - 128.0) / bound;
    const int h = bin < bound ? 128 + static_cast<int>(slope * bin) : level;
    return 20 * std::log10(h / 128.0);
  };
  EXPECT_NEAR(20 * std::log10(toneAmplitude(out, 1000) / 8000), gainAt(1000), 0.5);
  EXPECT_NEAR(20 * std::log10(toneAmplitude(out, 10000) / 8000), gainAt(10000), 0.5);
}
