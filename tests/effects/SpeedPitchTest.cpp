// Speed and pitch over a selection, and whole-document conversion of rate and channels: lengths,
// pitch, what stays outside the selection, refusals, cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "effects/EffectCatalog.h"
#include "effects/EffectRender.h"
#include "effects/FormatConversion.h"
#include "effects/SpeedPitchEffects.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

constexpr double kTwoPi = 6.283185307179586;

std::vector<int32_t> tone(int32_t rate, int32_t frames, double freq, double amplitude, int channels = 1) {
  std::vector<int32_t> v(static_cast<size_t>(frames) * channels);
  for (int32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[static_cast<size_t>(i) * channels + c] = static_cast<int32_t>(std::lround(amplitude * std::sin(kTwoPi * freq * i / rate)));
  return v;
}

double frequencyOf(const std::vector<int32_t>& v, int channels, size_t a, size_t b, int32_t rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = a; i + 1 < b; ++i) {
    const double x0 = v[i * channels], x1 = v[(i + 1) * channels];
    if (x0 < 0 && x1 >= 0) {
      const double t = i + -x0 / (x1 - x0);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return (crossings - 1) / ((last - first) / rate);
}

class SpeedTest : public tvtest::StoreTest {};

}  // namespace

TEST_F(SpeedTest, EachModeChangesLengthAndPitchAsItShould) {
  const int32_t rate = 44100, frames = 4 * rate, a = rate, b = 3 * rate;  // two seconds selected
  const auto in = tone(rate, frames, 440, 300000, 2);
  const struct {
    SpeedMode mode;
    int32_t percent;
    double lengthFactor, pitchFactor, lengthTolerance;
  } cases[] = {
      {SpeedMode::Speed, 50, 2.0, 1.0, 0.01 * 2 * (b - a)},       // twice as long, same pitch
      {SpeedMode::Speed, 150, 1 / 1.5, 1.0, 0.01 * (b - a)},
      {SpeedMode::Pitch, 200, 1.0, 2.0, 256},                     // same length (± one hop), an octave up
      {SpeedMode::Pitch, 75, 1.0, 0.75, 256},
      {SpeedMode::SpeedAndPitch, 150, 1 / 1.5, 1.5, 1},           // both, exactly
      {SpeedMode::SpeedAndPitch, 50, 2.0, 0.5, 1},
  };
  for (const auto& c : cases) {
    Sound doc = soundFrom(rate, 2, in);
    SpeedPitchEffect fx(c.mode, c.percent);
    HeadlessProgress p;
    ASSERT_EQ(renderSelection(doc, a, b, fx, p), TaskResult::Done);
    const auto out = samplesOf(doc);
    const int32_t newSel = soundLength(doc) - (frames - (b - a));
    EXPECT_NEAR(newSel, (b - a) * c.lengthFactor, c.lengthTolerance) << c.percent;
    // Outside the selection nothing moved.
    ASSERT_TRUE(std::equal(in.begin(), in.begin() + 2 * a, out.begin())) << c.percent;
    ASSERT_TRUE(std::equal(in.begin() + 2 * b, in.end(), out.end() - 2 * (frames - b))) << c.percent;
    // Inside, away from the joins, the tone is at its new pitch within 1 %.
    const double f = frequencyOf(out, 2, a + newSel / 8, a + newSel - newSel / 8, rate);
    EXPECT_NEAR(f, 440 * c.pitchFactor, 440 * c.pitchFactor * 0.01) << c.percent;
  }
}

TEST(SpeedDialog, SharedChecksTextsAndSanitising) {
  EXPECT_EQ(checkSpeedPercent(301).value_or(""), kSpeedTooHigh);
  EXPECT_EQ(checkSpeedPercent(0).value_or(""), kSpeedTooHigh);
  EXPECT_EQ(checkSpeedPercent(-50).value_or(""), kSpeedTooHigh);
  EXPECT_FALSE(checkSpeedPercent(300));
  EXPECT_FALSE(checkSpeedPercent(1));
  EXPECT_STREQ(speedDialogText(SpeedMode::SpeedAndPitch).label, "Ajustement de Vitesse/Hauteur Tonale (%)");
  EXPECT_STREQ(speedDialogText(SpeedMode::Speed).title, "Modification de Vitesse");
  EXPECT_STREQ(speedDialogText(SpeedMode::Pitch).label, "Ajustement de Hauteur Tonale (%)");
  // The preview button refuses the same values with the same message; other effects preview.
  EXPECT_EQ(previewRefusal("tempo", {301}).value_or(""), kSpeedTooHigh);
  EXPECT_EQ(previewRefusal("pitch", {0}).value_or(""), kSpeedTooHigh);
  EXPECT_FALSE(previewRefusal("speed", {300}));
  EXPECT_FALSE(previewRefusal("echo", {5000, 100}));
  for (auto [name, key, mode] : {std::tuple{"speed", "SpSpeedPitch", SpeedMode::SpeedAndPitch},
                                 std::tuple{"tempo", "ConstPitchSpeed", SpeedMode::Speed},
                                 std::tuple{"pitch", "ConstSpeedPitch", SpeedMode::Pitch}}) {
    const EffectEntry& e = *findEffect(name);
    EXPECT_STREQ(e.params[0].key, key);
    EffectArgs args = defaultArgs(e);
    EXPECT_EQ(args.values[0], 100);
    for (int32_t v : {301, 0, -7}) {
      args.values[0] = v;
      EXPECT_EQ(validate(e, args).value_or(""), kSpeedTooHigh) << name << " " << v;
    }
    // What a script gives is clamped; the effect never goes below a tenth of the speed.
    args.values[0] = -7;
    sanitize(e, args);
    EXPECT_EQ(args.values[0], 1);
    auto fx = e.make(args);
    EXPECT_EQ(fx->undoLabel(), speedDialogText(mode).title);
    EXPECT_EQ(fx->name(), "Modification de Vitesse et Hauteur Tonale");
    EXPECT_DOUBLE_EQ(static_cast<SpeedPitchEffect&>(*fx).factor(), 0.1);
  }
}

TEST_F(SpeedTest, ConversionLengthsFollowTheRatioForEveryUsualPair) {
  const int32_t rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
  std::mt19937 rng(9);
  std::uniform_int_distribution<int32_t> d(-200000, 200000);
  std::vector<int32_t> in(2 * 5003);
  for (auto& s : in) s = d(rng);
  for (int32_t from : rates)
    for (int32_t to : rates) {
      if (from == to) continue;
      Sound doc = soundFrom(from, 2, in);
      HeadlessProgress p;
      ASSERT_EQ(convertSoundFormat(doc, to, 2, p), TaskResult::Done);
      EXPECT_EQ(doc.sampleRate, to);
      EXPECT_NEAR(soundLength(doc), std::round(5003.0 * to / from), 1.0) << from << "→" << to;
    }
  // A 1 kHz sine keeps its frequency within a hundredth of a percent.
  for (auto [from, to] : {std::pair{44100, 22050}, std::pair{8000, 44100}, std::pair{44100, 48000}}) {
    Sound doc = soundFrom(from, 1, tone(from, 2 * from, 1000, 300000));
    HeadlessProgress p;
    ASSERT_EQ(convertSoundFormat(doc, to, 1, p), TaskResult::Done);
    const auto out = samplesOf(doc);
    EXPECT_NEAR(frequencyOf(out, 1, to / 10, out.size() - to / 10, to), 1000.0, 0.1) << from << "→" << to;
  }
}

TEST_F(SpeedTest, MonoAndBackKeepsTheLengthAndCancelChangesNothing) {
  std::mt19937 rng(10);
  std::uniform_int_distribution<int32_t> d(-524288, 524287);
  std::vector<int32_t> in(2 * 70001);
  for (auto& s : in) s = d(rng);
  Sound doc = soundFrom(44100, 2, in);
  HeadlessProgress p;
  ASSERT_EQ(convertSoundFormat(doc, 44100, 1, p), TaskResult::Done);
  EXPECT_EQ(doc.channels, 1);
  EXPECT_EQ(soundLength(doc), 70001);
  ASSERT_EQ(convertSoundFormat(doc, 44100, 2, p), TaskResult::Done);
  EXPECT_EQ(doc.channels, 2);
  EXPECT_EQ(soundLength(doc), 70001);
  const auto both = samplesOf(doc);
  for (size_t f = 0; f < 70001; ++f) ASSERT_EQ(both[2 * f], both[2 * f + 1]);

  // Cancelled part-way: the same samples, format and block files as before.
  Sound kept = soundFrom(44100, 2, in);
  const auto files = blockFiles();
  HeadlessProgress cancel;
  cancel.cancelWhen = [](int pumps) { return pumps == 4; };
  EXPECT_EQ(convertSoundFormat(kept, 22050, 1, cancel), TaskResult::Cancelled);
  EXPECT_EQ(kept.sampleRate, 44100);
  EXPECT_EQ(kept.channels, 2);
  EXPECT_EQ(samplesOf(kept), in);
  EXPECT_EQ(blockFiles(), files);
  // Unusable targets fail without touching the sound.
  EXPECT_EQ(convertSoundFormat(kept, 0, 1, p), TaskResult::Failed);
  EXPECT_EQ(convertSoundFormat(kept, 22050, 3, p), TaskResult::Failed);
  EXPECT_EQ(samplesOf(kept), in);
}
