// Echo, Reverb, Phaser, Flanger and Chorus against impulse responses worked out by hand and a
// double-precision model of the modulated delays written from their descriptions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "effects/EffectCatalog.h"
#include "effects/EffectRender.h"
#include "effects/ModulatedDelay.h"
#include "effects/RecursiveDelay.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::readFrames;
using tvtest::noise;
using tvtest::samplesOf;
using tvtest::soundFrom;
using tvtest::VectorSource;

namespace {

std::vector<int32_t> run(RangeEffect& fx, int32_t rate, int channels, const std::vector<int32_t>& in) {
  SourceRef s = fx.build(makeSource<VectorSource>(rate, channels, in));
  EXPECT_EQ(s->status, kSourceReady);
  return readFrames(*s, static_cast<int32_t>(in.size() / channels), 1000);
}

class DelayEffectsTest : public tvtest::StoreTest {};

}  // namespace

TEST(Echo, ImpulseRepeatsEveryDelayAtTheFeedbackPower) {
  // 8000 Hz, 100 ms: D = 800 frames. A spike of 2^18 on both channels of a stereo file.
  for (int32_t gain : {50, 75, 99, 100}) {
    const int32_t frames = 8000;
    std::vector<int32_t> in(2 * frames, 0);
    in[0] = 262144;
    in[1] = -262144;
    EchoEffect fx(100, gain);
    const auto out = run(fx, 8000, 2, in);
    const double g = (std::min(gain, 99) * 512 / 100) / 512.0;  // 256, 384, 506 (gain 100 acts as 99)
    for (int32_t f = 0; f < frames; ++f) {
      const double want = f % 800 == 0 ? 262144 * std::pow(g, f / 800) : 0.0;
      // Each repeat rounds down once: at most one unit per repeat so far.
      ASSERT_NEAR(out[2 * f], want, f / 800 + 1) << "gain " << gain << " frame " << f;
      ASSERT_NEAR(out[2 * f + 1], -want, f / 800 + 1) << "gain " << gain << " frame " << f;
    }
  }
  // The line is never shorter than 20 values: 1 ms at 8000 Hz mono repeats after 20 frames.
  std::vector<int32_t> in(100, 0);
  in[0] = 1000;
  SourceRef s = makeSource<EchoFilter>(makeSource<VectorSource>(8000, 1, in), 8, 50);
  const auto out = readFrames(*s, 100);
  EXPECT_EQ(out[20], 500);
  EXPECT_EQ(out[40], 250);
  EXPECT_EQ(out[8], 0);
}

TEST(Echo, NeutralSettingsLeaveTheSourceAlone) {
  SourceRef src = makeSource<VectorSource>(44100, 1, std::vector<int32_t>(100, 7));
  EchoEffect zero(0, 50);
  EXPECT_EQ(zero.build(src).get(), src.get());
  ReverbEffect silent(500, 0);
  EXPECT_EQ(silent.build(src).get(), src.get());
}

TEST(Echo, AFullScaleToneAtGain99ForAMinuteSaturatesAndNeverWraps) {
  // 440 Hz at full scale, 800 ms, gain 99 (gE = 506): the line grows the tone up to 85-fold.
  const int32_t rate = 44100, frames = rate * 60;
  std::vector<int32_t> in(frames);
  for (int32_t i = 0; i < frames; ++i) in[i] = static_cast<int32_t>(std::lround(524287 * std::sin(6.283185307179586 * 440 * i / rate)));
  EchoEffect fx(800, 99);
  const auto out = run(fx, rate, 1, in);
  // Double model of y = x + g·y[n − D]: the integer line only rounds each product down.
  const int32_t D = 35280;
  std::vector<double> model(frames);
  double worst = 0, peak = 0;
  for (int32_t i = 0; i < frames; ++i) {
    model[i] = in[i] + (i >= D ? 506.0 / 512 * model[i - D] : 0.0);
    worst = std::max(worst, std::fabs(out[i] - model[i]));
    peak = std::max(peak, std::fabs(model[i]));
    if (std::fabs(model[i]) > 1000) {
      ASSERT_EQ(out[i] > 0, model[i] > 0) << "sign flipped at " << i;
    }
  }
  EXPECT_GT(peak, 30.0 * 524288);  // the test reaches the region where 32-bit products overflow
  EXPECT_LT(worst, 90.0);          // rounding down at most 1/(1 − 0.988) units in all
  // A level the line cannot hold clips at its limit with the right sign.
  std::vector<int32_t> dc(rate * 3, 1 << 24);
  EchoEffect fast(10, 99);
  const auto clipped = run(fast, rate, 1, dc);
  EXPECT_EQ(*std::max_element(clipped.begin(), clipped.end()), kDelayOutputLimit);
  EXPECT_GT(*std::min_element(clipped.begin(), clipped.end()), 0);
  EXPECT_EQ(clipped.back(), kDelayOutputLimit);
}

TEST(Reverb, ImpulseReachesTheTapsAtTheirAgesAndGains) {
  // 44100 Hz mono, 50 ms: N = 2205 values; taps at 1634, 1230, 842, 465 → ages 571, 975, 1363,
  // 1740 and 2205. Level 100: L = 512, gains 204, 51, 153, 35, 66.
  const int32_t A = 262144;
  std::vector<int32_t> in(3000, 0);
  in[0] = A;
  ReverbEffect fx(50, 100);
  const auto out = run(fx, 44100, 1, in);
  EXPECT_EQ(out[0], A);
  for (int i = 1; i < 571; ++i) ASSERT_EQ(out[i], 0) << i;
  const struct {
    int age;
    double gain;
  } taps[] = {{571, 204 / 512.0}, {975, 51 / 512.0}, {1363, 153 / 512.0}, {1740, 35 / 512.0}, {2205, 66 / 512.0}};
  // The line's DC blocker (5 Hz) leaves a small negative tail behind each value it passes.
  for (const auto& t : taps) EXPECT_NEAR(out[t.age], A * t.gain, A * 0.003) << t.age;
  // Second pass through the first tap.
  EXPECT_NEAR(out[1142], A * (204 / 512.0) * (204 / 512.0), A * 0.003);
  // Between taps only that tail.
  EXPECT_LT(std::abs(out[800]), A * 0.003);

  // Level 50 halves L: 256 → gains 102, 25, 76, 17, 33.
  ReverbEffect half(50, 50);
  const auto h = run(half, 44100, 1, in);
  EXPECT_NEAR(h[571], A * 102 / 512.0, A * 0.002);
  EXPECT_NEAR(h[2205], A * 33 / 512.0, A * 0.002);
  // The ring is never shorter than 128 values.
  ReverbFilter tiny(makeSource<VectorSource>(1000, 1, in), 10, 100);
  EXPECT_EQ(tiny.ringLength(), 128u);
}

TEST(Reverb, AnOffsetAtLevel100SettlesInsteadOfGrowingAndNeverWraps) {
  const int32_t rate = 44100;
  for (int32_t offset : {52429, 524288, 1 << 26}) {  // 10 % of full scale, full scale, 128 × full scale
    std::vector<int32_t> in(static_cast<size_t>(rate) * 10, offset);
    ReverbEffect fx(1000, 100);
    const auto out = run(fx, rate, 1, in);
    EXPECT_GT(*std::min_element(out.begin(), out.end()), 0) << offset;
    EXPECT_LE(*std::max_element(out.begin(), out.end()), kDelayOutputLimit) << offset;
    // The last second is the offset itself: the line no longer feeds back any DC.
    double mean = 0;
    for (size_t i = out.size() - rate; i < out.size(); ++i) mean += out[i];
    mean /= rate;
    if (offset < (1 << 26)) {
      EXPECT_NEAR(mean, offset, offset * 0.01) << offset;
    }
  }
}

TEST(Phaser, IsAFixedDelayMixedIn) {
  const auto in = noise(5000, 2, 7);
  PhaserEffect doubled(0, 100);
  const auto d = run(doubled, 8000, 2, in);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(d[i], 2 * in[i]) << i;
  PhaserEffect fx(5, 50);  // 40 frames at 8000 Hz
  const auto out = run(fx, 8000, 2, in);
  for (size_t i = 0; i < in.size(); ++i) {
    const int64_t delayed = i >= 80 ? in[i - 80] : 0;
    ASSERT_EQ(out[i], in[i] + static_cast<int32_t>(0.5 * delayed)) << i;
  }
}

namespace {

// The modulated delay written from its description, in double, with the phase as n × ω.
double delayedValue(const std::vector<int32_t>& in, int channels, int channel, int64_t frame, double d) {
  const int64_t i = static_cast<int64_t>(d);
  const double f = d - i;
  auto at = [&](int64_t k) { return k >= 0 ? double(in[static_cast<size_t>(k) * channels + channel]) : 0.0; };
  return (1 - f) * at(frame - i) + f * at(frame - i - 1);
}

}  // namespace

TEST(Flanger, FollowsTheDoubleModel) {
  const int32_t rate = 44100;
  const auto in = noise(30000, 2, 11);
  for (auto [time, depth, gain, mod] : {std::tuple{5, 50, 75, 0.5}, std::tuple{10, 100, 100, 5.0}, std::tuple{1, 70, 50, 3.3}}) {
    FlangerEffect fx(time, depth, gain, mod);
    const auto out = run(fx, rate, 2, in);
    const double D = time * rate / 1000, F = std::floor(D * depth / 100), w = 6.283185307179586 * mod / rate;
    for (int64_t n = 0; n < 30000; ++n) {
      const double d = std::sin(n * w) * F + D;
      for (int c = 0; c < 2; ++c) {
        const double want = in[n * 2 + c] + std::trunc(gain / 100.0 * delayedValue(in, 2, c, n, d));
        ASSERT_NEAR(out[n * 2 + c], want, 1.0) << time << "/" << depth << "/" << gain << " frame " << n;
      }
    }
  }
}

TEST(Chorus, FollowsTheDoubleModelAndMakesMonoStereo) {
  const int32_t rate = 22050;
  const auto mono = noise(20000, 1, 12);
  for (auto [time, depth, gain, mod] : {std::tuple{40, 5, 70, 0.5}, std::tuple{100, 30, 100, 2.0}}) {
    ChorusEffect fx(time, depth, gain, mod);
    SourceRef s = fx.build(makeSource<VectorSource>(rate, 1, mono));
    ASSERT_EQ(s->channels, 2);
    const auto out = readFrames(*s, 20000, 999);
    const double D = time * rate / 1000, F = std::floor(D * depth / 100), g1 = gain / 100.0, g2 = g1 / 2;
    for (int64_t n = 0; n < 20000; ++n) {
      const double d1 = std::sin(n * 0.75 * 6.283185307179586 * mod / rate) * F + D;
      const double d2 = std::sin(n * 1.25 * 6.283185307179586 * mod / rate) * F + D;
      const double v1 = delayedValue(mono, 1, 0, n, d1), v2 = delayedValue(mono, 1, 0, n, d2);
      const double left = mono[n] + std::trunc(g1 * v1) + std::trunc(g2 * v2);
      const double right = mono[n] + std::trunc(g2 * v1) + std::trunc(g1 * v2);
      ASSERT_NEAR(out[2 * n], left, 2.0) << n;
      ASSERT_NEAR(out[2 * n + 1], right, 2.0) << n;
    }
  }
}

TEST(ModulatedDelay, UnusableModulationTextsAreMadeSafe) {
  EXPECT_EQ(safeModulationHz(std::nan("")), 0.0);
  EXPECT_EQ(safeModulationHz(INFINITY), 0.0);
  EXPECT_EQ(safeModulationHz(-INFINITY), 0.0);
  EXPECT_EQ(safeModulationHz(1e308), 20.0);
  EXPECT_EQ(safeModulationHz(-3), 0.0);
  const auto in = noise(3000, 2, 13);
  for (double hz : {std::nan(""), double{INFINITY}, 1e308, -1e308}) {
    FlangerEffect fx(10, 100, 100, hz);
    const auto out = run(fx, 44100, 2, in);  // under the sanitizers: no index outside the line
    ASSERT_EQ(out.size(), in.size());
    ChorusEffect ch(100, 30, 100, hz);
    ASSERT_EQ(run(ch, 44100, 2, in).size(), in.size());
  }
  // Remembered texts go through the same parsing: unusable text (not a finite number, or beyond
  // what the scaled value can hold) gives the default, the rest is clamped to the range.
  const EffectEntry* flanger = findEffect("flanger");
  ASSERT_NE(flanger, nullptr);
  for (auto [text, want] : {std::pair{"nan", 500}, std::pair{"inf", 500}, std::pair{"abc", 500}, std::pair{"1e308", 500}, std::pair{"1e6", 5000},
                            std::pair{"-2", 0}, std::pair{"2.25", 2250}, std::pair{"", 500}}) {
    MemorySettings settings;
    if (*text) settings.writeUserString("Flanger", "Mod", text);
    EXPECT_EQ(readRemembered(*flanger, settings).values[1], want) << text;
  }
  MemorySettings settings;
  EffectArgs a = defaultArgs(*flanger);
  a.values[1] = 1250;
  writeRemembered(*flanger, a, settings);
  EXPECT_EQ(settings.readUserString("Flanger", "Mod", ""), "1.25");
  EXPECT_EQ(settings.readUserString("Flanger", "Time", ""), "5");
}

TEST(DelayCatalog, ValidationMessagesComeInTheDialogsOrder) {
  const struct {
    const char* effect;
    std::vector<int32_t> values;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"echo", {9, 50}, "La durée de l'écho doit être comprise entre 10 et 3000ms. Veuillez réessayer."},
      {"echo", {3001, 100}, "La durée de l'écho doit être comprise entre 10 et 3000ms. Veuillez réessayer."},
      {"echo", {800, 100}, "L'Amplification de l'Echo doit être inférieur à 100%. Veuillez réessayer."},
      {"echo", {800, -1}, "L'Amplification de l'Echo doit être inférieur à 100%. Veuillez réessayer."},
      {"echo", {10, 99}, nullptr},
      {"reverb", {101, 10}, "Le niveau de réverbération doit être inférieur à 100. Veuillez réessayer."},
      {"reverb", {-1, 50}, "Le niveau de réverbération doit être inférieur à 100. Veuillez réessayer."},
      {"reverb", {100, 49}, "La durée de réverbération doit être comprise entre 50 et 1000. Veuillez réessayer."},
      {"reverb", {100, 1000}, nullptr},
      {"phaser", {11, 200}, "Le Délai doit être compris entre 0 et 10 millisecondes"},
      {"phaser", {0, 101}, "Le taux d'accroissement doit être compris entre 0 et 100."},
      {"flanger", {-1, 9000, 200, 200}, "Le Délai doit être compris entre 0 et 10 millisecondes"},
      {"flanger", {10, 5001, 200, 200}, "La modulation (du délai) doit être comprise entre 0 et 5Hz."},
      {"flanger", {10, 5000, 101, 200}, "Le taux de profondeur doit être compris entre 0 et 100."},
      {"flanger", {10, 5000, 100, -5}, "Le taux d'accroissement doit être compris entre 0 et 100."},
      {"chorus", {9, 0, 0, 0}, "Le Délai doit être compris entre 10 et 100 millisecondes"},
      {"chorus", {100, 2001, 0, 0}, "La modulation (du délai) doit être comprise entre 0 et 2Hz."},
      {"chorus", {100, 2000, 31, 0}, "Le taux de profondeur doit être compris entre 0 et 30."},
      {"chorus", {100, 2000, 30, 101}, "Le taux d'accroissement doit être compris entre 0 et 100."},
      {"chorus", {10, 0, 0, 0}, nullptr},
  };
  for (const auto& c : cases) {
    const EffectEntry* e = findEffect(c.effect);
    ASSERT_TRUE(e && e->make) << c.effect;
    EffectArgs a;
    a.values = c.values;
    const auto m = validate(*e, a);
    if (c.message)
      EXPECT_EQ(m.value_or("accepted"), c.message) << c.effect;
    else
      EXPECT_FALSE(m) << c.effect;
    // Whatever a script gives is brought into the accepted range.
    sanitize(*e, a);
    EXPECT_FALSE(validate(*e, a)) << c.effect;
  }
}

TEST(DelayCatalog, DefaultsPresetsAndPrerolls) {
  const struct {
    const char* effect;
    std::vector<int32_t> defaults;
    Preroll preroll;
  } rows[] = {{"echo", {800, 50}, Preroll::HalfSecond},     {"reverb", {100, 50}, Preroll::OneSecond},
              {"phaser", {5, 100}, Preroll::HalfSecond},    {"flanger", {5, 500, 50, 75}, Preroll::HalfSecond},
              {"chorus", {40, 500, 5, 70}, Preroll::HalfSecond}};
  for (const auto& r : rows) {
    const EffectEntry* e = findEffect(r.effect);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(defaultArgs(*e).values, r.defaults) << r.effect;
    EXPECT_EQ(e->preroll, r.preroll) << r.effect;
    EXPECT_TRUE(e->hasDialog());
  }
  const EffectEntry& chorus = *findEffect("chorus");
  EffectArgs a = defaultArgs(chorus);
  a.values[1] = 1700;
  ASSERT_EQ(chorus.presets.size(), 4u);
  EXPECT_STREQ(chorus.presets[1].name, "Fort - Délai Long");
  EXPECT_EQ(applyPreset(chorus, 1, a).values, (std::vector<int32_t>{65, 1700, 5, 80}));  // the modulation stays
  const EffectEntry& flanger = *findEffect("flanger");
  EXPECT_EQ(applyPreset(flanger, 2, defaultArgs(flanger)).values, (std::vector<int32_t>{5, 500, 70, 50}));
  const EffectEntry& reverb = *findEffect("reverb");
  EXPECT_STREQ(reverb.presets[3].name, "Hangar");
  EXPECT_EQ(applyPreset(reverb, 3, defaultArgs(reverb)).values, (std::vector<int32_t>{100, 1000}));
  const EffectEntry& echo = *findEffect("echo");
  EXPECT_EQ(applyPreset(echo, 2, defaultArgs(echo)).values, (std::vector<int32_t>{750, 75}));
  EXPECT_EQ(findEffect("phaser")->presets[2].value, 7);
}

TEST_F(DelayEffectsTest, ASelectionRendersAsItsOwnSliceWouldWhereverItStarts) {
  const int32_t rate = 8000;
  const auto in = noise(24000, 2, 21, 200000);
  const int32_t a = 7001, b = 19000;
  for (const char* name : {"echo", "reverb", "phaser", "flanger", "chorus"}) {
    const EffectEntry* e = findEffect(name);
    EffectArgs args = defaultArgs(*e);
    if (std::string(name) == "echo") args.values = {300, 80};
    // The whole document rendered, and the selection rendered in place.
    Sound slice = soundFrom(rate, 2, std::vector<int32_t>(in.begin() + 2 * a, in.begin() + 2 * b));
    Sound doc = soundFrom(rate, 2, in);
    HeadlessProgress p;
    auto fx1 = e->make(args), fx2 = e->make(args);
    ASSERT_EQ(renderSelection(slice, 0, b - a, *fx1, p), TaskResult::Done);
    ASSERT_EQ(renderSelection(doc, a, b, *fx2, p), TaskResult::Done);
    const auto whole = samplesOf(slice), part = samplesOf(doc);
    ASSERT_EQ(part.size(), in.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), part.begin() + 2 * a)) << name;
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + 2 * a, part.begin())) << name;
    EXPECT_TRUE(std::equal(in.begin() + 2 * b, in.end(), part.begin() + 2 * b)) << name;
    // A stream sought twice to the same place gives the same frames (preview, then render).
    auto fx3 = e->make(args);
    SourceRef s = fx3->build(makeSource<VectorSource>(rate, 2, in));
    s->seek(a);
    const auto first = readFrames(*s, 3000, 500);
    s->seek(a);
    EXPECT_EQ(readFrames(*s, 3000, 777), first) << name;
  }
}

TEST_F(DelayEffectsTest, ChorusOnAMonoDocumentMakesItStereoInTheSameStep) {
  const auto in = noise(12000, 1, 22);
  Sound doc = soundFrom(22050, 1, in);
  ChorusEffect fx(40, 5, 70, 0.5);
  HeadlessProgress p;
  ASSERT_EQ(renderSelection(doc, 2000, 9000, fx, p), TaskResult::Done);
  ASSERT_EQ(doc.channels, 2);
  const auto out = samplesOf(doc);
  ASSERT_EQ(out.size(), 2 * in.size());
  for (size_t f = 0; f < in.size(); ++f)
    if (f < 2000 || f >= 9000) {
      ASSERT_TRUE(out[2 * f] == in[f] && out[2 * f + 1] == in[f]) << f;
    }
  EXPECT_NE(out[2 * 5000], out[2 * 5000 + 1]);  // the two sides are mixed differently
}
