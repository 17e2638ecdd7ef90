// The peak limiter in front of every writer.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "pipeline/PeakLimiter.h"
#include "pipeline/Pump.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::readFrames;
using tvtest::VectorSink;
using tvtest::VectorSource;

namespace {

std::vector<int32_t> limited(const std::vector<int32_t>& in, int channels, int32_t rate = 44100, int32_t chunk = 8192) {
  PeakLimiter lim(makeSource<VectorSource>(rate, channels, in), kPeakCeiling);
  return readFrames(lim, static_cast<int32_t>(in.size() / channels), chunk);
}

}  // namespace

TEST(PeakLimiter, AudioWithinTheSixteenBitRangePassesUnchanged) {
  std::mt19937 rng(1);
  // Every value a 16-bit file holds, the most negative one included, in noise and in a clipped
  // square that sits on both rails.
  std::uniform_int_distribution<int32_t> d(-32768, 32767);
  std::vector<int32_t> in(2 * 100000);
  for (auto& v : in) v = d(rng) * 16;
  EXPECT_EQ(limited(in, 2), in);
  std::vector<int32_t> square(100000);
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? -524288 : 524272;
  EXPECT_EQ(limited(square, 1), square);
  PeakLimiter lim(makeSource<VectorSource>(44100, 2, in), kPeakCeiling);
  EXPECT_EQ(lim.peakBound, kPeakCeiling);
  EXPECT_EQ(lim.windowFrames(), 1260);
}

TEST(PeakLimiter, NeverExceedsTheCeilingOnAdversarialInput) {
  std::mt19937 rng(7);
  struct Case {
    const char* name;
    std::function<int32_t(size_t)> gen;
  };
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> loud(-0x3FFFFF, 0x3FFFFF);
  Case cases[] = {
      {"random full int32", [&](size_t) { return any(rng); }},
      {"random 8x", [&](size_t) { return loud(rng); }},
      {"isolated spikes", [&](size_t i) { return i % 4999 == 0 ? INT32_MIN : 1000; }},
      {"bursts", [&](size_t i) { return (i / 700) % 5 == 0 ? ((i & 1) ? 2000000 : -2000000) : 300000; }},
      {"blocks of random level", [&](size_t i) { return static_cast<int32_t>(((i / 1260) * 2654435761u) % 4000000) - 2000000; }},
      {"step at window edges", [&](size_t i) { return (i % 1260) < 3 ? 524273 * 3 : 524272; }},
  };
  for (auto& c : cases) {
    for (int channels : {1, 2}) {
      std::vector<int32_t> in(static_cast<size_t>(200000) * channels);
      for (size_t i = 0; i < in.size(); ++i) in[i] = c.gen(i);
      for (int32_t chunk : {8192, 100, 1}) {
        if (chunk == 1 && channels == 2) continue;
        auto out = limited(in, channels, 44100, chunk);
        int32_t hi = 0, lo = 0;
        for (int32_t v : out) {
          hi = std::max(hi, v);
          lo = std::min(lo, v);
        }
        EXPECT_LE(hi, 524272) << c.name << " ch" << channels << " chunk " << chunk;
        EXPECT_GE(lo, -524288) << c.name << " ch" << channels << " chunk " << chunk;
      }
    }
  }
}

TEST(PeakLimiter, LoudMaterialStaysNearTheCeilingAndTheGainRecoversAfterASpike) {
  // A steady tone at twice full scale comes out just under the ceiling, not far below it.
  std::vector<int32_t> loud(44100);
  for (size_t i = 0; i < loud.size(); ++i) loud[i] = static_cast<int32_t>(1048576.0 * std::sin(i * 0.0627));
  auto out = limited(loud, 1);
  int32_t peak = 0;
  for (size_t i = 5000; i < 40000; ++i) peak = std::max(peak, std::abs(out[i]));
  EXPECT_GT(peak, 524272 * 0.97);
  EXPECT_LE(peak, 524272);

  // One spike in a quiet tone: the tone around it is turned down, and half a second later it is
  // back to exactly what came in.
  std::vector<int32_t> tone(44100);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int32_t>(100000.0 * std::sin(i * 0.05));
  tone[10000] = 4000000;
  out = limited(tone, 1);
  EXPECT_LE(out[10000], 524272);
  EXPECT_LT(std::abs(out[9990]), std::abs(tone[9990]));
  for (size_t i = 0; i < 6000; ++i) ASSERT_EQ(out[i], tone[i]) << i;  // two windows of look-ahead
  for (size_t i = 16000; i < tone.size(); ++i) ASSERT_EQ(out[i], tone[i]) << i;
}

TEST(PeakLimiter, KeepsLengthAndPositionThroughThePumpAndSeeks) {
  std::vector<int32_t> in(30001);
  for (size_t i = 0; i < in.size(); ++i) in[i] = (i % 2 ? 1 : -1) * 900000;
  auto sink = makeSink<VectorSink>(44100, 1);
  HeadlessProgress progress;
  ASSERT_EQ(pumpStream("t", makeSource<VectorSource>(44100, 1, in), sink, progress), TaskResult::Done);
  EXPECT_EQ(static_cast<VectorSink*>(sink.get())->samples.size(), in.size());

  PeakLimiter lim(makeSource<VectorSource>(44100, 1, in), kPeakCeiling);
  EXPECT_EQ(lim.position(), 0);
  EXPECT_EQ(lim.length(), 30001);
  auto whole = readFrames(lim, 30001);
  EXPECT_EQ(lim.position(), 30001);
  lim.seek(5000);
  auto part = readFrames(lim, 100);
  EXPECT_EQ(lim.position(), 5100);
  for (int32_t v : part) EXPECT_LE(std::abs(v), kPeakCeiling);
  EXPECT_EQ(part, std::vector<int32_t>(whole.begin() + 5000, whole.begin() + 5100));  // steady level: same gain
}

TEST(PeakLimiter, WindowGainFormula) {
  EXPECT_EQ(PeakLimiter::windowGain(524272, kPeakCeiling), UNITY_GAIN);
  EXPECT_EQ(PeakLimiter::windowGain(1048544, kPeakCeiling), (int64_t{kPeakCeiling} * 512 / ((1048544 + 64) >> 6)) * 512);
  EXPECT_GT(PeakLimiter::windowGain(int64_t{1} << 31, kPeakCeiling), 0);  // |INT_MIN| does not overflow
}

// A lone spike anywhere in a window, its tail included (630-frame windows at 22050 Hz leave two
// samples after the last group of four), on either side of zero, is seen: the gain comes down
// before it rather than the final clamp cutting it alone.
TEST(PeakLimiter, ASpikeIsSeenWhereverItSitsInItsWindow) {
  for (int32_t rate : {22050, 44100}) {
    const int32_t w = rate / 35;
    for (int32_t at : {0, 1, w - 3, w - 2, w - 1}) {
      for (int32_t spike : {2000000, -2000000}) {
        std::vector<int32_t> in(static_cast<size_t>(w) * 10, 100000);
        const size_t where = static_cast<size_t>(w) * 5 + at;
        in[where] = spike;
        const auto out = limited(in, 1, rate);
        EXPECT_LT(out[where - 1], 99000) << rate << " " << at << " " << spike;
        EXPECT_LE(std::abs(out[where]), 524288) << rate << " " << at << " " << spike;
      }
    }
  }
}
