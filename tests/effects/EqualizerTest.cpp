// The equaliser: curve generators and the response against hand-worked tables, the filter design
// against hand-computed coefficients, and the FFT filter against the direct integer form, the
// input itself (flat curve) and sine probes at bin centres.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "effects/EqCurve.h"
#include "effects/EqualizerEffect.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::VectorSource;

namespace {

// 16-bit material on the internal scale: white noise with full-scale stretches and the most
// negative sample, so every path (and the clamp) is reached.
std::vector<int32_t> loudNoise(int32_t frames, int channels, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> d(-32768, 32767);
  std::vector<int32_t> v(static_cast<size_t>(frames) * channels);
  for (size_t i = 0; i < v.size(); ++i) v[i] = d(rng) * 16;
  for (size_t i = 1000; i < 1400 && i < v.size(); ++i) v[i] = (i & 1) ? -524288 : 524272;
  if (!v.empty()) v.back() = -524288;
  return v;
}

// The direct integer form: y = (h0·x[c] + Σ h[k](x[c−k] + x[c+k])) >> 15 with 64-bit sums, so no
// headroom shift is needed (a shift would drop low bits of full-scale input).
std::vector<int32_t> directFir(const std::vector<int32_t>& x, int ch, const EqCoefficients& h) {
  const int s = 0;
  const int64_t frames = static_cast<int64_t>(x.size()) / ch;
  auto at = [&](int64_t f, int c) -> int64_t { return f < 0 || f >= frames ? 0 : (x[static_cast<size_t>(f * ch + c)] >> s); };
  std::vector<int32_t> y(x.size());
  for (int64_t f = 0; f < frames; ++f)
    for (int c = 0; c < ch; ++c) {
      int64_t acc = h[0] * at(f, c);
      for (int k = 1; k < kEqBins; ++k) acc += int64_t{h[k]} * (at(f - k, c) + at(f + k, c));
      y[static_cast<size_t>(f * ch + c)] = static_cast<int32_t>(acc >> (15 - s));
    }
  return y;
}

std::vector<int32_t> filtered(const std::vector<int32_t>& x, int ch, const EqCoefficients& h, int32_t rate = 44100) {
  SourceRef f = makeSource<EqFilter>(makeSource<VectorSource>(rate, ch, x, 524288), h);
  f->seek(0);
  return tvtest::readAll(*f, 3000);  // an odd chunk that straddles the blocks
}

}  // namespace

TEST(EqCurve, GeneratorsFollowTheirClampingRules) {
  const struct {
    int row;
    EqGeneratorSettings s;
    EnvelopePoints want;
  } cases[] = {
      // Notch reset: six points, a 500 Hz flat top at 150 % and no ramps.
      {kEqNotch, {9750, 10250, 0, 150}, {{0, 128}, {124, 128}, {124, 192}, {130, 192}, {130, 128}, {255, 128}}},
      // Notch: the end pushed 50 Hz past the start, the slope forced to 0, 0 % gives level 0.
      {kEqNotch, {5000, 5000, 300, 0}, {{0, 128}, {63, 128}, {63, 0}, {64, 0}, {64, 128}, {255, 128}}},
      // Band-pass as read by default: the amplitude capped at 100 % leaves a flat curve.
      {kEqBandPass, {8000, 12000, 1000, 1000}, {{0, 128}, {89, 128}, {102, 128}, {153, 128}, {165, 128}, {255, 128}}},
      {kEqBandPass, {8000, 12000, 1000, 50}, {{0, 64}, {89, 64}, {102, 128}, {153, 128}, {165, 64}, {255, 64}}},
      {kEqBandStop, {8000, 12000, 1000, 50}, {{0, 128}, {89, 128}, {102, 64}, {153, 64}, {165, 128}, {255, 128}}},
      // Boost/Cut: end raised to the start, slope cut so that end + slope ≤ 20000, amplitude ≤ 199 %.
      {kEqBoostCut, {15000, 14000, 8000, 250}, {{0, 128}, {127, 128}, {191, 254}, {191, 254}, {255, 128}, {255, 128}}},
      {kEqHighPass, {4000, 0, 1000, 50}, {{0, 64}, {38, 64}, {51, 128}, {255, 128}}},
      {kEqLowPass, {4000, 0, 1000, 50}, {{0, 128}, {51, 128}, {63, 64}, {255, 64}}},
      // High-pass: slope cut to the frequency, amplitude capped at 100 %.
      {kEqHighPass, {500, 0, 2000, 300}, {{0, 128}, {0, 128}, {6, 128}, {255, 128}}},
      // Low-pass: frequency capped at 20000 Hz, a negative amplitude is level 0.
      {kEqLowPass, {25000, 0, 100, -5}, {{0, 128}, {255, 128}, {255, 0}, {255, 0}}},
      // Registry garbage: negative frequencies count as 0.
      {kEqBandStop, {-400, -900, -3, 100}, {{0, 128}, {0, 128}, {0, 128}, {0, 128}, {0, 128}, {255, 128}}},
      {kEqNoGenerator, {1, 2, 3, 4}, {{0, 128}, {255, 128}}},
  };
  for (const auto& c : cases) EXPECT_EQ(generateEqCurve(c.row, c.s), c.want) << "row " << c.row << " start " << c.s.start;
}

TEST(EqCurve, GeneratorSettingsRoundTripThroughTheirSections) {
  MemorySettings settings;
  EXPECT_EQ(readEqGeneratorSettings(kEqNotch, settings), (EqGeneratorSettings{8000, 12000, 0, 1000}));
  EXPECT_EQ(eqGenerator(kEqNotch)->reset, (EqGeneratorSettings{9750, 10250, 0, 150}));
  writeEqGeneratorSettings(kEqHighPass, {300, 0, 100, 20}, settings);
  EXPECT_EQ(settings.readUserInt("HighPass", "Freq", 0), 300);
  EXPECT_EQ(readEqGeneratorSettings(kEqHighPass, settings), (EqGeneratorSettings{300, 0, 100, 20}));
  writeEqGeneratorSettings(kEqBoostCut, {1, 2, 3, 4}, settings);
  EXPECT_EQ(settings.readUserInt("Boost/Cut", "EndFreq", 0), 2);
  EXPECT_STREQ(eqGenerator(kEqBoostCut)->label, "Suralimentation/Arrêt");
  EXPECT_EQ(eqGenerator(0), nullptr);
  EXPECT_EQ(eqGenerator(7), nullptr);
}

TEST(EqCurve, LogarithmicAxisMapsBothWays) {
  // ln(15y + 1) / ln 16: 0 → 0, 1 → 1, y = 1/15 → ln 2 / ln 16 = 0.25.
  EXPECT_DOUBLE_EQ(eqAxisFromFrequency(0, false), 0);
  EXPECT_NEAR(eqAxisFromFrequency(1, false), 1, 1e-9);
  EXPECT_NEAR(eqAxisFromFrequency(1.0 / 15, false), 0.25, 1e-9);
  EXPECT_NEAR(eqFrequencyFromAxis(0.25, false), 1.0 / 15, 1e-9);
  EXPECT_DOUBLE_EQ(eqAxisFromFrequency(0.3, true), 0.3);
  for (double x : {0.0, 0.1, 0.5, 0.9, 1.0}) EXPECT_NEAR(eqAxisFromFrequency(eqFrequencyFromAxis(x, false), false), x, 1e-9);
}

TEST(EqCurve, ResponseInterpolatesBetweenPointsOnRealBinSteps) {
  // 44100 Hz: 7.2562… bins per position step; (100, 255) bounds the ramp at bin 725 (exclusive).
  EqResponse r = eqResponse({{0, 0}, {100, 255}}, 44100);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[100], 35);   // trunc(255 / 725 × 100)
  EXPECT_EQ(r[724], 254);  // trunc(255 / 725 × 724)
  EXPECT_EQ(r[725], 255);
  EXPECT_EQ(r[2047], 255);
  EXPECT_EQ(eqResponse({{0, 0}, {100, 255}}, 0), r);  // rate ≤ 0 counts as 44100
  // 8000 Hz: 40 bins per step, the bound capped at 2048.
  r = eqResponse({{0, 128}, {60, 0}}, 8000);
  EXPECT_EQ(r[1024], 64);
  EXPECT_EQ(r[2047], 128 - 127);
  // One point: its level everywhere; a vertical step at position 50 (bin 362).
  r = eqResponse({{77, 200}}, 44100);
  EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](uint8_t v) { return v == 200; }));
  r = eqResponse({{0, 10}, {50, 10}, {50, 250}, {255, 250}}, 44100);
  EXPECT_EQ(r[361], 10);
  EXPECT_EQ(r[362], 250);
  EXPECT_EQ(r[2047], 250);
}

TEST(EqCurve, FlatResponseDesignsAUnityFilter) {
  EqResponse flat;
  flat.fill(128);
  const EqCoefficients h = eqCoefficients(flat);
  EXPECT_EQ(h[0], 32768);
  for (int k = 1; k < kEqBins; ++k) ASSERT_EQ(h[k], 0) << k;
  EqResponse loud;
  loud.fill(255);
  EXPECT_EQ(eqCoefficients(loud)[0], 65280);  // 2048 × 255 / 8
  EqResponse silent{};
  const EqCoefficients z = eqCoefficients(silent);
  EXPECT_TRUE(std::all_of(z.begin(), z.end(), [](int32_t v) { return v == 0; }));
}

TEST(EqFilter, FlatCurveIsBitIdenticalThroughTheFilterAndTheEffect) {
  const auto x = loudNoise(40000, 2, 1);
  EqResponse flat;
  flat.fill(128);
  EXPECT_EQ(filtered(x, 2, eqCoefficients(flat)), x);
  // Mono too, including DC (a constant offset).
  std::vector<int32_t> dc(30000, 123456);
  EXPECT_EQ(filtered(dc, 1, eqCoefficients(flat)), dc);
  EqualizerEffect fx(defaultEnvelope());
  SourceRef in = makeSource<VectorSource>(44100, 2, x);
  EXPECT_EQ(fx.build(in).get(), in.get());
}

TEST(EqFilter, MatchesTheDirectIntegerFormWithinOneStep) {
  const EqCoefficients h = eqCoefficients(eqResponse({{0, 40}, {20, 255}, {60, 255}, {90, 10}, {200, 180}, {255, 255}}, 44100));
  for (int ch : {1, 2, 3}) {
    const auto x = loudNoise(ch == 2 ? 26000 : 9000, ch, 2 + ch);
    const auto want = directFir(x, ch, h);
    const auto got = filtered(x, ch, h);
    ASSERT_EQ(got.size(), want.size());
    int64_t worst = 0;
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(int64_t{got[i]} - want[i]));
    EXPECT_LE(worst, 1) << ch << " channels";
  }
}

TEST(EqFilter, SeekReadsAheadAndBehindAndReportsItsOwnPosition) {
  const EqCoefficients h = eqCoefficients(eqResponse({{0, 255}, {30, 0}, {255, 0}}, 44100));
  const auto x = loudNoise(40000, 2, 9);
  const auto whole = filtered(x, 2, h);
  SourceRef f = makeSource<EqFilter>(makeSource<VectorSource>(44100, 2, x, 524288), h);
  for (int32_t at : {0, 1, 2047, 20000, 39000}) {
    f->seek(at);
    EXPECT_EQ(f->position(), at);
    const auto part = tvtest::readFrames(*f, 700, 333);
    EXPECT_EQ(f->position(), at + 700);
    // Equal up to a rounding tie (results fall on half steps, which block alignment may round
    // either way); a wrong look-ahead would be far off.
    for (size_t i = 0; i < part.size(); ++i)
      ASSERT_NEAR(part[i], whole[static_cast<size_t>(at) * 2 + i], 1) << "seek " << at << " value " << i;
  }
  EXPECT_EQ(f->length(), 40000);
}

TEST(EqFilter, DrawnCurveGainsHoldAtBinCentres) {
  const EnvelopePoints curve = {{0, 64}, {40, 200}, {120, 40}, {200, 128}, {255, 250}};
  const int32_t rate = 44100;
  const EqResponse r = eqResponse(curve, rate);
  EqualizerEffect fx(curve);
  for (int bin : {12, 100, 290, 600, 870, 1200, 1500, 1900}) {
    const double hz = bin * double{rate} / 4096;
    const int32_t frames = 20000;
    std::vector<int32_t> x(frames);
    for (int32_t i = 0; i < frames; ++i) x[i] = static_cast<int32_t>(std::lround(200000 * std::sin(2 * std::numbers::pi * hz * i / rate)));
    SourceRef f = fx.build(makeSource<VectorSource>(rate, 1, x, 524288));
    f->seek(0);
    const auto y = tvtest::readAll(*f);
    double in = 0, out = 0;
    for (int32_t i = 5000; i < 15000; ++i) in += static_cast<double>(x[i]) * x[i], out += static_cast<double>(y[i]) * y[i];
    const double gotDb = 10 * std::log10(out / in), wantDb = 20 * std::log10(r[bin] / 128.0);
    EXPECT_NEAR(gotDb, wantDb, 0.5) << "bin " << bin << " (" << hz << " Hz)";
  }
}

TEST(EqFile, MissingOrEmptyFileGivesTheFlatCurveWrittenBack) {
  tvtest::ScratchDir dir;
  EXPECT_EQ(loadEqualizerFile(dir.path()), defaultEnvelope());
  EXPECT_EQ(tvtest::readFileBytes(dir.file("equalizer.dat")), (std::vector<uint8_t>{2, 0, 128, 255, 128}));
  const EnvelopePoints notch = generateEqCurve(kEqNotch, eqGenerator(kEqNotch)->reset);
  ASSERT_TRUE(saveEqualizerFile(dir.path(), notch));
  EXPECT_EQ(loadEqualizerFile(dir.path()), notch);
  tvtest::writeFileBytes(dir.file("equalizer.dat"), {});
  EXPECT_EQ(loadEqualizerFile(dir.path()), defaultEnvelope());
}
