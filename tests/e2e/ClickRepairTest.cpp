// Click repair from the menu. Manual: a selection longer than 1 ms is refused with the message; a
// click under a 1 ms selection is bridged, leaving less than −60 dB of residual against the sine.
// Automatic: every click of a quieter tone goes at once, and undo brings them back.
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "EditorFixture.h"
#include "WavFiles.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100, kFrames = 44100, kClick = 20042;

int16_t sineAt(int32_t i, double amplitude = 16000) {
  return static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * 440 * i / kRate)));
}

// Three-sample clicks at `clicks` on the 440 Hz sine.
std::vector<int16_t> clickedSine(double amplitude, std::initializer_list<int32_t> clicks) {
  std::vector<int16_t> samples;
  for (int32_t i = 0; i < kFrames; ++i) {
    bool inClick = false;
    for (int32_t at : clicks) inClick |= i >= at && i < at + 3;
    samples.push_back(static_cast<int16_t>(sineAt(i, amplitude) + (inClick ? 25000 : 0)));
  }
  return samples;
}

// A click near a zero crossing of a loud sine.
std::wstring writeClickedSine(const std::wstring& name) { return writePcm16Wav(name, kRate, 1, clickedSine(16000, {kClick})); }

double residualDb(const std::vector<int16_t>& s, double amplitude = 16000) {
  double e = 0, p = 0;
  for (int32_t i = 0; i < kFrames; ++i) {
    const double d = static_cast<double>(s[static_cast<size_t>(i)]) - sineAt(i, amplitude);
    e += d * d, p += static_cast<double>(sineAt(i, amplitude)) * sineAt(i, amplitude);
  }
  return 10 * std::log10(e / p + 1e-300);
}

}  // namespace

TEST_F(EditorTest, ManualClickRepairRefusesLongSelectionsAndBridgesTheClick) {
  const std::wstring file = writeClickedSine(L"click.wav");
  EXPECT_GT(residualDb(wavSamples(file)), -40) << "the click is there";
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);

  selectTimes(frame, L"0.4", L"0.5");
  command(frame, IDM_MANUAL_CLICK_REPAIR);
  HWND box = waitDialog(L"Trelvox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box),
            "Trelvox ne peut effectuer de réduction manuelle sur une zone de cette taille. Veuillez sélectionner une zone de "
            "moins grande taille.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  settle();
  EXPECT_EQ(query(frame, kQueryModified), 0);

  selectTimes(frame, L"0.454", L"0.455");  // frames 20021 … 20065, 1 ms
  ASSERT_EQ(query(frame, kQuerySelStart), 20021);
  ASSERT_EQ(query(frame, kQuerySelEnd), 20065);
  command(frame, IDM_MANUAL_CLICK_REPAIR);
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1, 30000), 1) << "the document is modified";
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
  saveInPlace(frame);
  const auto after = wavSamples(file);
  ASSERT_EQ(after.size(), static_cast<size_t>(kFrames));
  EXPECT_LT(residualDb(after), -60);
}

TEST_F(EditorTest, AutomaticClickRepairTakesEveryClickAndUndoBringsThemBack) {
  const std::vector<int16_t> clicked = clickedSine(4000, {5010, 20042, 33333});
  const std::wstring file = writePcm16Wav(L"clicks.wav", kRate, 1, clicked);
  ASSERT_GT(residualDb(clicked, 4000), -30);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);

  command(frame, IDM_AUTO_CLICK_REPAIR);  // nothing selected: the whole sound
  HWND dialog = waitDialog(L"Clic Automatique/Restauration de Claquement");
  ASSERT_NE(dialog, nullptr);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);  // the stored settings (the defaults here)
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1, 30000), 1) << "the document is modified";
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
  saveInPlace(frame);
  const auto after = wavSamples(file);
  ASSERT_EQ(after.size(), static_cast<size_t>(kFrames));
  EXPECT_LT(residualDb(after, 4000), -60);

  command(frame, IDM_UNDO);
  settle();
  saveInPlace(frame);
  EXPECT_TRUE(wavSamples(file) == clicked) << "undo did not bring the clicks back";
}
