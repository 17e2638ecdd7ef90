// The filters and dynamics effects through `trelvox-cli effect` against sox on the same files:
// the high-pass against `highpass`, the equaliser against `fir` with the same 4095 taps, vocal
// reduction against `remix 1,2i`. Whole files are compared, ends included, in 16-bit steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/Ci.h"
#include "core/File.h"
#include "effects/EffectCatalog.h"
#include "effects/EffectRender.h"
#include "effects/EqCurve.h"
#include "formats/AudioFile.h"
#include "store/BlockStreams.h"
#include "pipeline/Pump.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

class FilterInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tvtest::haveTool("sox")) {
      if (tvtest::underCi()) FAIL() << "sox missing";
      GTEST_SKIP() << "sox missing";
    }
  }
  int cli(const std::string& args) {
    const char* exe = std::getenv("TV_CLI");
    return tvtest::runCommand(std::string(exe ? exe : "trelvox-cli") + " effect " + args + " 2>/dev/null");
  }
  int sox(const std::string& args) { return tvtest::runCommand("sox -D -R " + args + " 2>/dev/null"); }
  static std::vector<int32_t> samples(const std::string& path) {
    SourceRef s = openAudioSource(path);
    return s->status == kSourceReady ? tvtest::readAll(*s) : std::vector<int32_t>{};
  }
  // Largest difference in 16-bit steps between two 16-bit files of the same length.
  static int64_t worstStep(const std::string& a, const std::string& b) {
    const auto x = samples(a), y = samples(b);
    EXPECT_FALSE(x.empty());
    EXPECT_EQ(x.size(), y.size());
    int64_t worst = 0;
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) worst = std::max<int64_t>(worst, std::llabs(int64_t{x[i]} - y[i]) / 16);
    return worst;
  }
  // Broadband noise over a low tone, clipped, then brought to `peakDb` so that the filtered
  // result still fits 16 bits (sox clips it, the copy loop limits it: both would be right).
  std::string material(const std::string& peakDb) {
    const std::string f = dir.file("in" + peakDb + ".wav");
    EXPECT_EQ(sox("-n -r 44100 -c 2 -b 16 " + f + " synth 3 whitenoise synth 3 sine mix 60 vol 0.7 gain 4 gain -n " + peakDb), 0);
    return f;
  }
  tvtest::ScratchDir dir;
};

}  // namespace

TEST_F(FilterInteropTest, HighPassMatchesSoxHighpass) {
  const std::string in = material("-3");
  for (int hz : {20, 50, 250}) {
    const std::string ours = dir.file("hp.wav"), theirs = dir.file("sox-hp.wav");
    ASSERT_EQ(cli(in + " " + ours + " highpass LowCutFreq=" + std::to_string(hz)), 0);
    ASSERT_EQ(sox(in + " " + theirs + " highpass " + std::to_string(hz)), 0);
    EXPECT_LE(worstStep(ours, theirs), 2) << hz << " Hz";
  }
}

TEST_F(FilterInteropTest, EqualiserMatchesSoxFirWithTheSameTaps) {
  const std::string in = material("-9");
  const EnvelopePoints curve = {{0, 30}, {10, 250}, {60, 128}, {110, 0}, {140, 200}, {255, 90}};
  const EqCoefficients h = eqCoefficients(eqResponse(curve, 44100));
  const std::string taps = dir.file("taps.txt");
  {
    FILE* f = std::fopen(taps.c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (int k = -(kEqBins - 1); k < kEqBins; ++k) std::fprintf(f, "%.17g\n", h[static_cast<size_t>(std::abs(k))] / 32768.0);
    std::fclose(f);
  }
  const std::string ours = dir.file("eq.wav"), theirs = dir.file("sox-eq.wav");
  ASSERT_EQ(cli(in + " " + ours + " eq Points=" + pointsText(curve)), 0);
  ASSERT_EQ(sox(in + " " + theirs + " fir " + taps), 0);
  EXPECT_LE(worstStep(ours, theirs), 1);
}

TEST_F(FilterInteropTest, VocalReductionEqualsSoxRemixLeftMinusRight) {
  // Two different noises at −7 dB each, so that left − right still fits 16 bits.
  const std::string in = dir.file("lr.wav");
  ASSERT_EQ(sox("-n -r 44100 -c 2 -b 16 " + in + " synth 3 whitenoise pinknoise gain -n -7"), 0);
  const std::string ours = dir.file("vr.wav"), theirs = dir.file("sox-vr.wav");
  ASSERT_EQ(cli(in + " " + ours + " vocalreduction"), 0);
  ASSERT_EQ(sox(in + " " + theirs + " remix 1,2i"), 0);
  const auto x = samples(ours), y = samples(theirs);
  ASSERT_EQ(x.size(), 2 * y.size());
  size_t differ = 0;
  for (size_t i = 0; i < y.size(); ++i) differ += (x[2 * i] != y[i]) + (x[2 * i + 1] != y[i]);
  EXPECT_EQ(differ, 0u);
}

TEST_F(FilterInteropTest, NoiseReductionTakesItsSampleFromAFile) {
  const std::string noise = dir.file("noise.wav"), in = dir.file("tone.wav"), out = dir.file("nr.wav");
  ASSERT_EQ(sox("-n -r 44100 -c 1 -b 16 " + noise + " synth 3 whitenoise vol 0.05"), 0);
  ASSERT_EQ(sox("-n -r 44100 -c 1 -b 16 " + in + " synth 4 whitenoise vol 0.05 synth 4 sine mix 1000 vol 0.5"), 0);
  ASSERT_EQ(cli(in + " " + out + " noisereduction NoiseSample=" + noise), 0);
  const auto x = samples(in), y = samples(out);
  ASSERT_EQ(x.size(), y.size());
  // The tone stays while the noise goes: less energy left, but not much less than the tone's.
  double ex = 0, ey = 0;
  for (size_t i = 0; i < x.size(); ++i) ex += double(x[i]) * x[i], ey += double(y[i]) * y[i];
  EXPECT_LT(ey, ex);
  EXPECT_GT(ey, 0.9 * ex * (0.5 * 0.5 / 2) / (0.5 * 0.5 / 2 + 0.05 * 0.05 / 3));
  // A long sample is refused, and so is a sample of another rate.
  const std::string longNoise = dir.file("long.wav"), other = dir.file("n8k.wav");
  ASSERT_EQ(sox("-n -r 44100 -c 1 -b 16 " + longNoise + " synth 9 whitenoise vol 0.05"), 0);
  ASSERT_EQ(sox("-n -r 8000 -c 1 -b 16 " + other + " synth 2 whitenoise vol 0.05"), 0);
  EXPECT_EQ(cli(in + " " + dir.file("x.wav") + " noisereduction NoiseSample=" + longNoise), 2);
  EXPECT_EQ(cli(in + " " + dir.file("x.wav") + " noisereduction NoiseSample=" + other), 2);
  EXPECT_FALSE(fileExists(dir.file("x.wav")));
}

namespace {

// The editor's render of the same file and parameters (loaded into blocks, rendered, saved as
// 16-bit WAV), for comparison with the command line's.
class FilterCliEditorTest : public tvtest::StoreTest {
 protected:
  std::vector<int32_t> editor(const std::string& in, const std::string& name, EffectArgs args, int32_t start, int32_t end) {
    const EffectEntry& entry = *findEffect(name);
    sanitize(entry, args);
    Sound sound;
    HeadlessProgress p;
    EXPECT_EQ(pumpIntoSound("load", sound, openAudioSource(in), p), TaskResult::Done);
    auto fx = entry.make(args);
    EXPECT_EQ(renderSelection(sound, start, end < 0 ? soundLength(sound) : end, *fx, p), TaskResult::Done);
    const std::string out = dir.file("editor.wav");
    {
      SinkRef sink = createAudioSink(out, sound.sampleRate, sound.channels);
      EXPECT_EQ(pumpStream("save", openBlockReader(sound), sink, p), TaskResult::Done);
      sink->finish();
    }
    SourceRef s = openAudioSource(out);
    return tvtest::readAll(*s);
  }
};

}  // namespace

TEST_F(FilterCliEditorTest, CommandLineEqualsTheEditorsRender) {
  if (!tvtest::haveTool("sox")) GTEST_SKIP() << "sox missing";
  const std::string in = dir.file("in.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D -R -n -r 44100 -c 2 -b 16 " + in +
                               " synth 3 whitenoise synth 3 sine mix 300 vol 0.7 gain 3 2>/dev/null"),
            0);
  const struct {
    const char* cliArgs;
    const char* name;
    EffectArgs args;
    int32_t start, end;
  } cases[] = {
      {"eq Points=0:200,40:30,255:128 Start=3000 End=100000", "eq", {{0}, {{0, 200}, {40, 30}, {255, 128}}}, 3000, 100000},
      {"highpass LowCutFreq=120 Start=100 End=60000", "highpass", {{120}, {}}, 100, 60000},
      {"distortion Degree=0.6 Level=-6", "distortion", {{600, -6}, {}}, 0, -1},
      {"compressor CompressorThreshold=-20 CompressorRatio=3 CompressorLimit=6", "compressor", {{-20, 3, 6}, {}}, 0, -1},
      {"noisegate NoiseGateLevel=-20 Start=5000 End=120000", "noisegate", {{-20}, {}}, 5000, 120000},
      {"noisereduction SSNoiseThreshold=20", "noisereduction", {{20}, {}}, 0, -1},
      {"telephone Start=40000", "telephone", {}, 40000, -1},
  };
  const char* exe = std::getenv("TV_CLI");
  for (const auto& c : cases) {
    const std::string out = dir.file("cli.wav");
    ASSERT_EQ(tvtest::runCommand(std::string(exe ? exe : "trelvox-cli") + " effect " + in + " " + out + " " + c.cliArgs), 0) << c.cliArgs;
    SourceRef s = openAudioSource(out);
    const auto ours = tvtest::readAll(*s);
    const auto want = editor(in, c.name, c.args, c.start, c.end);
    ASSERT_EQ(ours.size(), want.size()) << c.cliArgs;
    EXPECT_TRUE(ours == want) << c.cliArgs;
  }
}
