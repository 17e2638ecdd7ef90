// `trelvox-cli effect` against the editor's own render of the same file and parameters (loaded
// into blocks, rendered, saved), and against sox where sox has the same effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <cstdlib>

#include "support/Ci.h"
#include "core/File.h"
#include "effects/EffectCatalog.h"
#include "effects/EffectRender.h"
#include "formats/AudioFile.h"
#include "store/BlockStreams.h"
#include "pipeline/Pump.h"
#include "interop/InteropTools.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

struct CliRun {
  int code;
  std::string err;
};

class EffectCliTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    for (const char* tool : {"sox", "espeak-ng"})
      if (!tvtest::haveTool(tool)) {
        if (tvtest::underCi()) FAIL() << tool << " missing";
        GTEST_SKIP() << tool << " missing";
      }
  }
  CliRun cli(const std::string& args) {
    const char* exe = std::getenv("TV_CLI");
    const std::string e = dir.file("stderr.txt");
    // A working folder of its own: the effect streams from file to file and must never create it.
    const int code = tvtest::runCommand("TRELVOX_WORKDIR=" + dir.file("cli-work") + " " + std::string(exe ? exe : "trelvox-cli") +
                                        " effect " + args + " 2>" + e);
    auto err = tvtest::readFileBytes(e);
    return {code, std::string(err.begin(), err.end())};
  }
  // Every sample of an audio file, through our reader.
  static std::vector<int32_t> samples(const std::string& path, int* channels = nullptr) {
    SourceRef s = openAudioSource(path);
    if (channels) *channels = s->channels;
    return s->status == kSourceReady ? tvtest::readAll(*s) : std::vector<int32_t>{};
  }
  // What the editor makes of the file: loaded into a block, the effect rendered over [start, end),
  // saved as 16-bit WAV the way documents are saved.
  std::vector<int32_t> editor(const std::string& in, const std::string& name, const EffectArgs& given, int32_t start,
                              int32_t end) {
    const EffectEntry& entry = *findEffect(name);
    EffectArgs args = given;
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
    return samples(out);
  }
  std::string noiseFile() {
    // Broadband noise with a clipped stretch and a DC shift, stereo 44.1 kHz.
    const std::string f = dir.file("noise.wav");
    EXPECT_EQ(tvtest::runCommand("sox -D -R -n -r 44100 -c 2 -b 16 " + f +
                                 " synth 4 whitenoise synth 4 pinknoise mix vol 0.6 dcshift 0.05 gain 1 2>/dev/null"),
              0);
    return f;
  }
  std::string speechFile() {
    const std::string raw = dir.file("speech-raw.wav"), f = dir.file("speech.wav");
    EXPECT_EQ(tvtest::runCommand("espeak-ng -w " + raw +
                                 " 'Bonjour. Ceci est un essai du controle automatique. La voix est forte, puis tres faible.'"),
              0);
    // A loud first half and a soft second half, as a badly recorded interview would be.
    const std::string loud = dir.file("loud.wav"), soft = dir.file("soft.wav");
    const std::string shape = " -r 44100 -c 2 -b 16 ";
    EXPECT_EQ(tvtest::runCommand("sox -D -R " + raw + shape + loud + " gain -n -2 2>/dev/null"), 0);
    EXPECT_EQ(tvtest::runCommand("sox -D -R " + raw + shape + soft + " gain -n -24 2>/dev/null"), 0);
    EXPECT_EQ(tvtest::runCommand("sox -D -R " + loud + " " + soft + " " + f + " 2>/dev/null"), 0);
    return f;
  }
};

}  // namespace

TEST_F(EffectCliTest, EachFamilyEqualsTheEditorsRender) {
  const std::string noise = noiseFile(), speech = speechFile();
  const struct {
    const char* file;
    const char* cliArgs;
    const char* name;
    EffectArgs args;
    int32_t start, end;
  } cases[] = {
      {"noise", "amplify AmplifyGain=-250 Start=1000 End=90000", "amplify", {{-250}, {}}, 1000, 90000},
      {"noise", "normalize NormalizePeakLevel=75", "normalize", {{75}, {}}, 0, -1},
      {"noise", "envelope Points=0:0,60:255,60:20,255:128 Start=500 End=150000", "envelope",
       {{}, {{0, 0}, {60, 255}, {60, 20}, {255, 128}}}, 500, 150000},
      {"noise", "fadeoutcut Start=20000 End=60000", "fadeoutcut", {}, 20000, 60000},
      {"noise", "crossfade FadeInTimeMS=200 GapTimeMS=100 Start=30000 End=120000", "crossfade", {{200, 300, 100}, {}}, 30000, 120000},
      {"noise", "reverse Start=7 End=170000", "reverse", {}, 7, 170000},
      {"noise", "dcoffset", "dcoffset", {}, 0, -1},
      {"noise", "pan StereoPan=30", "pan", {{30}, {}}, 0, -1},
      {"speech", "agc", "agc", {}, 0, -1},
      {"speech", "echo EchoTime=400 EchoGain=60 Start=2000", "echo", {{400, 60}, {}}, 2000, -1},
      {"noise", "reverb ReverbLevel=75 ReverbTime=500", "reverb", {{75, 500}, {}}, 0, -1},
      {"noise", "flanger Mod=1.5 Depth=70 End=100000", "flanger", {{5, 1500, 70, 75}, {}}, 0, 100000},
      {"speech", "chorus Time=65 Gain=80", "chorus", {{65, 500, 5, 80}, {}}, 0, -1},
      {"speech", "tempo ConstPitchSpeed=150 Start=20000 End=200000", "tempo", {{150}, {}}, 20000, 200000},
      {"speech", "pitch ConstSpeedPitch=200", "pitch", {{200}, {}}, 0, -1},
      {"noise", "speed SpSpeedPitch=75 Start=1000", "speed", {{75}, {}}, 1000, -1},
  };
  for (const auto& c : cases) {
    const std::string in = std::string(c.file) == "noise" ? noise : speech;
    const std::string out = dir.file("cli.wav");
    CliRun r = cli(in + " " + out + " " + c.cliArgs);
    ASSERT_EQ(r.code, 0) << c.cliArgs << ": " << r.err;
    const auto ours = samples(out);
    const auto want = editor(in, c.name, c.args, c.start, c.end);
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(ours.size(), want.size()) << c.cliArgs;
    EXPECT_TRUE(ours == want) << c.cliArgs;
    EXPECT_FALSE(ours == samples(in)) << c.cliArgs << " changed nothing";
  }
  EXPECT_FALSE(fileExists(dir.file("cli-work"))) << "no block store for a single effect";
}

namespace {

// A WAV file's 16-bit samples as sox decodes them.
std::vector<int16_t> soxSamples(const std::string& path) {
  return tvtest::s16FromBytes(tvtest::captureOutput("sox " + path + " -t raw -e signed -b 16 -L - 2>/dev/null"));
}

// The largest difference between two files' samples, in 16-bit steps; INT32_MAX when the lengths
// differ or nothing was decoded.
int32_t largestDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  if (a.size() != b.size() || a.empty()) return INT32_MAX;
  int32_t most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int32_t{a[i]} - int32_t{b[i]}));
  return most;
}

int32_t peakOf(const std::vector<int16_t>& v) {
  int32_t p = 0;
  for (int16_t s : v) p = std::max(p, std::abs(int32_t{s}));
  return p;
}

}  // namespace

// Amplify and Normalise change gains only, but the gain is applied exactly: a whole file of pink
// noise halved by the command line and by the editor equals sox's halving to one 16-bit step, and
// a file at −6 dBFS normalised to 100 % peaks at full scale, with the percentage sox is given.
TEST_F(EffectCliTest, AmplifyAndNormaliseAreExactGainsLikeSox) {
  const std::string pink = dir.file("pink.wav"), half = dir.file("pink-half.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D -R -n -r 44100 -c 2 -b 16 " + pink + " synth 6 pinknoise gain -n -0.5 2>/dev/null"), 0);
  ASSERT_EQ(tvtest::runCommand("sox -D " + pink + " " + half + " vol 0.5"), 0);
  const auto soxHalf = soxSamples(half);
  ASSERT_GT(peakOf(soxHalf), 14000);  // loud enough for a 9-bit gain to show

  ASSERT_EQ(cli(pink + " " + dir.file("cli-half.wav") + " amplify AmplifyGain=50").code, 0);
  EXPECT_LE(largestDifference(soxSamples(dir.file("cli-half.wav")), soxHalf), 1) << "trelvox-cli";
  editor(pink, "amplify", {{50}, {}}, 0, -1);
  EXPECT_LE(largestDifference(soxSamples(dir.file("editor.wav")), soxHalf), 1) << "editor";

  // −6 dBFS: Normalise computes 524272 × 100 div peak percent; sox applies the same percentage.
  const std::string quiet = dir.file("quiet.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D -R -n -r 44100 -c 2 -b 16 " + quiet + " synth 6 pinknoise gain -n -6 2>/dev/null"), 0);
  const auto in = soxSamples(quiet);
  int32_t hi = 0, lo = 0;
  for (int16_t s : in) hi = std::max<int32_t>(hi, s), lo = std::min<int32_t>(lo, s);
  const int64_t peak = std::max(int64_t{hi}, -int64_t{lo}) * 16;
  const int64_t percent = 100 * 524272 / peak;
  ASSERT_GT(percent, 190);
  const std::string soxLoud = dir.file("quiet-sox.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D " + quiet + " " + soxLoud + " vol " + std::to_string(percent / 100.0)), 0);
  const auto want = soxSamples(soxLoud);
  ASSERT_EQ(cli(quiet + " " + dir.file("cli-norm.wav") + " normalize NormalizePeakLevel=100").code, 0);
  editor(quiet, "normalize", {{100}, {}}, 0, -1);
  for (const char* made : {"cli-norm.wav", "editor.wav"}) {
    const auto got = soxSamples(dir.file(made));
    EXPECT_LE(largestDifference(got, want), 1) << made;
    const double db = 20 * std::log10(peakOf(got) / 32768.0);
    EXPECT_GE(db, -0.1) << made;
    EXPECT_LE(db, 0.0) << made;
  }
}

TEST_F(EffectCliTest, ReverseIsSoxReverseAndDcOffsetLeavesNoMean) {
  const std::string noise = noiseFile();
  ASSERT_EQ(cli(noise + " " + dir.file("rev.wav") + " reverse").code, 0);
  ASSERT_EQ(tvtest::runCommand("sox " + noise + " " + dir.file("soxrev.wav") + " reverse"), 0);
  EXPECT_TRUE(samples(dir.file("rev.wav")) == samples(dir.file("soxrev.wav")));

  ASSERT_EQ(cli(noise + " " + dir.file("dc.wav") + " dcoffset").code, 0);
  const auto before = samples(noise), after = samples(dir.file("dc.wav"));
  for (int c = 0; c < 2; ++c) {
    double m0 = 0, m1 = 0;
    for (size_t i = static_cast<size_t>(c); i < before.size(); i += 2) m0 += before[i], m1 += after[i];
    m0 /= before.size() / 2.0;
    m1 /= after.size() / 2.0;
    EXPECT_GT(std::abs(m0), 20000);  // the 0.05 shift, on the ×16 scale
    EXPECT_LT(std::abs(m1), 16.0);   // less than one 16-bit step left
  }
}

TEST_F(EffectCliTest, RefusalsExitTwoAndLeaveNoFile) {
  const std::string noise = noiseFile();
  const std::string out = dir.file("never.wav");
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"amplify AmplifyGain=401", "hors limites"},
      {"normalize NormalizePeakLevel=-1", "hors limites"},
      {"amplify Gain=50", "Paramètre inconnu"},
      {"amplify AmplifyGain=abc", "hors limites"},
      {"envelope Points=0:0", "Liste de points invalide"},
      {"reverse Start=10 End=5", "Plage invalide"},
      {"reverse End=999999999", "Plage invalide"},
      {"flange", "Effet inconnu"},
      {"echo EchoGain=100", "hors limites"},
      {"flanger Mod=nan", "hors limites"},
      {"chorus Mod=2.5", "hors limites"},
      {"chorus Mod=1e308", "hors limites"},
      {"tempo ConstPitchSpeed=301", "hors limites"},
      {"speed SpSpeedPitch=0", "hors limites"},
      {"rate ConvertSampleRate=0", "hors limites"},
      {"channels ConvertChannel=3", "hors limites"},
      {"crossfade FadeInTimeMS=-5", "hors limites"},
  };
  for (const auto& c : cases) {
    CliRun r = cli(noise + " " + out + " " + c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_FALSE(fileExists(out)) << c.args;
  }
  ASSERT_EQ(tvtest::runCommand("sox " + noise + " -c 1 " + dir.file("mono.wav") + " remix 1"), 0);
  CliRun r = cli(dir.file("mono.wav") + " " + out + " pan");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("stéréo"), std::string::npos);
  r = cli(dir.file("missing.wav") + " " + out + " reverse");
  EXPECT_EQ(r.code, 2);
}

TEST_F(EffectCliTest, RateAndChannelsAgreeWithSox) {
  // Speech kept below 3 kHz, inside the pass band of every conversion below, so the two differ only
  // by what each filter leaves in its pass band.
  const std::string speech = dir.file("band.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D " + speechFile() + " -b 24 " + speech + " sinc -a 120 -3000 2>/dev/null"), 0);
  const std::string ours = dir.file("ours.wav"), theirs = dir.file("sox.wav");
  for (int32_t rate : {48000, 22050, 8000}) {
    CliRun r = cli(speech + " " + ours + " rate ConvertSampleRate=" + std::to_string(rate) + " --format pcm24");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(tvtest::runCommand("sox -D " + speech + " -b 24 " + theirs + " rate -v " + std::to_string(rate)), 0);
    int channels = 0;
    const auto a = samples(ours, &channels), b = samples(theirs);
    ASSERT_EQ(channels, 2);
    EXPECT_NEAR(double(a.size()), double(b.size()), 2.0) << rate;
    // Speech sits well inside both pass bands: the two conversions agree to far below 16 bits.
    double signal = 0, error = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      signal += double(b[i]) * b[i];
      error += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    }
    EXPECT_GT(10 * std::log10(signal / error), 90.0) << rate;
  }
  CliRun r = cli(speech + " " + ours + " channels ConvertChannel=1 --format pcm24");
  ASSERT_EQ(r.code, 0) << r.err;
  int channels = 0;
  const auto mono = samples(ours, &channels), stereo = samples(speech);
  EXPECT_EQ(channels, 1);
  ASSERT_EQ(mono.size() * 2, stereo.size());
  for (size_t i = 0; i < mono.size(); ++i) ASSERT_EQ(mono[i], stereo[2 * i]);  // the left channel
}

namespace {

// The period of the strongest repetition between 2 and 20 ms (autocorrelation over the middle half
// of channel 0), in frames, refined by a parabola through the peak.
double periodFrames(const std::vector<int32_t>& v, int channels, int32_t rate) {
  const size_t frames = v.size() / channels, a = frames / 4, b = 3 * frames / 4;
  std::vector<double> r(static_cast<size_t>(rate / 50) + 2, 0.0);
  const size_t first = static_cast<size_t>(rate / 500);
  for (size_t lag = first; lag < r.size(); ++lag) {
    double s = 0;
    for (size_t i = a; i < b; ++i) s += double(v[i * channels]) * v[(i + lag) * channels];
    r[lag] = s;
  }
  // The first local maximum within 10 % of the largest (not a multiple of the period).
  const double most = *std::max_element(r.begin() + static_cast<ptrdiff_t>(first), r.end());
  for (size_t lag = first + 1; lag + 1 < r.size(); ++lag)
    if (r[lag] >= 0.9 * most && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      const double d = r[lag - 1] - 2 * r[lag] + r[lag + 1];
      return lag + (d != 0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / d : 0.0);
    }
  return 0;
}

double rmsOf(const std::vector<int32_t>& v) {
  double s = 0;
  for (int32_t x : v) s += double(x) * x;
  return std::sqrt(s / double(std::max<size_t>(v.size(), 1)));
}

}  // namespace

TEST_F(EffectCliTest, TempoAndPitchAgreeWithSoxOnLengthPitchAndLevel) {
  // A voiced sound with a clear period (a 150 Hz pulse train through a resonance) and speech.
  const std::string voiced = dir.file("voiced.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D -n -r 44100 -c 2 -b 16 " + voiced +
                               " synth 3 square 150 lowpass 1500 gain -n -6 2>/dev/null"),
            0);
  const std::string speech = speechFile();
  const std::string ours = dir.file("ours.wav"), theirs = dir.file("sox.wav");
  const struct {
    const char* ourArgs;
    const char* soxArgs;
    double pitch;  // expected ratio of the periods (input / output)
  } cases[] = {
      {"tempo ConstPitchSpeed=50", "tempo 0.5", 1.0},
      {"tempo ConstPitchSpeed=150", "tempo 1.5", 1.0},
      {"pitch ConstSpeedPitch=200", "pitch 1200", 2.0},
      {"pitch ConstSpeedPitch=75", "pitch -498.04", 0.75},
  };
  for (const std::string& in : {voiced, speech}) {
    const auto original = samples(in);
    const double inPeriod = periodFrames(original, 2, 44100);
    for (const auto& c : cases) {
      CliRun r = cli(in + " " + ours + " " + c.ourArgs);
      ASSERT_EQ(r.code, 0) << r.err;
      ASSERT_EQ(tvtest::runCommand("sox -D " + in + " " + theirs + " " + c.soxArgs + " 2>/dev/null"), 0);
      const auto a = samples(ours), b = samples(theirs);
      // Lengths within one synthesis hop (256 frames at 44.1 kHz) of sox's.
      EXPECT_NEAR(double(a.size() / 2), double(b.size() / 2), 256.0) << c.ourArgs;
      // Levels within 1 dB on the steady sound. On speech the long frames (93 ms) overlap sixteen
      // times and a gliding voice adds up a little less than in phase: up to 2 dB below sox's.
      const double db = 20 * std::log10(rmsOf(a) / rmsOf(b));
      if (in == voiced) {
        EXPECT_NEAR(db, 0.0, 1.0) << c.ourArgs;
      } else {
        EXPECT_NEAR(db, -0.5, 1.5) << c.ourArgs;
      }
      if (in == voiced) {  // the period moves by the pitch factor, as sox's does, within 1 %
        EXPECT_NEAR(inPeriod / periodFrames(a, 2, 44100), c.pitch, c.pitch * 0.01) << c.ourArgs;
        EXPECT_NEAR(inPeriod / periodFrames(b, 2, 44100), c.pitch, c.pitch * 0.01) << c.ourArgs << " (sox)";
      }
    }
  }
}

// `effect --list` shows the rows the command line can name, in the catalog's order, one line each,
// and none of the editor's own variants (rows without a command-line name).
TEST(EffectCliList, OneLinePerNamedRowInCatalogOrder) {
  tvtest::ScratchDir dir;
  const char* exe = std::getenv("TV_CLI");
  const std::string out = dir.file("list.txt");
  ASSERT_EQ(tvtest::runCommand(std::string(exe ? exe : "trelvox-cli") + " effect --list >" + out), 0);
  const auto bytes = tvtest::readFileBytes(out);
  std::vector<std::string> names;
  std::string line;
  for (char ch : bytes) {
    if (ch != '\n') {
      line += ch;
      continue;
    }
    names.push_back(line.substr(0, line.find(' ')));
    line.clear();
  }
  EXPECT_TRUE(line.empty()) << "an unfinished last line";
  std::vector<std::string> expected;
  for (const EffectEntry& e : effectCatalog())
    if (e.cliName) expected.push_back(e.cliName);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(names.front(), "amplify");
  EXPECT_EQ(names.back(), "channels");
}
