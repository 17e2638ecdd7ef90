// `trelvox-cli spectrum` and `trelvox-cli spectrogram` against numpy computing the same formulas on
// the same samples (tests/interop/analysis_reference.py): noise, speech, tones and silence, mono and
// stereo, at 8, 8000, 44100 and 96000 Hz. The spectrum must agree to the byte and the picture to the
// pixel (a value on a rounding edge within floating-point error may go either way).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/Ci.h"
#include "InteropTools.h"
#include "support/TestSupport.h"

namespace {

// The numpy reference script sits in the interop folder, found from the test data directory's
// parent rather than from the working directory.
const std::string kReference = std::string(TV_TEST_DATA_DIR) + "/../interop/analysis_reference.py";

// The TV_CLI environment variable names the binary under test; without it the command is resolved
// through PATH.
std::string cliPath() {
  const char* exe = std::getenv("TV_CLI");
  return exe ? exe : "trelvox-cli";
}

// Debian's interpreter, which has python3-numpy (a python3 found first on PATH may not).
std::string python() { return tvtest::runCommand("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3"; }

// Splits captured output at newlines; a final newline does not add an empty last line, so 2048
// bins with trailing newlines give exactly 2048 entries.
std::vector<std::string> lines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> out;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Splits on any run of whitespace, so column alignment or padding in either program's output
// cannot cause a mismatch.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

class AnalysisInteropTest : public ::testing::Test {
 protected:
  // Missing tools skip the test locally but fail it under CI; FAIL() returns from SetUp, so the
  // skip after it is only reached outside CI.
  void SetUp() override {
    for (const char* tool : {"sox", "espeak-ng"})
      if (!tvtest::haveTool(tool)) {
        if (tvtest::underCi()) FAIL() << tool << " missing";
        GTEST_SKIP() << tool << " missing";
      }
    // Probes numpy with the same interpreter python() later runs, so a numpy installed for another
    // python3 does not count.
    if (tvtest::runCommand(python() + " -c 'import numpy' 2>/dev/null") != 0) {
      if (tvtest::underCi()) FAIL() << "numpy missing";
      GTEST_SKIP() << "numpy missing (python3-numpy)";
    }
  }
  // sox [input and output options] FILE [effects]
  std::string make(const std::string& name, const std::string& options, const std::string& effects = "") {
    const std::string f = dir.file(name);
    // Options go before the file name and effects after it. -D turns dithering off and -R makes
    // sox repeatable, so reruns give the same samples. EXPECT records a failed sox run but still
    // returns the path.
    EXPECT_EQ(tvtest::runCommand("sox -D -R " + options + " " + f + " " + effects + " 2>/dev/null"), 0) << options;
    return f;
  }
  std::string speech(const std::string& name, const std::string& format) {
    // espeak-ng writes one shared raw file, overwritten on each call; make() then passes it as the
    // input, so `format` becomes the output options (rate, channels, bits).
    const std::string raw = dir.file("speech-raw.wav");
    EXPECT_EQ(tvtest::runCommand("espeak-ng -w " + raw + " 'Analyse de fréquence: six, sept, huit.'"), 0);
    return make(name, raw + " " + format);
  }
  // The spectrum lines, both ways, compared word for word ("lo|hi" from numpy accepts either).
  void compareSpectrum(const std::string& file, int64_t at) {
    const std::string where = file + " --at " + std::to_string(at);
    const auto got = lines(tvtest::captureOutput(cliPath() + " spectrum " + file + " --at " + std::to_string(at)));
    const auto expected = lines(tvtest::captureOutput(python() + " " + kReference + " spectrum " + file + " " +
                                                      std::to_string(at)));
    // The reference's line count is checked first, so a broken numpy run is reported before the
    // CLI output is blamed.
    ASSERT_EQ(expected.size(), 2048u) << where;
    ASSERT_EQ(got.size(), expected.size()) << where;
    for (size_t k = 0; k < got.size(); ++k) {
      const auto g = words(got[k]), e = words(expected[k]);
      ASSERT_EQ(g.size(), e.size()) << where << " line " << k;
      for (size_t i = 0; i < g.size(); ++i) {
        const std::string& want = e[i];
        const size_t bar = want.find('|');
        // A numpy word like "-37|-38" marks a value on a rounding edge; the CLI may print either
        // side, and any other word must match exactly.
        const bool ok = bar == std::string::npos ? g[i] == want : g[i] == want.substr(0, bar) || g[i] == want.substr(bar + 1);
        // ASSERT stops at the first differing word, reporting both full lines for that bin.
        ASSERT_TRUE(ok) << where << ": \"" << got[k] << "\", numpy \"" << expected[k] << "\"";
      }
    }
  }
  // Level of `bin` in the first channel of the spectrum at `at`.
  std::vector<int> firstChannel(const std::string& file, int64_t at) {
    std::vector<int> levels;
    // Lines read "bin frequency level level", so word 2 is the first channel's level; at() throws
    // if a line has fewer than three words.
    for (const std::string& line : lines(tvtest::captureOutput(cliPath() + " spectrum " + file + " --at " + std::to_string(at))))
      levels.push_back(std::stoi(words(line).at(2)));
    return levels;
  }
  tvtest::ScratchDir dir;
};

// Positions include frames close to each file's end, such as 47000 of the 48000 frames in 0.5 s at
// 96000 Hz.
TEST_F(AnalysisInteropTest, SpectrumAgreesWithNumpy) {
  struct Case {
    const char* name;
    const char* options;
    const char* effects;
    std::vector<int64_t> positions;
  } cases[] = {
      {"noise-stereo-44100.wav", "-n -r 44100 -c 2 -b 16", "synth 1 whitenoise vol 0.7", {0, 12345, 40000}},
      {"noise-mono-8000.wav", "-n -r 8000 -c 1 -b 16", "synth 1 pinknoise", {0, 3999, 7000}},
      {"tone-1000-44100.wav", "-n -r 44100 -c 1 -b 16", "synth 1 sine 1000", {0, 20000}},
      {"tone-96000-stereo.wav", "-n -r 96000 -c 2 -b 16", "synth 0.5 sine 1000 sine 7000", {0, 30000, 47000}},
      {"silence-stereo-44100.wav", "-n -r 44100 -c 2 -b 16", "synth 0.5 sine 1000 vol 0", {0, 100}},
  };
  for (const Case& c : cases) {
    const std::string f = make(c.name, c.options, c.effects);
    for (int64_t at : c.positions) compareSpectrum(f, at);
  }
  struct Speech {
    const char* name;
    const char* format;
  } speechCases[] = {{"speech-22050.wav", "-b 16"}, {"speech-8000.wav", "-r 8000 -b 16"},
                     {"speech-96000-stereo.wav", "-r 96000 -c 2 -b 16"}};
  for (const Speech& s : speechCases) {
    const std::string f = speech(s.name, s.format);
    // The speech cases add 1000000 to the positions; it is far past the start of every speech
    // file.
    for (int64_t at : {0, 5000, 9000, 1000000}) compareSpectrum(f, at);
  }
}

// What the numbers mean: a 1000 Hz tone peaks in bin 93 at 44100 Hz, a full-scale one about 4 dB
// above the 0 dB line and each quieter one as many dB lower as its level in dBFS; silence is −127
// everywhere.
TEST_F(AnalysisInteropTest, ToneAndSilenceLevels) {
  struct Tone {
    const char* name;
    const char* effects;
    int peak;
  } tones[] = {{"tone-0.wav", "synth 1 sine 1000 vol 0.999", 4},
               {"tone-20.wav", "synth 1 sine 1000 vol -20dB", -16},
               {"tone-60.wav", "synth 1 sine 1000 vol -60dB", -56}};
  for (const Tone& t : tones) {
    // With a 4096-point transform at 44100 Hz each bin spans 44100/4096 ≈ 10.77 Hz, and 1000/10.77
    // ≈ 92.9 rounds to bin 93.
    const std::vector<int> tone = firstChannel(make(t.name, "-n -r 44100 -c 1 -b 16", t.effects), 4000);
    ASSERT_EQ(tone.size(), 2048u);
    // max_element returns the first of equal maxima, so a tie with an earlier bin would move the
    // index below 93.
    EXPECT_EQ(std::max_element(tone.begin(), tone.end()) - tone.begin(), 93) << t.name;
    // Allows 1 dB either way: -20 dB gives -16 ± 1 and -60 dB gives -56 ± 1.
    EXPECT_NEAR(tone[93], t.peak, 1) << t.name;
  }
  const auto silent = lines(tvtest::captureOutput(cliPath() + " spectrum " +
                                                  make("silence.wav", "-n -r 8000 -c 2 -b 16", "synth 1 sine 1000 vol 0") + " --at 10"));
  ASSERT_EQ(silent.size(), 2048u);
  for (size_t k = 0; k < silent.size(); ++k) {
    const auto w = words(silent[k]);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0], std::to_string(k));
    // Frequencies are truncated: k=1 gives 8000/4096 → 1, and k=2047 gives 16376000/4096 → 3998.
    EXPECT_EQ(w[1], std::to_string(k * 8000 / 4096));
    // The file is stereo, so both level columns must show the -127 floor.
    EXPECT_EQ(w[2], "-127");
    EXPECT_EQ(w[3], "-127");
  }
}

TEST_F(AnalysisInteropTest, SpectrogramPicturesAgreeWithNumpy) {
  // A 1 kHz tone for a second, then 3 kHz for a second, at −10 dBFS: the peaks stay below the 16-bit
  // limit and the window's side lobes fall through the whole palette.
  const std::string a = make("a.wav", "-n -r 44100 -c 1 -b 16", "synth 1 sine 1000 vol -10dB");
  const std::string b = make("b.wav", "-n -r 44100 -c 1 -b 16", "synth 1 sine 3000 vol -10dB");
  // Two input files and no effects make sox join them: one second at 1 kHz, then one at 3 kHz.
  const std::string tones = make("tones.wav", a + " " + b);
  // Resamples the joined tones to 8000 Hz and copies the mono channel to both sides of a stereo
  // file.
  const std::string stereo8k = make("tones-8000.wav", tones + " -r 8000 -c 2");
  const std::string speech96k = speech("speech-96000.wav", "-r 96000 -b 16");
  // An 8 Hz rate over 200 s gives 1600 frames, for a 100-pixel-wide picture.
  const std::string noise8 = make("noise-8.wav", "-n -r 8 -c 1 -b 16", "synth 200 whitenoise");
  struct Case {
    std::string file;
    int width, height, gain;
    bool fourKHz;
    int64_t start, end;  // −1: the whole file
    const char* picture;
    // Expected value of the CLI's second output line, "size: N", checked separately from the
    // picture.
    int transformSize;
  } cases[] = {
      {tones, 640, 480, 25, false, 0, -1, "tones.png", 2048},
      {tones, 300, 200, 0, true, 1000, 60000, "tones-4k.bmp", 2048},
      {tones, 1000, 100, 100, false, 44000, 44100, "tones-short.png", 2048},  // shorter than B: one frame
      {stereo8k, 333, 256, 60, true, 0, -1, "tones-8000.png", 512},
      {speech96k, 512, 300, 10, false, 0, -1, "speech.png", 4096},
      {noise8, 100, 16, 25, false, 0, -1, "noise-8.png", 32},
  };
  for (const Case& c : cases) {
    const std::string picture = dir.file(c.picture);
    std::string args = " --size " + std::to_string(c.width) + "x" + std::to_string(c.height) + " --gain " +
                       std::to_string(c.gain) + (c.fourKHz ? " --full" : "");
    // Start and end are passed only together; an end of -1 leaves both out.
    if (c.end >= 0) args += " --start " + std::to_string(c.start) + " --end " + std::to_string(c.end);
    const auto out = lines(tvtest::captureOutput(cliPath() + " spectrogram " + c.file + " " + picture + args));
    ASSERT_EQ(out.size(), 2u) << c.picture;
    EXPECT_EQ(out[1], "size: " + std::to_string(c.transformSize)) << c.picture;
    const std::string check = python() + " " + kReference + " spectrogram " + c.file + " " + picture + " " +
                              std::to_string(c.width) + " " + std::to_string(c.height) + " " + std::to_string(c.gain) +
                              " " + (c.fourKHz ? "1" : "0") + " " + std::to_string(c.end >= 0 ? c.start : 0) + " " +
                              std::to_string(c.end);
    // Stderr is merged and the exit status appended, so one capture holds the reference's verdict
    // and its status.
    const auto report = tvtest::captureOutput(check + " 2>&1; echo status $?");
    const std::string text(report.begin(), report.end());
    EXPECT_NE(text.find("pixels agree"), std::string::npos) << c.picture << ":\n" << text;
    EXPECT_NE(text.find("status 0"), std::string::npos) << c.picture << ":\n" << text;
  }
}

TEST_F(AnalysisInteropTest, RefusalsExitTwo) {
  const std::string tone = make("tone.wav", "-n -r 44100 -c 1 -b 16", "synth 0.2 sine 1000");
  const std::string cli = cliPath();
  // TONE and OUT are placeholders. The list covers missing file or --at, negative or non-numeric
  // positions, a missing input, an unsupported extension, gain 101, an empty range, zero width and
  // an unwritable folder.
  const char* lines[] = {
      " spectrum ", " spectrum --at 5 ", " spectrum TONE --at -1", " spectrum TONE --at x", " spectrum TONE",
      " spectrum /no/such.wav --at 0", " spectrogram TONE OUT.gif", " spectrogram TONE OUT.png --gain 101",
      " spectrogram TONE OUT.png --start 5000 --end 5000", " spectrogram TONE OUT.png --size 0x10",
      " spectrogram TONE /no/such/folder/out.png",
  };
  for (std::string line : lines) {
    // Replaces every occurrence; the loop only ends because the replacement paths do not
    // themselves contain "TONE" or "OUT".
    for (size_t at; (at = line.find("TONE")) != std::string::npos;) line.replace(at, 4, tone);
    for (size_t at; (at = line.find("OUT")) != std::string::npos;) line.replace(at, 3, dir.file("out"));
    // Refusals must exit with exactly 2; any other non-zero code fails, and all output is
    // discarded.
    EXPECT_EQ(tvtest::runCommand(cli + line + " >/dev/null 2>&1"), 2) << line;
  }
}

}  // namespace
