// Files made by the real encoders (flac, oggenc) load through the load dispatcher, which runs the
// decoder programs it finds on PATH (flac for flacdec, oggdec), in the library and in trelvox-cli.
// These need the process runner and the component lookup behind RunDecoderProgram and
// EnsureComponent; with stand-ins that start nothing they fail.
#include <gtest/gtest.h>

#include <cstdlib>

#include "InteropTools.h"
#include "formats/LoadDispatch.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

class LoadInterop : public ::testing::Test {
 protected:
  // Two seconds of clipped broadband noise, stereo 44.1 kHz: every sample value, full scale included.
  // The callers check for sox first (haveTool: a failure under CI); a sox that fails here fails.
  bool makeInput() {
    return tvtest::runCommand("sox -D -n -r 44100 -c 2 -b 16 " + in + " synth 2 whitenoise vol 1.5 2>/dev/null") == 0;
  }
  std::vector<int32_t> samplesOf(const std::string& wav) {
    return tvtest::internalOf(tvtest::s16FromBytes(tvtest::captureOutput("sox " + wav + " -t s16 - 2>/dev/null")));
  }
  TaskResult load(const std::string& path, LoadRequest& r) {
    r.path = path;
    r.tempFolder = temp.path();
    return openFileSource(r);
  }
  std::string cliConvert(const std::string& from, const std::string& to) {
    const char* exe = std::getenv("TV_CLI");
    const std::string err = dir.file("cli-stderr.txt");
    const int code = tvtest::runCommand(std::string(exe ? exe : "trelvox-cli") + " convert " + from + " " + to + " 2>" + err);
    const auto bytes = tvtest::readFileBytes(err);
    return code == 0 ? "" : "exit " + std::to_string(code) + ": " + std::string(bytes.begin(), bytes.end());
  }

  ScratchDir dir, temp;
  std::string in = dir.file("in.wav");
};

}  // namespace

TEST_F(LoadInterop, FlacComesBackBitExact) {
  if (!tvtest::haveTool("flac") || !tvtest::haveTool("sox")) GTEST_SKIP();
  ASSERT_TRUE(makeInput());
  const std::string flac = dir.file("take.FLAC");
  ASSERT_EQ(tvtest::runCommand("flac -s -f -o " + flac + " " + in), 0);
  const std::vector<int32_t> original = samplesOf(in);
  ASSERT_EQ(original.size(), 2u * 88200);

  LoadRequest r;
  ASSERT_EQ(load(flac, r), TaskResult::Done) << r.error;
  EXPECT_EQ(r.source->sampleRate, 44100);
  EXPECT_EQ(r.source->channels, 2);
  EXPECT_EQ(tvtest::readAll(*r.source), original);

  const std::string out = dir.file("out.wav");
  EXPECT_EQ(cliConvert(flac, out), "");
  EXPECT_EQ(samplesOf(out), original);
}

TEST_F(LoadInterop, OggDecodesAsOggdecDecodes) {
  if (!tvtest::haveTool("oggenc") || !tvtest::haveTool("oggdec") || !tvtest::haveTool("sox")) GTEST_SKIP();
  ASSERT_TRUE(makeInput());
  const std::string ogg = dir.file("SONG.OGG");
  ASSERT_EQ(tvtest::runCommand("oggenc -Q -q 6 -o " + ogg + " " + in), 0);
  const std::string reference = dir.file("reference.wav");
  ASSERT_EQ(tvtest::runCommand("oggdec -Q -o " + reference + " " + ogg), 0);
  const std::vector<int32_t> expected = samplesOf(reference);
  ASSERT_EQ(expected.size(), 2u * 88200);  // Vorbis keeps the length exactly

  LoadRequest r;
  ASSERT_EQ(load(ogg, r), TaskResult::Done) << r.error;
  EXPECT_EQ(r.source->sampleRate, 44100);
  EXPECT_EQ(r.source->channels, 2);
  EXPECT_EQ(tvtest::readAll(*r.source), expected);

  const std::string out = dir.file("out.wav");
  EXPECT_EQ(cliConvert(ogg, out), "");
  EXPECT_EQ(samplesOf(out), expected);
}

TEST_F(LoadInterop, ADecoderThatCannotReadTheFileFails) {
  if (!tvtest::haveTool("flac")) GTEST_SKIP();
  const std::string bad = dir.file("bad.flac");
  tvtest::writeFileBytes(bad, {'n', 'o', 't', ' ', 'f', 'l', 'a', 'c'});
  LoadRequest r;
  EXPECT_EQ(load(bad, r), TaskResult::Failed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(r.source->status, kSourcePlaceholder);
  EXPECT_NE(cliConvert(bad, dir.file("never.wav")), "");
  EXPECT_FALSE(tvtest::runCommand("test -e " + dir.file("never.wav")) == 0);
}
