// Noise reduction from the menus: select the noise, take the sample in the "Réduction des Bruits"
// dialog, select everything, reduce with "Échantillon de Bruit"; the noise floor measured.
#include <cmath>
#include <numbers>
#include <random>

#include "EditorFixture.h"
#include "WavFiles.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100, kFrames = 5 * 44100, kNoiseEnd = 2 * 44100;

// Stereo 16-bit: white noise (RMS 1000) throughout, a 1 kHz tone (8000) from 2 s on.
std::wstring writeNoisyTone(const std::wstring& name) {
  std::vector<int16_t> samples;
  std::mt19937 rng(77);
  std::normal_distribution<double> noise(0, 1000);
  for (int32_t i = 0; i < kFrames; ++i) {
    const double tone = i >= kNoiseEnd ? 8000 * std::sin(2 * std::numbers::pi * 1000 * i / kRate) : 0;
    for (int c = 0; c < 2; ++c) samples.push_back(static_cast<int16_t>(std::lround(tone + noise(rng))));
  }
  return writePcm16Wav(name, kRate, 2, samples);
}

double rmsDb(const std::vector<int16_t>& s, int32_t from, int32_t to) {
  double sum = 0;
  for (int32_t i = from; i < to; ++i) sum += static_cast<double>(s[static_cast<size_t>(i) * 2]) * s[static_cast<size_t>(i) * 2];
  return 10 * std::log10(sum / (to - from) + 1e-9);
}

double toneAmplitude(const std::vector<int16_t>& s, int32_t from, int32_t to) {
  double a = 0, c = 0;
  for (int32_t i = from; i < to; ++i) {
    const double w = 2 * std::numbers::pi * 1000 * i / kRate;
    a += s[static_cast<size_t>(i) * 2] * std::sin(w), c += s[static_cast<size_t>(i) * 2] * std::cos(w);
  }
  return 2 * std::hypot(a, c) / (to - from);
}

}  // namespace

TEST_F(EditorTest, NoiseReductionFromASampleThroughTheMenus) {
  const std::wstring file = writeNoisyTone(L"noisy.wav");
  const auto before = wavSamples(file);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);
  EXPECT_TRUE(query(frame, kQueryMenuState, IDM_NOISE_SAMPLE) & MF_GRAYED) << "no sample yet";

  // Select the first two seconds (the noise alone).
  selectTimes(frame, L"0", L"2");
  ASSERT_EQ(query(frame, kQuerySelStart), 0);
  ASSERT_EQ(query(frame, kQuerySelEnd), kNoiseEnd);

  // Take the sample: the dialog closes, nothing changes, "Appliquer l'Échantillon de Bruit" becomes available.
  command(frame, IDM_NOISE_REDUCTION);
  HWND dialog = waitDialog(L"Réduction des Bruits");
  ASSERT_NE(dialog, nullptr);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(160, BN_CLICKED), 0);
  ASSERT_TRUE(waitGone(dialog));
  settle();
  EXPECT_EQ(query(frame, kQueryModified), 0) << "taking a sample changes nothing";
  EXPECT_FALSE(query(frame, kQueryMenuState, IDM_NOISE_SAMPLE) & MF_GRAYED);

  // Select everything and reduce with the sample.
  command(frame, IDM_SELECT_ALL);
  settle();
  ASSERT_EQ(query(frame, kQuerySelEnd), kFrames);
  command(frame, IDM_NOISE_SAMPLE);
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1, 30000), 1) << "the document is modified";
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0) << "the reduction did not finish";
  saveInPlace(frame);
  const auto after = wavSamples(file);
  ASSERT_EQ(after.size(), before.size());
  // The noise alone drops by 10 dB or more; the tone stays within 1 dB.
  EXPECT_LE(rmsDb(after, kRate / 4, kNoiseEnd - kRate / 4) - rmsDb(before, kRate / 4, kNoiseEnd - kRate / 4), -10);
  const double tone = toneAmplitude(after, kNoiseEnd + kRate / 2, kFrames - kRate / 2);
  EXPECT_NEAR(20 * std::log10(tone / 8000), 0, 1);
}
