// The winding source, the loop and the speed change.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/PlayStages.h"
#include "audio/SkipPlayer.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::readFrames;
using tvtest::VectorSource;

namespace {

// A linear congruential generator with a fixed seed. x >> 12 spans 0 to 2^20 − 1, so after
// subtracting 524288 the values cover the 16-bit range scaled by 16, and every call yields the
// same data.
std::vector<int32_t> noiseSamples(int32_t frames, int channels) {
  std::vector<int32_t> s;
  uint32_t x = 12345;
  for (int64_t i = 0; i < int64_t{frames} * channels; ++i) {
    x = x * 1664525u + 1013904223u;
    s.push_back(static_cast<int32_t>(x >> 12) - 524288);
  }
  return s;
}

SourceRef vectorSource(int32_t rate, int channels, std::vector<int32_t> s) {
  return SourceRef(new VectorSource(rate, channels, std::move(s)));
}

}  // namespace

TEST(SkipPlayer, GrainIsANinetiethOfASecondWithinLimits) {
  // The expected values follow rate / 90 rounded down (44100 → 490, 8000 → 88, 48000 → 533). 1000
  // Hz gives 20 instead of 11, and 300000 Hz gives 2730 instead of 3333.
  const struct { int32_t rate, frames; } cases[] = {{44100, 490}, {8000, 88}, {48000, 533}, {1000, 20}, {300000, 2730}};
  for (const auto& c : cases) EXPECT_EQ(skipGrainFrames(c.rate), c.frames) << c.rate;
}

TEST(SkipPlayer, AtSpeedOneItIsTheSourceItself) {
  const auto s = noiseSamples(8000, 2);
  SourceRef src = vectorSource(8000, 2, s);
  SkipPlayer skip(src, 1.0, 1.0);
  // Reads one grain short of the source's end, in pieces of 300 frames, and compares it with the
  // same stretch of the source.
  const auto out = readFrames(skip, 8000 - 88, 300);
  EXPECT_EQ(out, std::vector<int32_t>(s.begin(), s.begin() + out.size()));
}

TEST(SkipPlayer, CrossFadesKeepAConstantSignalConstant) {
  SourceRef src = vectorSource(8000, 1, std::vector<int32_t>(80000, 300000));
  SkipPlayer skip(src, 2.0, 5.0);
  const auto out = readFrames(skip, 6000, 1000);
  // Speeds from 2 up to 5 with a constant 300000 input: each cross-fade may be off by at most 1.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], 300000, 1) << i;
}

TEST(SkipPlayer, SpeedRampsOverEightSecondsOfOutput) {
  SourceRef src = vectorSource(8000, 1, std::vector<int32_t>(10));
  SkipPlayer coarse(src, 0.5, 7.0);
  EXPECT_DOUBLE_EQ(coarse.speedAt(0), 0.5);
  // speedAt takes output frames: 32000 frames at 8000 Hz are 4 s, halfway through the ramp, giving
  // 0.5 + (7 − 0.5) / 2 = 3.75.
  EXPECT_DOUBLE_EQ(coarse.speedAt(32000), 3.75);  // 4000 ms
  EXPECT_DOUBLE_EQ(coarse.speedAt(64000), 7.0);
  // Past 8 s the speed stays at the target.
  EXPECT_DOUBLE_EQ(coarse.speedAt(640000), 7.0);
  SkipPlayer fine(src, -0.1, -3.0);
  EXPECT_DOUBLE_EQ(fine.speedAt(64000), -3.0);
}

TEST(SkipPlayer, TheHeadMovesBySpeedTimesGrainAndStopsAtTheEnds) {
  // A ramp: every output frame tells which source frame it came from (away from the fades).
  std::vector<int32_t> s(80000);
  for (int32_t i = 0; i < 80000; ++i) s[i] = i;
  {
    SourceRef src = vectorSource(8000, 1, s);
    src->seek(1000);
    SkipPlayer fwd(src, 3.0, 3.0);
    // At 8000 Hz a grain is 88 frames, so ten grains are read.
    const auto out = readFrames(fwd, 88 * 10, 88);
    EXPECT_EQ(out[0], 1000);
    // The fourth grain starts 3 × 88 × 3 frames on; its last frame is almost all the new grain.
    EXPECT_NEAR(out[88 * 3 + 87], 1000 + 3 * 264 + 87, 1);
    // Ten grains read put the head nine steps of 3 × 88 = 264 frames on, at 1000 + 2376.
    EXPECT_EQ(fwd.headPosition(), 1000 + 9 * 264);
    // Length reports INT32_MAX while the head can still move; once it hits an end, length equals
    // position.
    EXPECT_EQ(fwd.length(), INT32_MAX);
    readFrames(fwd, 88 * 400, 88);  // runs into the end of the source
    EXPECT_EQ(fwd.headPosition(), 80000);
    EXPECT_EQ(fwd.length(), fwd.position());
  }
  {
    SourceRef src = vectorSource(8000, 1, s);
    src->seek(5000);
    SkipPlayer back(src, -2.0, -2.0);
    readFrames(back, 88 * 2, 88);
    // Two grains at speed −2 move the head back by 2 × 88 = 176 frames; further reads stop it at
    // 0.
    EXPECT_EQ(back.headPosition(), 5000 - 176);
    readFrames(back, 88 * 40, 88);
    EXPECT_EQ(back.headPosition(), 0);
    EXPECT_EQ(back.length(), back.position());
  }
}

TEST(LoopSource, RepeatsItsRangeAfterPlayingOnFromTheStart) {
  std::vector<int32_t> s(100);
  for (int i = 0; i < 100; ++i) s[i] = i;
  SourceRef src = vectorSource(8000, 1, s);
  src->seek(25);
  LoopSource loop(src, 20, 30);
  const auto out = readFrames(loop, 27, 4);
  // From 25 the loop plays on to 29, then 20–29 twice, then 20 and 21: 5 + 20 + 2 = 27 frames,
  // leaving position at 22.
  std::vector<int32_t> want = {25, 26, 27, 28, 29};
  for (int k = 0; k < 2; ++k)
    for (int i = 20; i < 30; ++i) want.push_back(i);
  want.insert(want.end(), {20, 21});
  EXPECT_EQ(out, want);
  EXPECT_EQ(loop.position(), 22);
  EXPECT_EQ(loop.length(), INT32_MAX);
}

TEST(LoopSource, AnEmptyRangeEndsAtOnce) {
  SourceRef src = vectorSource(8000, 1, {});
  LoopSource loop(src, 0, 0);
  EXPECT_EQ(loop.length() - loop.position(), 0);
  std::vector<int32_t> buffer(16, 7);
  loop.read(buffer.data(), 16);  // returns, filled with silence
  EXPECT_EQ(buffer, std::vector<int32_t>(16, 0));
}

TEST(SpeedChange, HalfAndOneAndAHalfSpeedChangeLengthAndPitch) {
  // 500 Hz at 8000 Hz, two seconds.
  std::vector<int32_t> s(16000);
  for (int i = 0; i < 16000; ++i) s[i] = static_cast<int32_t>(std::lround(200000 * std::sin(2 * M_PI * 500 * i / 8000.0)));
  // Half speed doubles the 16000 frames and halves the 500 Hz tone; at 1.5, 16000 / 1.5 = 10666.7
  // rounds to 10667 frames at 750 Hz.
  const struct { double factor; int32_t length; double frequency; } cases[] = {{0.5, 32000, 250}, {1.5, 10667, 750}};
  for (const auto& c : cases) {
    SourceRef fast = changeSpeed(vectorSource(8000, 1, s), c.factor);
    EXPECT_EQ(fast->sampleRate, 8000);
    EXPECT_NEAR(fast->length(), c.length, 1);
    const auto out = readFrames(*fast, fast->length(), 1000);
    // Count rising zero crossings over the middle second.
    int crossings = 0;
    // The window starts a quarter of the output in and spans 8000 frames, one second at 8000 Hz,
    // so the rising crossings counted equal the frequency in Hz.
    const size_t from = out.size() / 4, to = from + 8000;
    for (size_t i = from + 1; i < to; ++i) crossings += out[i - 1] < 0 && out[i] >= 0;
    EXPECT_NEAR(crossings, c.frequency, 2) << c.factor;
  }
  SourceRef same = vectorSource(8000, 1, s);
  // Factor 1 returns the very same source object, not a wrapper.
  EXPECT_EQ(changeSpeed(same, 1.0).get(), same.get());
  EXPECT_DOUBLE_EQ(playSpeedFactor(0), 0.5);
  EXPECT_DOUBLE_EQ(playSpeedFactor(1), 1.0);
  EXPECT_DOUBLE_EQ(playSpeedFactor(2), 1.5);
}
