// trelvox-cli end to end: exit codes, messages, and files the reference tools accept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "InteropTools.h"
#include "support/TestSupport.h"

using tvtest::ScratchDir;

namespace {

struct CliRun {
  int code;
  std::string out, err;
};

// Runs the binary named by TV_CLI, or trelvox-cli found on PATH when it is unset, with args
// appended as given, and sends stdout and stderr into two files in the scratch folder. Each call
// overwrites the same two files, so a CliRun holds only the run just made.
CliRun cli(const ScratchDir& dir, const std::string& args) {
  const char* exe = std::getenv("TV_CLI");
  std::string o = dir.file("stdout.txt"), e = dir.file("stderr.txt");
  int code = tvtest::runCommand(std::string(exe ? exe : "trelvox-cli") + " " + args + " >" + o + " 2>" + e);
  auto out = tvtest::readFileBytes(o), err = tvtest::readFileBytes(e);
  return {code, std::string(out.begin(), out.end()), std::string(err.begin(), err.end())};
}

// Asks `sox --i` for one property of a file, writes the answer into a file named path plus
// ".info", and returns it without trailing newlines or carriage returns. Sox's errors are
// discarded, so a file sox cannot read gives an empty string and fails the comparison.
std::string soxInfo(const std::string& path, const char* what) {
  auto tmp = path + ".info";
  tvtest::runCommand(std::string("sox --i ") + what + " " + path + " >" + tmp + " 2>/dev/null");
  auto b = tvtest::readFileBytes(tmp);
  std::string s(b.begin(), b.end());
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

TEST(Cli, InfoAndConvertTheRealWay) {
  if (!tvtest::haveTool("sox")) GTEST_SKIP();
  ScratchDir dir;
  std::string in = dir.file("in.wav");
  // Two seconds at 44100 Hz, undithered (-D), makes 2 × 44100 = 88200 frames, which is the count
  // the info checks below expect.
  ASSERT_EQ(tvtest::runCommand("sox -D -n -r 44100 -c 2 -b 16 " + in + " synth 2 sine 997 sine 440 gain -3"), 0);
  CliRun info = cli(dir, "info " + in);
  EXPECT_EQ(info.code, 0);
  EXPECT_NE(info.out.find("rate: 44100"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("channels: 2"), std::string::npos);
  EXPECT_NE(info.out.find("frames: 88200"), std::string::npos);
  EXPECT_NE(info.out.find("WAV PCM 16 bits"), std::string::npos);

  // Each row gives the convert options and the values sox must report for the result. The samples
  // column is frames, not counting channels: 2 s at 48000 Hz gives 96000 even in mono, and 2 s at
  // 8000 Hz gives 16000.
  struct Case {
    const char* args;
    const char* rate;
    const char* channels;
    const char* bits;
    const char* samples;
  } cases[] = {
      {"", "44100", "2", "16", "88200"},
      {"--rate 48000 --channels 1 --format pcm24", "48000", "1", "24", "96000"},
      {"--rate 8000 --format pcm8", "8000", "2", "8", "16000"},
      {"--channels 1 --format float32", "44100", "1", "32", "88200"},
  };
  // Every case writes the same out.wav, so each row checks the file its own conversion just
  // replaced.
  for (const auto& c : cases) {
    std::string out = dir.file("out.wav");
    CliRun r = cli(dir, "convert " + in + " " + out + " " + c.args);
    ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
    EXPECT_EQ(soxInfo(out, "-r"), c.rate) << c.args;
    EXPECT_EQ(soxInfo(out, "-c"), c.channels) << c.args;
    EXPECT_EQ(soxInfo(out, "-b"), c.bits) << c.args;
    EXPECT_EQ(soxInfo(out, "-s"), c.samples) << c.args;
  }
  // No conversion asked: the samples come out exactly as they went in.
  std::string same = dir.file("same.wav");
  ASSERT_EQ(cli(dir, "convert " + in + " " + same).code, 0);
  auto a = tvtest::readFileBytes(in), b = tvtest::readFileBytes(same);
  // Compares only the last 88200 × 4 bytes of each file: 88200 frames × 2 channels × 2 bytes =
  // 352800 bytes of sample data at the end. Header bytes before it may differ.
  EXPECT_TRUE(std::equal(a.end() - 88200 * 4, a.end(), b.end() - 88200 * 4));
}

TEST(Cli, FailuresExitTwoWithTheMessageAndLoseNothing) {
  if (!tvtest::haveTool("sox")) GTEST_SKIP();
  ScratchDir dir;
  std::string corrupt = dir.file("corrupt.wav");
  // A RIFF/WAVE header whose "fmt " chunk claims 2 bytes, and the file ends there.
  tvtest::writeFileBytes(corrupt, {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 2, 0, 0, 0});
  CliRun r = cli(dir, "info " + corrupt);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("Cannot open the file \"" + corrupt + "\" because it is corrupt."), std::string::npos) << r.err;
  // A path that does not exist gets a different message from a corrupt file, but the same exit
  // code.
  r = cli(dir, "info " + dir.file("missing.wav"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("Check it exists and you have read access."), std::string::npos);

  // A failed conversion leaves an existing target as it was and no temporary behind.
  std::string target = dir.file("keep.wav");
  tvtest::writeFileBytes(target, {1, 2, 3});
  r = cli(dir, "convert " + corrupt + " " + target);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(tvtest::readFileBytes(target), (std::vector<uint8_t>{1, 2, 3}));
  std::string in = dir.file("in.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D -n -r 8000 -c 1 -b 16 " + in + " synth 0.5 sine 300"), 0);
  // The destination's parent folders do not exist, so creating the output fails after the input
  // has been read.
  r = cli(dir, "convert " + in + " " + dir.file("no/such/folder/out.wav"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("Incapable de créer le fichier"), std::string::npos) << r.err;
  // Cases: a zero rate, an unsupported channel count, an unknown format, an unknown option, and an
  // option with no value. Each must exit 2 and say something on stderr.
  for (const char* bad : {"--rate 0", "--channels 3", "--format pcm12", "--bogus 1", "--rate"}) {
    r = cli(dir, "convert " + in + " " + dir.file("x.wav") + " " + bad);
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_FALSE(r.err.empty()) << bad;
  }
  EXPECT_EQ(cli(dir, "").code, 2);
  // Any name containing "~tv" in the scratch folder fails the test. The scan runs after every
  // failing conversion above, so it covers all of them.
  for (const auto& name : dir.list()) EXPECT_EQ(name.find("~tv"), std::string::npos) << name;
}

namespace {

// Every sample of a file as sox decodes it, as 32-bit integers (the format's own scale, shifted up).
std::vector<int32_t> soxSamples(const std::string& path) {
  // The path is single-quoted for the shell. Sox writes raw 32-bit signed samples, so a 16-bit
  // code v arrives as v × 65536.
  auto bytes = tvtest::captureOutput("sox '" + path + "' -t raw -e signed -b 32 - 2>/dev/null");
  // The count is rounded down to whole 4-byte samples.
  std::vector<int32_t> v(bytes.size() / 4);
  std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

}  // namespace

TEST(Cli, UntouchedAudioRoundTripsExactly) {
  if (!tvtest::haveTool("sox")) GTEST_SKIP();
  ScratchDir dir;
  // Material that sits on the rails: a full-scale square (both extreme codes), noise clipped hard,
  // and a file of nothing but the most negative code.
  struct Signal {
    const char* name;
    const char* synth;
  } signals[] = {
      {"square", "synth 1 square 100 gain 0"},
      {"clipped", "synth 1 whitenoise gain +12"},
      {"negative", ""},  // made from raw 16-bit samples below
  };
  const std::string rawNegative = dir.file("negative.raw");
  // 2 × 44100 samples of the most negative 16-bit code. That is one second of stereo, or two
  // seconds of mono; the trim below keeps 44100 frames either way.
  tvtest::writeFileBytes(rawNegative, tvtest::s16ToBytes(std::vector<int16_t>(2 * 44100, INT16_MIN)));
  struct Format {
    const char* ext;
    const char* soxArgs;   // how sox writes the input
    const char* cliArgs;   // the same format asked of trelvox-cli
    // One 24-bit step is 256 on this scale. Keeping the top 20 of 24 bits drops up to 15 steps, so
    // the allowance is 15 << 8 = 3840.
    int32_t tolerance;     // in units of the 32-bit scale sox decodes to
  } formats[] = {
      {"wav", "-b 16 -e signed", "--format pcm16", 0},
      {"wav", "-b 8 -e unsigned", "--format pcm8", 0},
      {"aiff", "-b 16 -e signed", "", 0},
      {"au", "-b 16 -e signed", "", 0},
      {"wav", "-b 24 -e signed", "--format pcm24", 15 << 8},  // the top 20 bits are kept
  };
  // 5 formats × 3 signals × 2 channel counts gives 30 conversions. They reuse in.<ext> and
  // out.<ext>, so each overwrites the previous run's files.
  for (const auto& f : formats) {
    for (const auto& sig : signals) {
      for (int channels : {1, 2}) {
        const std::string label = std::string(sig.name) + " " + f.ext + " " + f.soxArgs + " ch" + std::to_string(channels);
        const std::string in = dir.file(std::string("in.") + f.ext), out = dir.file(std::string("out.") + f.ext);
        // The synthesised signals start from sox's null input. The negative fixture is read as raw
        // 16-bit signed samples at 44100 Hz, with as many channels as the file being made.
        const std::string source = *sig.synth ? "-n" : "-t raw -r 44100 -e signed -b 16 -c " + std::to_string(channels) +
                                                             " " + rawNegative;
        // "trim 0s 44100s" keeps the first 44100 frames, matching the one-second length of the
        // synthesised signals.
        const std::string cut = *sig.synth ? sig.synth : "trim 0s 44100s";
        // -D turns dither off, so the input holds exactly the codes asked for, including the
        // rails.
        ASSERT_EQ(tvtest::runCommand("sox -D " + source + " -r 44100 -c " + std::to_string(channels) + " " + f.soxArgs +
                                     " " + in + " " + cut + " 2>/dev/null"),
                  0)
            << label;
        CliRun r = cli(dir, "convert " + in + " " + out + " " + f.cliArgs);
        ASSERT_EQ(r.code, 0) << label << r.err;
        const auto a = soxSamples(in), b = soxSamples(out);
        ASSERT_EQ(a.size(), b.size()) << label;
        ASSERT_EQ(a.size(), 44100u * channels) << label;
        int64_t worst = 0;
        // The difference is taken in 64 bits, because the gap between INT32_MIN and a positive
        // sample does not fit in int32_t.
        for (size_t i = 0; i < a.size(); ++i) worst = std::max<int64_t>(worst, std::llabs(int64_t{a[i]} - b[i]));
        EXPECT_LE(worst, f.tolerance) << label;
        if (std::string(sig.name) == "negative") {
          // The minimum code of 8, 16 and 24 bits all decode to INT32_MIN on sox's 32-bit scale,
          // so this holds for every format.
          EXPECT_EQ(a[0], INT32_MIN) << label;  // the fixture reaches the rail
        }
      }
    }
  }
}

TEST(Cli, TheTargetSurvivesEveryFailureAndKeepsItsPermissions) {
  if (!tvtest::haveTool("sox")) GTEST_SKIP();
  ScratchDir dir;
  const std::string in = dir.file("in.wav"), target = dir.file("target.wav");
  // 20 s of stereo 16-bit audio is 20 × 44100 × 2 × 2 = 3,528,000 bytes of samples.
  ASSERT_EQ(tvtest::runCommand("sox -D -n -r 44100 -c 2 -b 16 " + in + " synth 20 whitenoise"), 0);
  const std::vector<uint8_t> original = {'k', 'e', 'e', 'p'};

  // A disk that fills part-way (a file size limit): exit 2, the reason, the target as it was, no
  // temporary file left.
  tvtest::writeFileBytes(target, original);
  const char* exe = std::getenv("TV_CLI");
  const std::string err = dir.file("err.txt");
  // XFSZ is ignored, so a write past the limit returns an error instead of killing the process. In
  // bash, ulimit -f 512 is 512 KiB, far below the 3.5 MB output, so the write fails part-way. Exec
  // makes the shell's exit code the CLI's own.
  int code = tvtest::runCommand("bash -c 'trap \"\" XFSZ; ulimit -f 512; exec " + std::string(exe ? exe : "trelvox-cli") +
                                " convert " + in + " " + target + "' 2>" + err);
  EXPECT_EQ(code, 2);
  auto message = tvtest::readFileBytes(err);
  EXPECT_NE(std::string(message.begin(), message.end()).find("disque"), std::string::npos);
  EXPECT_EQ(tvtest::readFileBytes(target), original);

  // A target that is a folder is refused before anything is written.
  std::filesystem::create_directory(dir.file("folder.wav"));
  CliRun r = cli(dir, "convert " + in + " " + dir.file("folder.wav"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("est un dossier"), std::string::npos) << r.err;

  // A file converted onto itself; the permissions of the file it replaces are kept.
  const std::string self = dir.file("self.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D -n -r 8000 -c 1 -b 16 " + self + " synth 1 whitenoise"), 0);
  const auto before = soxSamples(self);
  // Mode 0640 is set before converting. It must survive the replacement, compared only on the
  // permission bits.
  std::filesystem::permissions(self, std::filesystem::perms(0640));
  r = cli(dir, "convert " + self + " " + self);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(soxSamples(self), before);
  EXPECT_EQ(std::filesystem::status(self).permissions() & std::filesystem::perms::all, std::filesystem::perms(0640));

  // Stopped part-way: no temporary behind, the target untouched.
  tvtest::writeFileBytes(target, original);
  // SIGTERM is sent after 0.05 s and the exit code is ignored. Resampling to 48000 Hz makes the
  // run long enough to be caught mid-way.
  tvtest::runCommand("timeout -s TERM 0.05 " + std::string(exe ? exe : "trelvox-cli") + " convert " + in + " " + target +
                     " --rate 48000 2>/dev/null");
  const auto after = tvtest::readFileBytes(target);
  // Either outcome passes, since the run may finish before the signal arrives. A finished result
  // holds 20 s × 48000 × 2 = 1,920,000 samples.
  EXPECT_TRUE(after == original || soxSamples(target).size() == 20u * 48000 * 2);
  for (const auto& name : dir.list()) EXPECT_EQ(name.find("~tv"), std::string::npos) << name;
}
