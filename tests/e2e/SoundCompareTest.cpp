// The playback comparison on made-up captures: the only silence stepped over inside the sound is a
// server underrun that left every sample in place; a gap where the player may have run dry fails.
#include <gtest/gtest.h>

#include <random>

#include "SoundCompare.h"

using namespace e2e;

namespace {

constexpr int32_t kBuffer = 4410;

std::vector<int16_t> noiseFrames(int32_t frames) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> d(-32768, 32767);
  std::vector<int16_t> v;
  for (int32_t i = 0; i < frames * 2; ++i) v.push_back(static_cast<int16_t>(i % 501 == 7 ? -32768 : d(rng)));
  return v;
}

bool same(int16_t a, int16_t b) { return a == b; }

struct GapCase {
  const char* name;
  int32_t gapAt;        // frame of `want` before which the silence lies
  int32_t silent;       // silent frames in the capture there
  int32_t lost;         // frames of `want` missing after the silence (negative: repeated)
  double underrunAt;    // a logged underrun, seconds after the gap's start (99: none)
  int32_t dryRuns;      // what the player counted
  bool steppedOver;
};

}  // namespace

TEST(SoundCompare, OnlyALoggedUnderrunThatKeepsEverySampleIsSteppedOver) {
  const std::vector<int16_t> want = noiseFrames(3 * kBuffer);
  constexpr int32_t kLead = 1000;  // silent frames before the sound in the capture
  constexpr int64_t kFirstFrame = 441000;  // the stretch starts 10 s into the capture
  const GapCase cases[] = {
      {"an underrun inside a buffer", 1103, 220, 0, 0.002, 0, true},
      {"an underrun inside a buffer, the player ran dry elsewhere", 1103, 220, 0, 0.002, 1, true},
      {"an underrun logged a little before its silence", 5000, 220, 0, -0.03, 0, true},
      {"a long underrun logged within its silence", 9000, 3080, 0, 0.04, 0, true},
      {"an underrun at a buffer boundary, the player never ran dry", kBuffer, 220, 0, 0.002, 0, true},
      {"silence with no underrun logged", 1103, 220, 0, 99, 0, false},
      {"an underrun logged a second away", 1103, 220, 0, 1.0, 0, false},
      {"an underrun at a buffer boundary after the player ran dry", kBuffer, 220, 0, 0.002, 1, false},
      {"an underrun at the first frame after the player ran dry", 0, 220, 0, 0.002, 1, false},
      {"samples lost under the silence", 1103, 220, 30, 0.002, 0, false},
      {"samples repeated after the silence", 1103, 220, -30, 0.002, 0, false},
      {"silence in place of samples", 1103, 220, 220, 0.002, 0, false},
  };
  for (const GapCase& g : cases) {
    SCOPED_TRACE(g.name);
    Heard heard;
    heard.firstFrame = kFirstFrame;
    auto& s = heard.samples;
    s.assign(kLead * 2, 0);
    s.insert(s.end(), want.begin(), want.begin() + g.gapAt * 2);
    s.insert(s.end(), static_cast<size_t>(g.silent) * 2, 0);
    s.insert(s.end(), want.begin() + (g.gapAt + g.lost) * 2, want.end());
    s.insert(s.end(), 500 * 2, 0);  // silence after the last sample is allowed
    const double gapSeconds = static_cast<double>(kFirstFrame + kLead + g.gapAt) / kCaptureRate;
    std::vector<double> log = {gapSeconds - 3.0, gapSeconds + 5.0};
    if (g.underrunAt != 99) log.push_back(gapSeconds + g.underrunAt);
    const Comparison c = compareHeard(heard, kLead, want, same, log, kBuffer, g.dryRuns);
    EXPECT_EQ(c.misses == 0, g.steppedOver) << c.firstMiss;
    if (g.steppedOver)
      EXPECT_EQ(c.underruns, std::to_string(g.silent) + " silent frames before frame " + std::to_string(g.gapAt) + " (" +
                                   std::to_string(gapSeconds).substr(0, 7) + " s)");
    else
      EXPECT_EQ(c.underruns, "");
  }
}

TEST(SoundCompare, WithoutALogEverySilenceInsideFailsAndACleanCapturePasses) {
  const std::vector<int16_t> want = noiseFrames(kBuffer);
  Heard clean;
  clean.samples.assign(64, 0);
  clean.samples.insert(clean.samples.end(), want.begin(), want.end());
  clean.samples.insert(clean.samples.end(), 64, 0);
  const Comparison ok = compareHeard(clean, 32, want, same, {}, kBuffer, 0);
  EXPECT_EQ(ok.misses, 0u) << ok.firstMiss;

  Heard gap = clean;
  gap.samples.insert(gap.samples.begin() + 64 + 2 * 300, 2 * 220, 0);
  const Comparison bad = compareHeard(gap, 32, want, same, {}, kBuffer, 0);
  // Every sample from the gap on is displaced, and the message names the place.
  EXPECT_GE(bad.misses, want.size() - 2 * 300 - 2);
  EXPECT_NE(bad.firstMiss.find("first miss at frame 300 of 4410"), std::string::npos) << bad.firstMiss;
  EXPECT_NE(bad.firstMiss.find("220 silent frames there (no underrun logged then)"), std::string::npos) << bad.firstMiss;

  // A capture that ends early misses the rest.
  Heard shortened = clean;
  shortened.samples.resize(64 + 2 * 4000);
  EXPECT_EQ(compareHeard(shortened, 32, want, same, {}, kBuffer, 0).misses, want.size() - 2 * 4000);
}

TEST(SoundCompare, TheServerLogGivesTheTimesOfItsUnderruns) {
  const std::string log =
      "(   0.001|   0.000) D: [pipe-sink] module-pipe-sink.c: Thread (use timing) starting up\n"
      "(   9.754|   0.066) D: [pipe-sink] protocol-native.c: Implicit underrun of 'audio stream #1'\n"
      "(   9.756|   0.001) D: [pipe-sink] protocol-native.c: Requesting rewind due to end of underrun.\n"
      "(  12.518|   2.762) D: [pipe-sink] protocol-native.c: Underrun of 'audio stream #2', 0 bytes in queue.\n"
      "(1234.500|   0.000) D: [pipe-sink] protocol-native.c: Implicit underrun of 'x'";
  EXPECT_EQ(underrunTimes(log), (std::vector<double>{9.754, 12.518, 1234.5}));
  EXPECT_TRUE(underrunTimes("W: [pulseaudio] main.c: Implicit underrun of 'no time'\n").empty());
}
