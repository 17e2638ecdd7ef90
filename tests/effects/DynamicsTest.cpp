// The compressor, noise gate, noise reduction, vocal reduction and click repair against double
// models, analytic values and measured outcomes on tones and noise.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "dsp/Decibels.h"
#include "effects/ClickRepairEffect.h"
#include "effects/CompressorEffect.h"
#include "effects/NoiseGateEffect.h"
#include "effects/NoiseReduction.h"
#include "effects/OnePoleFilter.h"
#include "effects/VocalReductionEffect.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::VectorSource;

namespace {

std::vector<double> gaussian(size_t n, double rms, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> d(0, rms);
  std::vector<double> v(n);
  for (auto& s : v) s = d(rng);
  return v;
}

std::vector<int32_t> toSamples(const std::vector<double>& v) {
  std::vector<int32_t> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<int32_t>(std::lround(std::clamp(v[i], -524288.0, 524287.0)));
  return out;
}

std::vector<int32_t> run(SourceRef s, int32_t chunk = 1234) {
  s->seek(0);
  return tvtest::readAll(*s, chunk);
}

SourceRef source(int32_t rate, int ch, const std::vector<int32_t>& x) { return makeSource<VectorSource>(rate, ch, x, 524288); }

}  // namespace

TEST(Compressor, RatioFactorsAndTable) {
  const double ratios[] = {1, 1.5, 2, 3, 4, 5};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(compressorRatio(i).factor, std::pow(10.0, -(1 - 1 / ratios[i]) / 20), 1e-12) << i;
  EXPECT_NEAR(compressorRatio(6).factor, std::pow(10.0, -1.0 / 20), 1e-9);
  EXPECT_STREQ(compressorRatio(6).label, "Limit");

  // −10 dB, 3:2, 4 dB: make-up b = 2^24 / x^10 up to index 117; ×x per step from 118 to 131; ×0.8913
  // from 132; 0 dB (index 128) keeps its level.
  const double x = compressorRatio(1).factor, b = 16777216 / std::pow(x, 10);
  const CompressorTable t = compressorTable(-10, 1, 4);
  EXPECT_EQ(t[0], static_cast<int32_t>(b));
  EXPECT_EQ(t[117], static_cast<int32_t>(b));
  EXPECT_EQ(t[118], static_cast<int32_t>(b));
  EXPECT_NEAR(t[128], 16777216, 2);
  EXPECT_NEAR(t[131], b * std::pow(x, 13), 2);
  EXPECT_NEAR(t[132], b * std::pow(x, 14), 2);
  EXPECT_NEAR(t[133], b * std::pow(x, 14) * 0.8913, 2);
  // Out-of-range settings stay inside the table and saturate instead of overflowing.
  const CompressorTable low = compressorTable(-500, 6, 400);
  EXPECT_EQ(low[0], INT32_MAX);
  EXPECT_GT(low[255], 0);
  const CompressorTable high = compressorTable(300, 0, -5);
  EXPECT_EQ(high[127], 16777216);
  EXPECT_EQ(high[128], 16777216);
  EXPECT_EQ(high[129], static_cast<int32_t>(16777216 * 0.8913));
}

TEST(Compressor, MatchesTheDoubleModel) {
  // Bursts of noise at levels that cross the thresholds both ways, stereo.
  const int32_t rate = 44100, frames = rate * 3;
  std::vector<double> x = gaussian(static_cast<size_t>(frames) * 2, 1.0, 11);
  const double levels[] = {30000, 200000, 3000, 120000, 60000, 250000};
  for (size_t i = 0; i < x.size(); ++i) x[i] *= levels[(i / 2) / 22050 % 6];
  const auto in = toSamples(x);
  const struct {
    int32_t threshold, ratio, limit;
  } cases[] = {{-10, 1, 4}, {-6, 2, 3}, {-40, 6, 12}, {-20, 3, 0}};
  for (const auto& c : cases) {
    CompressorEffect fx(c.threshold, c.ratio, c.limit);
    const auto out = run(fx.build(source(rate, 2, in)));
    ASSERT_EQ(out.size(), in.size());
    // The model: the same windows and levels, gains in double from the untruncated table.
    const double f = compressorRatio(c.ratio).factor;
    std::vector<double> table(256);
    double b = 16777216 / std::pow(f, -c.threshold);
    for (int i = 0; i < 256; ++i) {
      table[i] = b;
      if (i >= c.threshold + 128) b *= i <= c.limit + 127 ? f : 0.8913;
    }
    const int32_t n = 1984;  // 45 ms at 44100
    auto target = [&](int64_t w) {
      std::vector<int32_t> win(static_cast<size_t>(n) * 2, 0);
      for (int64_t i = 0; i < n * 2; ++i)
        if (w * n * 2 + i < static_cast<int64_t>(in.size())) win[static_cast<size_t>(i)] = in[static_cast<size_t>(w * n * 2 + i)];
      return table[static_cast<size_t>(meanSquareDb(win.data(), win.size()) + 128)];
    };
    double g = target(0), prev = g;
    int64_t bad = 0;
    for (int64_t w = 0; w * n < frames; ++w) {
      const double t = target(w + 1);
      const double step = t < g ? (t - g) / (n + n / 4) : ((t + prev) / 2 - g) / (2.0 * n);
      prev = t;
      for (int64_t i = 0; i < n && w * n + i < frames; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
          const size_t k = static_cast<size_t>((w * n + i) * 2 + ch);
          const double want = std::clamp(in[k] * g / 16777216, -4194303.0, 4194303.0);
          if (std::abs(out[k] - want) > 2 + 1e-3 * std::abs(want)) ++bad;
        }
        g += step;
      }
    }
    EXPECT_EQ(bad, 0) << c.threshold << " " << c.ratio << " " << c.limit;
  }
}

TEST(Compressor, OneToOneAtZeroLeavesTheAudioUnchanged) {
  const auto in = toSamples(gaussian(44100 * 2, 60000, 12));
  CompressorEffect fx(0, 0, 12);
  EXPECT_EQ(run(fx.build(source(44100, 2, in))), in);
  CompressorEffect off(0, 7, 0);  // no such ratio: nothing applied
  SourceRef s = source(44100, 2, in);
  EXPECT_EQ(off.build(s).get(), s.get());
}

TEST(NoiseGate, ReciprocalsAndBandGains) {
  EXPECT_EQ(gateReciprocal(0), 65536);
  EXPECT_NEAR(gateReciprocal(-20), 655360, 1);
  // From the rounded dB table entry (746 at −87 dB), so within its rounding.
  EXPECT_NEAR(gateReciprocal(-87), 65536 / std::pow(10.0, -87 / 20.0), 1e-3 * 65536 / std::pow(10.0, -87 / 20.0));
  EXPECT_EQ(gateReciprocal(-127), INT32_MAX);  // a zero table entry: always open, no division by zero
  const int32_t r = gateReciprocal(-30);
  const double closedBelow = 131072 * std::pow(10.0, -30 / 20.0);
  EXPECT_EQ(gateGain(static_cast<int64_t>(closedBelow * 0.98), r), 0);
  EXPECT_EQ(gateGain(static_cast<int64_t>(closedBelow * 5.05), r), 16777216);
  EXPECT_NEAR(gateGain(static_cast<int64_t>(closedBelow * 3), r) / 16777216.0, 0.5, 0.01);
  EXPECT_EQ(gateGain(-5000, r), 0);
  EXPECT_EQ(gateGain(INT64_C(1) << 40, r), 16777216);  // |INT_MIN|-sized peaks do not wrap
}

TEST(NoiseGate, OpenPassesAllButTheLowestBandAndClosedIsSilent) {
  const int32_t rate = 44100, frames = rate * 2;
  // Loud broadband noise: every band open, the output is the input less its part below 50 Hz
  // (the one-pole low-pass at 50 Hz, modelled in double).
  const auto loud = toSamples(gaussian(static_cast<size_t>(frames), 120000, 13));
  NoiseGateEffect open(-60);
  const auto out = run(open.build(source(rate, 1, loud)));
  const double k = onePoleCoefficient(50, rate) / 256.0;
  double a = 0;
  int64_t worst = 0;
  for (int32_t i = 0; i < frames; ++i) {
    a += (loud[i] - a) * k;
    // (The last windows close towards the silence after the end, which the gate sees ahead.)
    if (i > rate / 10 && i < frames - 2 * 1470) worst = std::max<int64_t>(worst, std::llabs(out[i] - std::llround(loud[i] - a)));
  }
  EXPECT_LE(worst, 8);
  // Quiet noise, 50 dB under the gate: closed after the first windows.
  const auto quiet = toSamples(gaussian(static_cast<size_t>(frames), 30, 14));
  NoiseGateEffect fx(-30);
  const auto silent = run(fx.build(source(rate, 1, quiet)));
  for (int32_t i = rate / 5; i < frames; ++i) ASSERT_EQ(silent[i], 0) << i;
  // A loud 8 Hz rumble under loud noise is mostly removed even with the gate open (the 50 Hz
  // one-pole acts at about 27 Hz at this rate).
  std::vector<int32_t> hum(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) hum[i] = loud[i] / 4 + static_cast<int32_t>(300000 * std::sin(2 * std::numbers::pi * 8 * i / rate));
  const auto dehum = run(open.build(source(rate, 1, hum)));
  double corrIn = 0, corrOut = 0;
  for (int32_t i = rate; i < frames; ++i) {
    const double s = std::sin(2 * std::numbers::pi * 8 * i / rate);
    corrIn += hum[i] * s, corrOut += dehum[i] * s;
  }
  EXPECT_LT(std::abs(corrOut), std::abs(corrIn) / 2);
}

TEST(NoiseReduction, FftSizeFollowsTheRate) {
  EXPECT_EQ(noiseFftSize(44100), 1024);
  EXPECT_EQ(noiseFftSize(8000), 256);
  EXPECT_EQ(noiseFftSize(96000), 4096);
  EXPECT_EQ(noiseFftSize(192000), 8192);
  EXPECT_EQ(noiseFftSize(384000), 0);
  EXPECT_EQ(noiseFftSize(100), 8);
}

TEST(NoiseReduction, LowersTheNoiseFloorAndKeepsTheTone) {
  const int32_t rate = 44100, frames = rate * 4;
  const double toneHz = 1000.5, toneAmp = 100000, noiseRms = 3000;
  auto tone = [&](int32_t i) { return toneAmp * std::sin(2 * std::numbers::pi * toneHz * i / rate); };
  const auto noiseOnly = toSamples(gaussian(static_cast<size_t>(rate) * 3, noiseRms, 21));
  const auto noise = gaussian(static_cast<size_t>(frames), noiseRms, 22);
  std::vector<double> mixed(noise.size());
  for (int32_t i = 0; i < frames; ++i) mixed[i] = tone(i) + noise[i];
  const auto in = toSamples(mixed);

  auto measure = [&](const std::vector<int32_t>& y, double* toneDb, double* floorDb, int32_t from, int32_t to) {
    // The tone's amplitude by projection; the floor is what is left once it is taken out.
    double s = 0, c = 0;
    for (int32_t i = from; i < to; ++i) {
      s += y[i] * std::sin(2 * std::numbers::pi * toneHz * i / rate);
      c += y[i] * std::cos(2 * std::numbers::pi * toneHz * i / rate);
    }
    const double amp = 2 * std::hypot(s, c) / (to - from);
    const double phase = std::atan2(c, s);
    double rest = 0;
    for (int32_t i = from; i < to; ++i) {
      const double r = y[i] - amp * std::sin(2 * std::numbers::pi * toneHz * i / rate + phase);
      rest += r * r;
    }
    *toneDb = 20 * std::log10(amp / toneAmp);
    *floorDb = 10 * std::log10(rest / (to - from)) - 20 * std::log10(noiseRms);
  };

  HeadlessProgress p;
  ASSERT_EQ(takeNoiseProfile(source(rate, 1, noiseOnly), 0, rate * 3, 90, p, sharedNoiseProfile()), TaskResult::Done);
  NoiseReductionEffect fromSample(true, 30);
  fromSample.setRange(0, frames);
  SourceRef src = source(rate, 1, in);
  ASSERT_EQ(fromSample.analyse(src, p), TaskResult::Done);
  double toneDb, floorDb;
  measure(run(fromSample.build(src)), &toneDb, &floorDb, rate / 2, frames - rate / 2);
  EXPECT_NEAR(toneDb, 0, 1);
  EXPECT_LE(floorDb, -10);

  // Automatic at 85 %: the profile from the selection itself, where the tone sounds in the middle
  // 10 % only (a tone through the whole selection would be its noise).
  for (int32_t i = 0; i < frames; ++i) mixed[i] = (i >= frames * 45 / 100 && i < frames * 55 / 100 ? tone(i) : 0) + noise[i];
  const auto partly = toSamples(mixed);
  SourceRef src2 = source(rate, 1, partly);
  NoiseReductionEffect automatic(false, 85);
  automatic.setRange(0, frames);
  ASSERT_EQ(automatic.analyse(src2, p), TaskResult::Done);
  measure(run(automatic.build(src2)), &toneDb, &floorDb, frames * 45 / 100 + 2048, frames * 55 / 100 - 2048);
  EXPECT_NEAR(toneDb, 0, 1);
  EXPECT_LE(floorDb, -10);
}

TEST(NoiseReduction, MismatchedProfileAndOutOfRangeThresholdsAreRefused) {
  HeadlessProgress p;
  const auto noise = toSamples(gaussian(44100, 2000, 23));
  ASSERT_EQ(takeNoiseProfile(source(44100, 1, noise), 0, 44100, 90, p, sharedNoiseProfile()), TaskResult::Done);
  NoiseReductionEffect fx(true, 30);
  fx.setRange(0, 1000);
  EXPECT_EQ(fx.analyse(source(96000, 1, noise), p), TaskResult::Failed);
  EXPECT_EQ(fx.failure(), kNoiseProfileMismatch);
  EXPECT_EQ(fx.analyse(source(44100, 2, std::vector<int32_t>(2000)), p), TaskResult::Failed);
  // Percentiles beyond 100 and short samples end, the latter with a −127 dB profile.
  NoiseProfile profile;
  ASSERT_EQ(takeNoiseProfile(source(44100, 1, noise), 0, 44100, 500, p, profile), TaskResult::Done);
  ASSERT_EQ(takeNoiseProfile(source(44100, 1, noise), 0, 5000, 90, p, profile), TaskResult::Done);
  EXPECT_NEAR(profile.magnitudes[0][10], 92682 * std::pow(10.0, -127 / 20.0), 1e-6);
  EXPECT_EQ(takeNoiseProfile(source(384000, 1, noise), 0, 1000, 90, p, profile), TaskResult::Failed);
}

TEST(VocalReduction, IdenticalChannelsGiveSilenceAndOthersLeftMinusRight) {
  std::vector<int32_t> same(20000);
  std::mt19937 rng(5);
  for (size_t i = 0; i < same.size(); i += 2) same[i] = same[i + 1] = static_cast<int32_t>(rng() % 1000000) - 500000;
  VocalReductionEffect fx;
  for (int32_t v : run(fx.build(source(44100, 2, same)))) ASSERT_EQ(v, 0);
  const std::vector<int32_t> lr = {524287, -524288, -524288, 524287, 100, 50};
  const auto out = run(fx.build(source(44100, 2, lr)));
  EXPECT_EQ(out, (std::vector<int32_t>{1048575, 1048575, -1048575, -1048575, 50, 50}));
  EXPECT_EQ(fx.build(source(44100, 1, {1, 2}))->status, kSourceInvalidFormat);
}

TEST(ClickRepair, AClickInASineIsRepairedBelowMinus60Db) {
  const int32_t rate = 44100, frames = rate;
  std::vector<int32_t> clean(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) clean[i] = static_cast<int32_t>(std::lround(262144 * std::sin(2 * std::numbers::pi * 440 * i / rate)));
  // A three-sample click near a zero crossing (sample 20045 is at 440 Hz's 200th crossing).
  const int32_t at = 20045;
  auto clicked = clean;
  for (int32_t i = at; i < at + 3; ++i) clicked[i] += 400000;
  auto residualDb = [&](const std::vector<int32_t>& y) {
    double e = 0, s = 0;
    for (int32_t i = 0; i < frames; ++i) e += std::pow(double(y[i]) - clean[i], 2), s += double(clean[i]) * clean[i];
    return 10 * std::log10(e / s + 1e-300);
  };
  EXPECT_GT(residualDb(clicked), -40);
  ClickRepairEffect fx(35, 450, ClickRepairMode::Manual);
  fx.setRange(at - 20, at + 20);  // 40 frames: within 1 ms
  HeadlessProgress p;
  SourceRef src = source(rate, 1, clicked);
  ASSERT_EQ(fx.analyse(src, p), TaskResult::Done);
  const auto repaired = run(fx.build(src));
  EXPECT_LT(residualDb(repaired), -60);
  EXPECT_TRUE(ClickRepairEffect::selectionFits(44, rate));
  EXPECT_FALSE(ClickRepairEffect::selectionFits(45, rate));
}

// Automatic repair: clicks anywhere in either channel of a long range go (at the default
// sensitivity, 50, a click must stand well clear of the music around it: here tones at −18 and
// −20 dB), clean audio and a short selection without a click stay exactly as they were (manual
// repair would bridge the latter).
TEST(ClickRepair, AutomaticRepairTakesEveryClickAndNothingElse) {
  const int32_t rate = 44100, frames = 2 * rate;
  std::vector<int32_t> clean(static_cast<size_t>(frames) * 2);
  for (int32_t i = 0; i < frames; ++i) {
    clean[2 * i] = static_cast<int32_t>(std::lround(65536 * std::sin(2 * std::numbers::pi * 440 * i / rate)));
    clean[2 * i + 1] = static_cast<int32_t>(std::lround(52000 * std::sin(2 * std::numbers::pi * 1000 * i / rate)));
  }
  auto clicked = clean;
  for (int32_t at : {5010, 33333, 70001})
    for (int32_t i = at; i < at + 3; ++i) clicked[2 * i] += 400000;
  for (int32_t i = 51234; i < 51236; ++i) clicked[2 * i + 1] -= 450000;
  auto residualDb = [&](const std::vector<int32_t>& y, int c) {
    double e = 0, s = 0;
    for (int32_t i = 0; i < frames; ++i) {
      const double ref = clean[2 * i + c];
      e += std::pow(y[2 * i + c] - ref, 2), s += ref * ref;
    }
    return 10 * std::log10(e / s + 1e-300);
  };
  HeadlessProgress p;
  auto repair = [&](const std::vector<int32_t>& in, int32_t from, int32_t to) {
    ClickRepairEffect fx(50, 450, ClickRepairMode::Automatic);
    fx.setRange(from, to);
    SourceRef src = source(rate, 2, in);
    EXPECT_EQ(fx.analyse(src, p), TaskResult::Done);
    EXPECT_EQ(fx.undoLabel(), "Clic Automatique/Restauration de Claquement");
    return run(fx.build(src));
  };
  const auto repaired = repair(clicked, 0, frames);
  EXPECT_GT(residualDb(clicked, 0), -40);
  EXPECT_LT(residualDb(repaired, 0), -60);
  EXPECT_LT(residualDb(repaired, 1), -60);
  EXPECT_EQ(repair(clean, 0, frames), clean);
  EXPECT_EQ(repair(clean, 1000, 1040), clean);
}

TEST(ClickRepair, DetectionAlwaysEnds) {
  const ClickSettings low = clickSettings(44100, 1, 450);
  EXPECT_TRUE(detectClicks(std::vector<int32_t>(5000, 0), low).empty());
  const auto noise = toSamples(gaussian(20000, 100000, 31));
  for (int s : {1, 9, 35, 100}) (void)detectClicks(noise, clickSettings(44100, s, 450));
  std::vector<int32_t> ramp(3000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int32_t>(i * 170);
  (void)detectClicks(ramp, low);
  SUCCEED();
}
