// The amplitude and envelope effects against independent computations: the input itself, models
// written from the effect descriptions, and hand-worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "dsp/Decibels.h"
#include "dsp/Gain.h"
#include "effects/AmplifyEffect.h"
#include "effects/AutoGainEffect.h"
#include "effects/CrossFadeEffect.h"
#include "effects/DcOffsetEffect.h"
#include "effects/EffectRender.h"
#include "effects/EnvelopeEffect.h"
#include "effects/ReverseEffect.h"
#include "effects/StereoPanEffect.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::noise;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

class EffectsTest : public tvtest::StoreTest {
 protected:
  std::vector<int32_t> apply(RangeEffect& fx, int32_t rate, int ch, const std::vector<int32_t>& in, int32_t start,
                             int32_t end, TaskResult* result = nullptr) {
    Sound s = soundFrom(rate, ch, in);
    HeadlessProgress p;
    const TaskResult r = renderSelection(s, start, end, fx, p);
    if (result) *result = r;
    channels = s.channels;
    return samplesOf(s);
  }
  int channels = 0;
};

int64_t peakOf(const std::vector<int32_t>& v) {
  int64_t p = 0;
  for (int32_t s : v) p = std::max(p, std::abs(int64_t{s}));
  return p;
}

}  // namespace

TEST(SegmentGains, ScaledGainSaturatesBothWaysInsteadOfWrapping) {
  const struct {
    int32_t gain, percent, out;
  } cases[] = {
      {0x1000000, 200, 33554432}, {0x1000000, 50, 8388608}, {0x1000000, 100, 0x1000000},
      {0x1000000, 400, 67108864},                   // exactly ×4
      {0x1000000, 33, 5536481},                     // multiplied first: 553648128 / 100, truncated
      {8388607, 150, 12582910},                     // 12582910.5 truncated, every digit kept
      {0x1000000, -100, -16777216},                 // polarity inverted
      {0x1000000, 0, 0},
      {INT32_MAX, 50, INT32_MAX},                   // at or above the limit: saturated
      {INT32_MAX, -50, -1073741823},                // a negative percentage is never "above the limit"
      {0x4000000, 20000, INT32_MAX},                // would wrap in 32 bits
      {0x4000000, -20000, -INT32_MAX},              // saturates symmetrically
      {-0x4000000, 400, -268435456},
      {-0x40000000, 400, -INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(scaledGain(c.gain, c.percent), c.out) << c.gain << " × " << c.percent;
}

TEST_F(EffectsTest, AmplifyStreamEqualsTheEditedSegments) {
  auto in = noise(20000, 2, 1);
  in[10] = INT32_MIN;
  for (int32_t percent : {50, 200, 400, -100, 0, 100}) {
    AmplifyEffect fx(percent);
    Sound edited = soundFrom(44100, 2, in);
    HeadlessProgress p;
    ASSERT_EQ(renderSelection(edited, 3000, 15000, fx, p), TaskResult::Done);
    EXPECT_GT(segmentCount(edited), percent == 100 ? 0 : 1);  // gains only, no new block
    fx.setRange(3000, 15000);
    SourceRef stream = fx.build(makeSource<tvtest::VectorSource>(44100, 2, in));
    const auto streamed = tvtest::readAll(*stream);
    const auto rendered = samplesOf(edited);
    for (size_t i = 6000; i < 30000; ++i) ASSERT_EQ(streamed[i], rendered[i]) << percent << " at " << i;
    EXPECT_EQ(std::vector<int32_t>(rendered.begin(), rendered.begin() + 6000), std::vector<int32_t>(in.begin(), in.begin() + 6000));
  }
}

TEST_F(EffectsTest, NormaliseReachesTheCeilingButNeverMoreThan400Percent) {
  // Peak at −12 dBFS of the 16-bit ceiling: ×4 reaches it exactly (400 % of unity is 67108864).
  auto quiet = noise(30000, 2, 2, 131068);
  quiet[777] = 131068;
  NormalizeEffect fx(100);
  const auto out = apply(fx, 44100, 2, quiet, 0, 30000);
  EXPECT_EQ(fx.gainPercent(), 400);
  EXPECT_EQ(peakOf(out), 524272);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], quiet[i] * 4) << i;
  // −18 dBFS: still only ×4.
  auto quieter = noise(30000, 1, 3, 65534);
  quieter[5] = -65534;
  NormalizeEffect fx2(100);
  EXPECT_EQ(peakOf(apply(fx2, 44100, 1, quieter, 0, 30000)), 262136);  // −65534 × 4
  // A loud file at 75 %: level × 524272 div peak.
  auto loud = noise(30000, 2, 4, 400000);
  loud[100] = INT32_MIN;  // the most negative sample must not overflow the peak
  NormalizeEffect fx3(75);
  apply(fx3, 44100, 2, loud, 0, 30000);
  EXPECT_EQ(fx3.peak(), 2147483648LL);
  EXPECT_EQ(fx3.gainPercent(), 0);
  // Silence changes nothing.
  std::vector<int32_t> silence(5000, 0);
  NormalizeEffect fx4(100);
  EXPECT_EQ(apply(fx4, 8000, 1, silence, 0, 5000), silence);
  EXPECT_EQ(fx4.gainPercent(), 100);
}

namespace {

// The envelope runner as described: points at t_k, gains level × 2^17, chunks of at most 8192
// frames that never cross a point, the step set at each chunk's start, the point's gain taken on
// arrival; rendering stops at the last point.
std::vector<int32_t> envelopeModel(const std::vector<int32_t>& in, int ch, int64_t start, int64_t total,
                                   const EnvelopePoints& pts, std::vector<int64_t>* gainsOut = nullptr) {
  std::vector<int64_t> t, G;
  for (size_t k = 0; k < pts.size(); ++k) {
    t.push_back(k == 0 ? 0 : (total / 255) * pts[k].position + (total % 255) * pts[k].position / 255);
    G.push_back(int64_t{pts[k].level} * 131072);
  }
  std::vector<int32_t> out;
  int64_t frame = 0, gain = G[0];
  size_t k = 1;
  while (k < t.size()) {
    if (t[k] <= frame) {
      gain = G[k++];
      continue;
    }
    const int64_t left = t[k] - frame;
    const int64_t n = std::min<int64_t>(8192, left);
    const int64_t step = (G[k] - gain) / left;
    for (int64_t i = 0; i < n; ++i, ++frame) {
      if (gainsOut) gainsOut->push_back(gain);
      for (int c = 0; c < ch; ++c)
        out.push_back(gainMultiply(in[static_cast<size_t>((start + frame) * ch + c)], static_cast<int32_t>(gain)));
      gain += step;
    }
  }
  if (gainsOut) gainsOut->push_back(gain);
  return out;
}

}  // namespace

TEST_F(EffectsTest, EnvelopesFollowTheRunnerExactly) {
  const auto in = noise(60000, 2, 5);
  const struct {
    const char* what;
    EnvelopePoints points;
    int32_t start, end;
  } cases[] = {
      {"fade in", fadeInPoints(), 1000, 51000},
      {"fade out", fadeOutPoints(), 0, 60000},
      {"several points", {{0, 200}, {40, 10}, {41, 255}, {180, 128}, {255, 64}}, 5000, 45000},
      {"shared positions", {{0, 128}, {100, 0}, {100, 255}, {100, 30}, {255, 128}}, 0, 30000},
      {"short range", {{0, 0}, {3, 255}, {7, 0}, {255, 200}}, 100, 110},
      {"ends early", {{0, 128}, {128, 0}}, 2000, 40000},
  };
  for (const auto& c : cases) {
    EnvelopeEffect fx(EnvelopeKind::Envelope, c.points);
    const auto out = apply(fx, 44100, 2, in, c.start, c.end);
    const auto model = envelopeModel(in, 2, c.start, c.end - c.start, c.points);
    std::vector<int32_t> want(in.begin(), in.begin() + 2 * c.start);
    want.insert(want.end(), model.begin(), model.end());
    want.insert(want.end(), in.begin() + 2 * c.end, in.end());
    ASSERT_EQ(out, want) << c.what;
  }
}

TEST_F(EffectsTest, StereoFadesUseOneGainPerFrameAndEndOnTheLastPoint) {
  // Both channels identical: any difference would show a per-channel gain.
  std::vector<int32_t> in;
  auto mono = noise(50000, 1, 6);
  for (int32_t s : mono) in.insert(in.end(), {s, s});
  EnvelopeEffect fade(EnvelopeKind::FadeOut, fadeOutPoints());
  const auto out = apply(fade, 44100, 2, in, 0, 50000);
  ASSERT_EQ(out.size(), in.size());
  for (size_t f = 0; f < 50000; ++f) ASSERT_EQ(out[2 * f], out[2 * f + 1]) << f;
  std::vector<int64_t> gains;
  envelopeModel(in, 2, 0, 50000, fadeOutPoints(), &gains);
  EXPECT_EQ(gains.front(), 128 << 17);
  EXPECT_EQ(gains.back(), 0);  // the gain arrives exactly at the last point's
  EXPECT_LT(gains[gains.size() - 2], 2 * ((128 << 17) / 50000));
  // Fade Out and Cut drops what follows the selection.
  EnvelopeEffect cut(EnvelopeKind::FadeOutAndCut, fadeOutPoints());
  const auto cutOut = apply(cut, 44100, 2, in, 10000, 20000);
  EXPECT_EQ(cutOut.size(), 2u * 20000);
  EXPECT_EQ(std::vector<int32_t>(cutOut.begin(), cutOut.begin() + 20000), std::vector<int32_t>(in.begin(), in.begin() + 20000));
}

TEST_F(EffectsTest, EnvelopeWithFewerThanTwoPointsDoesNothing) {
  const auto in = noise(1000, 1, 7);
  EnvelopeEffect fx(EnvelopeKind::Envelope, {{0, 128}});
  TaskResult r = TaskResult::Done;
  EXPECT_EQ(apply(fx, 8000, 1, in, 0, 1000, &r), in);
  EXPECT_EQ(r, TaskResult::Failed);
}

TEST_F(EffectsTest, ReverseOnceMirrorsAndTwiceRestores) {
  auto in = noise(40000, 2, 8);
  in[2 * 12345] = INT32_MIN;
  ReverseEffect fx;
  Sound s = soundFrom(44100, 2, in);
  HeadlessProgress p;
  ASSERT_EQ(renderSelection(s, 1000, 39000, fx, p), TaskResult::Done);
  const auto once = samplesOf(s);
  for (int32_t f = 0; f < 40000; ++f) {
    const int32_t src = f >= 1000 && f < 39000 ? 1000 + 39000 - 1 - f : f;
    ASSERT_EQ(once[2 * f], in[2 * src]) << f;
    ASSERT_EQ(once[2 * f + 1], in[2 * src + 1]) << f;
  }
  EXPECT_EQ(p.lines[0], "Reversing Sound");
  EXPECT_EQ(p.lines[1], "Please wait...");
  ASSERT_EQ(renderSelection(s, 1000, 39000, fx, p), TaskResult::Done);
  EXPECT_EQ(samplesOf(s), in);
}

TEST_F(EffectsTest, DcOffsetRemovesAKnownOffset) {
  auto in = noise(30000, 2, 9, 200000);
  for (size_t i = 0; i < in.size(); ++i) in[i] += i % 2 ? -3000 : 1234;
  DcOffsetEffect fx;
  const auto out = apply(fx, 44100, 2, in, 0, 30000);
  for (int c = 0; c < 2; ++c) {
    long double sum = 0;
    for (size_t i = static_cast<size_t>(c); i < in.size(); i += 2) sum += in[i];
    const int64_t mean = static_cast<int64_t>(sum / 30000);  // truncated
    EXPECT_EQ(fx.means()[static_cast<size_t>(c)], mean);
    long double after = 0;
    for (size_t i = static_cast<size_t>(c); i < out.size(); i += 2) {
      ASSERT_EQ(out[i], in[i] - mean);
      after += out[i];
    }
    EXPECT_LE(std::fabs(static_cast<double>(after / 30000)), 1.0);
  }
}

TEST_F(EffectsTest, StereoPanGainsAndTheMixingFilter) {
  const struct {
    int32_t position;
    int left, right;
  } table[] = {{50, 0, 0}, {0, 3, -127}, {100, -127, 3}, {25, 2, -3}, {75, -3, 2}, {-40, 3, -127}, {400, -127, 3}};
  for (const auto& r : table) {
    EXPECT_EQ(panLeftDb(r.position), r.left) << r.position;
    EXPECT_EQ(panRightDb(r.position), r.right) << r.position;
  }
  // At 50 the direct gains are 0 dB and the cross gains 0 dB: both outputs are left + right.
  auto in = noise(20000, 2, 10);
  in[0] = INT32_MIN;
  in[1] = INT32_MIN;
  StereoPanEffect pan(50);
  const auto out = apply(pan, 44100, 2, in, 0, 20000);
  EXPECT_EQ(out[0], INT32_MIN);  // saturated, not wrapped
  for (size_t f = 1; f < 20000; ++f) {
    const int64_t sum = int64_t{in[2 * f]} + in[2 * f + 1];
    ASSERT_EQ(out[2 * f], sum);
    ASSERT_EQ(out[2 * f + 1], sum);
  }
  MixMatrixFilter short_(makeSource<tvtest::VectorSource>(8000, 2, std::vector<int32_t>{1000, 2000}), {0}, {-127, 0});
  EXPECT_EQ(short_.peakBound, 0x200000);
  EXPECT_EQ(tvtest::readAll(short_), (std::vector<int32_t>{1000, 2000}));
}

TEST_F(EffectsTest, CrossFadeWithDefaultsJoinsTenSecondsIntoThreeHundredMilliseconds) {
  const int32_t rate = 44100, S = 44100, E = S + 10 * rate, H = 13230;  // 300 ms
  auto in = noise(E + rate, 2, 11, 300000);
  CrossFadeEffect fx(300, 300, 300);
  const auto out = apply(fx, rate, 2, in, S, E);
  ASSERT_EQ(out.size(), in.size() - 2u * (E - S) + 2u * H);
  for (int32_t f = 0; f < S; ++f) ASSERT_EQ(out[2 * f], in[2 * f]);
  for (int32_t L = 0; L < H; ++L)
    for (int c = 0; c < 2; ++c) {
      const double a = in[2 * (S + L) + c], b = in[2 * (E - H + L) + c];
      const double want = a * (H - L) / H + b * L / H;  // the selection's first 300 ms fade out, its last fade in
      ASSERT_NEAR(out[2 * (S + L) + c], want, 6.0) << L;  // two gain multiplies, each floored
    }
  for (int32_t f = E; f < E + rate; ++f) ASSERT_EQ(out[2 * (f - E + S + H)], in[2 * f]);
}

TEST(CrossFadeLayout, NegativeTimesAndEarlySelectionsNeverReachBeforeTheStart) {
  const CrossFadeLayout d = crossFadeLayout(1000, 5000, 9000, 300, 300, 300);
  EXPECT_EQ(d.P, 5000);
  EXPECT_EQ(d.H, 300);
  EXPECT_EQ(d.bStart, 8700);
  const CrossFadeLayout neg = crossFadeLayout(1000, 5000, 9000, 300, -200, -700);
  EXPECT_EQ(neg.fo, 0);
  EXPECT_EQ(neg.P, 4700);  // gap 0 < fi: the fade-in starts before S
  EXPECT_GE(neg.bStart, 0);
  const CrossFadeLayout early = crossFadeLayout(1000, 100, 400, 2000, 300, 100);
  EXPECT_EQ(early.P, 0);
  EXPECT_GE(early.bStart, 0);
  const CrossFadeLayout longGap = crossFadeLayout(1000, 100, 300, 0, 0, 5000);
  EXPECT_GE(longGap.bStart, 0);
  EXPECT_GE(longGap.H, 0);
}

TEST_F(EffectsTest, AutomaticGainControlEvensOutSpeechLevelsAndHoldsInPauses) {
  // Speech-like material: 1.5 s bursts of band-limited noise with 0.4 s pauses of quiet hiss,
  // the first half 18 dB softer than the second.
  const int32_t rate = 16000;
  std::mt19937 rng(12);
  std::normal_distribution<double> n(0, 1);
  std::vector<int32_t> in;
  std::vector<std::pair<size_t, bool>> spans;  // start frame, loud
  for (int burst = 0; burst < 16; ++burst) {
    const double amp = burst < 8 ? 11300 : 90000;
    double lp = 0;
    spans.emplace_back(in.size(), burst >= 8);
    for (int i = 0; i < rate * 3 / 2; ++i) {
      lp += (n(rng) - lp) * 0.4;
      in.push_back(static_cast<int32_t>(lp * amp));
    }
    for (int i = 0; i < rate * 2 / 5; ++i) in.push_back(static_cast<int32_t>(n(rng) * 30));
  }
  AutoGainEffect fx;
  const auto out = apply(fx, rate, 1, in, 0, static_cast<int32_t>(in.size()));
  ASSERT_EQ(out.size(), in.size());
  EXPECT_LE(peakOf(out), 524272);
  auto rmsDb = [&](size_t from, size_t to) {
    double s = 0;
    for (size_t i = from; i < to; ++i) s += double(out[i]) * out[i];
    return 10 * std::log10(s / double(to - from) + 1e-9);
  };
  // Once settled (from the third burst of each half), the bursts are within 3 dB of each other,
  // although the input differs by 18 dB.
  const size_t burst = rate * 3 / 2;
  const double soft = rmsDb(spans[3].first, spans[3].first + burst), loud = rmsDb(spans[11].first, spans[11].first + burst);
  EXPECT_NEAR(soft, loud, 3.0);
  // Within a burst the gain does not pump: its two halves are within 1.5 dB.
  for (size_t k : {4u, 12u})
    EXPECT_NEAR(rmsDb(spans[k].first, spans[k].first + burst / 2), rmsDb(spans[k].first + burst / 2, spans[k].first + burst), 1.5);
  // In a pause the hiss is not pulled up to speech level: the gain stays that of the speech.
  const auto& g = fx.curve().gains;
  const size_t B = fx.curve().blockFrames;
  const size_t pauseStart = spans[5].first - rate * 2 / 5;
  const size_t lastSpeech = pauseStart / B - 1;
  for (size_t b = pauseStart / B + 1; b + 1 < spans[5].first / B; ++b) {
    EXPECT_EQ(g[b], g[pauseStart / B + 1]) << b;
    EXPECT_NEAR(std::log10(double(g[b]) / g[lastSpeech]) * 20, 0.0, 0.5) << b;
  }
  EXPECT_LT(rmsDb(spans[5].first - rate / 5, spans[5].first - rate / 10), soft - 30);
}

TEST(EnvelopeFile, ParsingAndTheDefaultList) {
  EXPECT_FALSE(parseEnvelopeBytes(""));
  EXPECT_FALSE(parseEnvelopeBytes(std::string("\x01\x00\x80", 3)));             // one point
  EXPECT_FALSE(parseEnvelopeBytes(std::string("\x03\x00\x80\xff", 4)));         // pairs cut short
  auto p = parseEnvelopeBytes(std::string("\x03\x00\x80\x90\x10\x40\x20", 7));  // 0x40 < 0x90: raised
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (EnvelopePoints{{0, 128}, {0x90, 0x10}, {0x90, 0x20}}));
  std::string many(1, '\xC8');  // 200 announced, 70 present: cut to 64
  for (int i = 0; i < 70; ++i) many += std::string{static_cast<char>(i), '\x80'};
  EXPECT_EQ(parseEnvelopeBytes(many)->size(), 64u);
  EXPECT_EQ(envelopeBytes(fadeInPoints()), std::string("\x02\x00\x00\xff\x80", 5));
  EXPECT_EQ(*parsePointsText("0:128,128:0,255:64"), (EnvelopePoints{{0, 128}, {128, 0}, {255, 64}}));
  for (const char* bad : {"", "0:128", "0:128,", "0:256,255:1", "a:1,2:3", "0:1;2:3", "0:1,,2:3"})
    EXPECT_FALSE(parsePointsText(bad)) << bad;

  tvtest::ScratchDir dir;
  EXPECT_EQ(loadEnvelopeFile(dir.path()), defaultEnvelope());
  EXPECT_EQ(tvtest::readFileBytes(dir.file("envelope.dat")), (std::vector<uint8_t>{2, 0, 128, 255, 128}));  // written back
  ASSERT_TRUE(saveEnvelopeFile(dir.path(), {{0, 10}, {100, 20}, {255, 30}}));
  EXPECT_EQ(loadEnvelopeFile(dir.path()), (EnvelopePoints{{0, 10}, {100, 20}, {255, 30}}));
  tvtest::writeFileBytes(dir.file("envelope.dat"), {0});
  EXPECT_EQ(loadEnvelopeFile(dir.path()), defaultEnvelope());
}

TEST(PointGraphModel, EditingRules) {
  EnvelopePoints pts = defaultEnvelope();
  PointGraph g(pts, 512, 256);
  EXPECT_EQ(g.positionAt(256), 128);
  EXPECT_EQ(g.levelAt(0), 255);
  EXPECT_EQ(g.levelAt(255), 0);
  EXPECT_EQ(g.positionAt(-10), 0);
  EXPECT_EQ(g.hitTest(4, 127), 0);  // (2, 128) is within ±4 of (0, 128)
  ASSERT_TRUE(g.leftDown(200, 100));  // inserts (100, 155) between the two
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[1], (EnvelopePoint{100, 155}));
  g.mouseMove(600, 300);  // held under the last point's position
  EXPECT_EQ(pts[1], (EnvelopePoint{255, 0}));
  EXPECT_TRUE(g.leftUp());
  ASSERT_TRUE(g.leftDown(0, 127));  // the first point: dragged, stays at 0
  g.mouseMove(300, 0);
  EXPECT_EQ(pts[0], (EnvelopePoint{0, 255}));
  g.leftUp();
  EXPECT_FALSE(g.rightDown(0, 0));  // the first point is never deleted
  ASSERT_TRUE(g.leftDown(300, 128));
  g.leftUp();
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_TRUE(g.rightDown(300, 128));
  EXPECT_EQ(pts.size(), 3u);
  while (pts.size() < 63) pts.insert(pts.begin() + 1, EnvelopePoint{1, 1});
  EXPECT_FALSE(g.leftDown(300, 30));  // full
}
