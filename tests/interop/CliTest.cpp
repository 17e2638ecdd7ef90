// trelvox-cli end to end: exit codes, messages, and files the reference tools accept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestSupport.h"

using tvtest::ScratchDir;

namespace {

struct CliRun {
  int code;
  std::string out, err;
};

CliRun cli(const ScratchDir& dir, const std::string& args) {
  const char* exe = std::getenv("TV_CLI");
  std::string o = dir.file("stdout.txt"), e = dir.file("stderr.txt");
  int code = tvtest::runCommand(std::string(exe ? exe : "trelvox-cli") + " " + args + " >" + o + " 2>" + e);
  auto out = tvtest::readFileBytes(o), err = tvtest::readFileBytes(e);
  return {code, std::string(out.begin(), out.end()), std::string(err.begin(), err.end())};
}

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
  ASSERT_EQ(tvtest::runCommand("sox -D -n -r 44100 -c 2 -b 16 " + in + " synth 2 sine 997 sine 440 gain -3"), 0);
  CliRun info = cli(dir, "info " + in);
  EXPECT_EQ(info.code, 0);
  EXPECT_NE(info.out.find("rate: 44100"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("channels: 2"), std::string::npos);
  EXPECT_NE(info.out.find("frames: 88200"), std::string::npos);
  EXPECT_NE(info.out.find("WAV PCM 16 bits"), std::string::npos);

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
  EXPECT_TRUE(std::equal(a.end() - 88200 * 4, a.end(), b.end() - 88200 * 4));
}

TEST(Cli, FailuresExitTwoWithTheMessageAndLoseNothing) {
  if (!tvtest::haveTool("sox")) GTEST_SKIP();
  ScratchDir dir;
  std::string corrupt = dir.file("corrupt.wav");
  tvtest::writeFileBytes(corrupt, {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 2, 0, 0, 0});
  CliRun r = cli(dir, "info " + corrupt);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("Cannot open the file \"" + corrupt + "\" because it is corrupt."), std::string::npos) << r.err;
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
  r = cli(dir, "convert " + in + " " + dir.file("no/such/folder/out.wav"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("Incapable de créer le fichier"), std::string::npos) << r.err;
  for (const char* bad : {"--rate 0", "--channels 3", "--format pcm12", "--bogus 1", "--rate"}) {
    r = cli(dir, "convert " + in + " " + dir.file("x.wav") + " " + bad);
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_FALSE(r.err.empty()) << bad;
  }
  EXPECT_EQ(cli(dir, "").code, 2);
  for (const auto& name : dir.list()) EXPECT_EQ(name.find("trelvox-tmp"), std::string::npos) << name;
}
