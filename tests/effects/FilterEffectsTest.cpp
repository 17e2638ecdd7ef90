// The high-pass, one-pole filters and distortion against double-precision models written from
// their descriptions, and against analytic responses; the fixed effects built from them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "effects/DistortionEffect.h"
#include "effects/EffectCatalog.h"
#include "effects/HighPassEffect.h"
#include "effects/OnePoleFilter.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::VectorSource;

namespace {

std::vector<int32_t> whiteNoise(int32_t frames, int ch, int32_t amplitude, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> d(-amplitude, amplitude);
  std::vector<int32_t> v(static_cast<size_t>(frames) * ch);
  for (auto& s : v) s = d(rng);
  return v;
}

std::vector<int32_t> sine(double hz, int32_t rate, int32_t frames, double amplitude) {
  std::vector<int32_t> v(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) v[i] = static_cast<int32_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
  return v;
}

std::vector<int32_t> run(RangeEffect& fx, int32_t rate, int ch, const std::vector<int32_t>& x, int32_t chunk = 1000) {
  SourceRef s = fx.build(makeSource<VectorSource>(rate, ch, x, 524288));
  s->seek(0);
  return tvtest::readAll(*s, chunk);
}

double rmsDb(const std::vector<int32_t>& v, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(v[i]) * v[i];
  return 10 * std::log10(sum / static_cast<double>(to - from) + 1e-30);
}

}  // namespace

TEST(HighPass, SettlesToZeroAfterTheInputStopsAtEveryCutOff) {
  // One second of loud 16-bit noise, then two of silence.
  const int32_t rate = 44100;
  std::vector<int32_t> x = whiteNoise(rate, 2, 12000 * 16, 4);
  x.resize(static_cast<size_t>(3 * rate) * 2, 0);
  for (int hz : {0, 10, 20, 50, 100, 250, 4000, 19000, 40000}) {
    HighPassEffect fx(hz);
    const auto y = run(fx, rate, 2, x);
    ASSERT_EQ(y.size(), x.size());
    for (size_t i = static_cast<size_t>(2 * rate) * 2; i < y.size(); ++i) ASSERT_EQ(y[i], 0) << hz << " Hz, value " << i;
  }
}

TEST(HighPass, StaysStableWhenTheCutOffIsAboveHalfTheRate) {
  // The 4000 Hz preset on a 6000 Hz document.
  const auto x = whiteNoise(6000 * 2, 1, 30000 * 16, 5);
  HighPassEffect fx(4000);
  const auto y = run(fx, 6000, 1, x);
  int64_t peak = 0;
  for (int32_t v : y) peak = std::max<int64_t>(peak, std::abs(int64_t{v}));
  EXPECT_LT(peak, 2 * 30000 * 16);
}

TEST(HighPass, HasTheButterworthResponse) {
  // |H| = 1/√(1 + (fc/f)^4): −3 dB at the cut-off, −40 dB a decade below, 0 dB a decade above.
  const int32_t rate = 44100;
  for (double fc : {20.0, 50.0, 250.0, 1000.0}) {
    HighPassEffect fx(static_cast<int32_t>(fc));
    for (double f : {fc / 10, fc / 2, fc, 2 * fc, 10 * fc}) {
      const int32_t frames = rate * 4;
      const auto x = sine(f, rate, frames, 200000);
      const auto y = run(fx, rate, 1, x);
      const double want = -10 * std::log10(1 + std::pow(fc / f, 4));
      EXPECT_NEAR(rmsDb(y, frames / 2, frames) - rmsDb(x, frames / 2, frames), want, 0.1) << fc << " Hz at " << f;
    }
  }
}

TEST(OnePole, MatchesTheDoubleModelWithinTwoSteps) {
  const int32_t rate = 44100;
  const auto x = whiteNoise(30000, 2, 524288, 6);
  for (double hz : {50.0, 100.0, 450.0, 2700.0, 5000.0, 15000.0}) {
    const int32_t k = onePoleCoefficient(hz, rate);
    EXPECT_EQ(k, static_cast<int32_t>((1 - std::exp(-2 * std::numbers::pi * hz / rate)) * 256)) << hz;
    for (auto kind : {OnePoleFilter::Kind::LowPass, OnePoleFilter::Kind::HighPass}) {
      OnePoleEffect fx(kind, static_cast<int32_t>(hz));
      const auto y = run(fx, rate, 2, x, 777);
      double acc[2] = {0, 0};
      const double kk = k / 256.0;
      int64_t worst = 0;
      for (size_t i = 0; i < x.size(); ++i) {
        double& a = acc[i % 2];  // the low-passed value
        double out;
        if (kind == OnePoleFilter::Kind::LowPass) {
          a += (x[i] - a) * kk;
          out = a;
        } else {
          out = x[i] - a;
          a += out * kk;
        }
        worst = std::max<int64_t>(worst, std::llabs(std::llround(out) - y[i]));
      }
      EXPECT_LE(worst, 2) << hz << " Hz";
    }
  }
  EXPECT_EQ(onePoleCoefficient(50, 96000), 0);  // quantised away at high rates
  EXPECT_EQ(onePoleCoefficient(100, 0), 0);
}

TEST(OnePole, SeekZeroesTheAccumulatorsAndThePeakBoundDoubles) {
  const auto x = whiteNoise(5000, 1, 400000, 7);
  SourceRef f = makeSource<OnePoleFilter>(makeSource<VectorSource>(44100, 1, x, 0x80000), OnePoleFilter::Kind::HighPass, 300.0);
  EXPECT_EQ(f->peakBound, 0x100000);
  const auto first = tvtest::readAll(*f);
  f->seek(0);
  EXPECT_EQ(tvtest::readAll(*f), first);
}

TEST(Distortion, MatchesTheDoubleCurve) {
  const struct {
    double degree, db;
  } cases[] = {{0.5, -3}, {1.0, 0}, {0.6, -20}, {0.3, 3}, {0.1, -8}, {0.0, 0}};
  for (const auto& c : cases) {
    const DistortionShape s = distortionShape(c.degree, c.db);
    const double level = std::floor(std::pow(10.0, c.db / 20) * 131072);
    const double t1 = std::floor(level * c.degree), t2 = level;
    const double g1 = 1 + 1.5 * c.degree, g2 = 1 - c.degree / 2, g3 = 1 - c.degree;
    auto model = [&](double x) {
      const double ax = std::abs(x);
      double y;
      if (ax < t1)
        y = g1 * ax;
      else if (ax < t2)
        y = g1 * t1 + g2 * (ax - t1);
      else
        y = g1 * t1 + g2 * (t2 - t1) + g3 * (ax - t2);
      return x < 0 ? -y : y;
    };
    int64_t worst = 0;
    for (int32_t x = -600000; x <= 600000; x += 97) worst = std::max<int64_t>(worst, std::llabs(shapeSample(s, x) - std::llround(model(x))));
    EXPECT_LE(worst, 3) << c.degree << " " << c.db;
    EXPECT_NEAR(shapeSample(s, -524288), -shapeSample(s, 524288), 1) << "odd symmetry";
  }
  // Clip at 0 dB: flat at 2.5 t1 − 0.5 t1 + 0.5 t2 = 327680 above the level.
  const DistortionShape clip = distortionShape(1.0, 0);
  EXPECT_NEAR(shapeSample(clip, 524288), 327680, 2);
  EXPECT_EQ(shapeSample(clip, 524288), shapeSample(clip, 200000));
}

TEST(Distortion, ValuesFromTextAreCheckedAndKeptFinite) {
  const EffectEntry& e = *findEffect("distortion");
  EXPECT_EQ(parseScaledText("0.5", 1000), 500);
  EXPECT_EQ(parseScaledText("1", 1000), 1000);
  for (const char* bad : {"nan", "inf", "-inf", "1e300", "", "0,5", "0.5x"}) EXPECT_FALSE(parseScaledText(bad, 1000)) << bad;
  EffectArgs a = defaultArgs(e);
  EXPECT_EQ(a.values, (std::vector<int32_t>{500, -3}));
  a.values = {1500, 0};
  EXPECT_EQ(validate(e, a), "Le Délai doit être compris entre 0.0 et 1.0 millisecondes");
  a.values = {-1, 0};
  EXPECT_EQ(validate(e, a), "Le Délai doit être compris entre 0.0 et 1.0 millisecondes");
  a.values = {1500, 99};
  sanitize(e, a);
  EXPECT_EQ(a.values, (std::vector<int32_t>{1000, 3}));
  // A registry holding garbage text reads as the default.
  MemorySettings settings;
  settings.writeUserString("Distortion", "Degree", "nan");
  EXPECT_EQ(readRemembered(e, settings).values[0], 500);
  settings.writeUserString("Distortion", "Degree", "0.25");
  EXPECT_EQ(readRemembered(e, settings).values[0], 250);
  writeRemembered(e, {{600, -8}, {}}, settings);
  EXPECT_EQ(settings.readUserString("Distortion", "Degree", ""), "0.6");
  // Non-finite values reaching the shaper directly are replaced.
  const DistortionShape s = distortionShape(std::nan(""), std::numeric_limits<double>::infinity());
  EXPECT_EQ(s.t2, distortionShape(0.5, -3).t2);
}

TEST(BandShape, TelephoneKeepsTheVoiceBandAndCutsTheRest) {
  const int32_t rate = 44100, frames = rate;
  BandShapeEffect fx("Effet Téléphone", kTelephone);
  auto gainAt = [&](double hz) {
    const auto x = sine(hz, rate, frames, 20000);
    const auto y = run(fx, rate, 1, x);
    return rmsDb(y, frames / 2, frames) - rmsDb(x, frames / 2, frames);
  };
  const double mid = gainAt(1200);
  EXPECT_GT(mid - gainAt(60), 10);
  EXPECT_GT(mid - gainAt(15000), 10);
  // The shaper's slope below t1 is 1 + 1.5 × 0.3 for quiet input.
  EXPECT_NEAR(mid, 20 * std::log10(1.45) - 1.5, 1.5);
}
