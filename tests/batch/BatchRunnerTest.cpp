// The run over many files: which files it touches and when. A refused plan or command touches
// nothing; a file that fails keeps its original bytes and stops the run unless it goes on; an
// output that is its own input is replaced only by a complete result; a restarted run passes over
// the outputs already there; automatic trim and silence change the length by what they say.
#include <gtest/gtest.h>

#include <algorithm>

#include "batch/BatchRunner.h"
#include "formats/AudioFile.h"
#include "pipeline/Pump.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

class BatchRunnerTest : public tvtest::StoreTest {
 protected:
  // A 16-bit WAV of `frames` frames of full-scale noise (the most negative sample first).
  std::string wav(const std::string& name, int channels, int32_t frames = 20000, uint32_t seed = 1) {
    std::vector<int32_t> s = tvtest::noise(frames, channels, seed);
    for (int32_t& v : s) v = v / 16 * 16;
    s[0] = -524288;
    const std::string path = dir.file(name);
    SourceRef src = makeSource<tvtest::VectorSource>(44100, channels, s);
    SinkRef sink = createAudioSink(path, 44100, channels);
    HeadlessProgress p;
    EXPECT_EQ(pumpStream("", src, sink, p), TaskResult::Done);
    EXPECT_TRUE(sink->finish());
    return path;
  }
  static BatchCommand command(BatchType type, std::vector<int32_t> values) {
    const BatchCommandInfo& info = *batchCommandInfo(static_cast<int32_t>(type));
    return {static_cast<int32_t>(type), batchData(info, values)};
  }
  BatchRunResult run(const std::vector<std::string>& inputs, const BatchCommands& commands, BatchOutputSettings out = {},
                     BatchRunOptions options = {}) {
    HeadlessProgress progress;
    return runBatch(inputs, commands, out, {settings, ""}, progress, options);
  }
  static std::vector<int32_t> samples(const std::string& path) {
    SourceRef s = openAudioSource(path);
    return s->status == kSourceReady ? tvtest::readAll(*s) : std::vector<int32_t>{};
  }
  MemorySettings settings;
};

// With the default output settings each output is its input: the result replaces it whole, and
// nothing else is left in the folder.
TEST_F(BatchRunnerTest, AnOutputThatIsItsInputIsReplacedWhole) {
  const std::string a = wav("a.wav", 2);
  const std::vector<int32_t> before = samples(a);
  const BatchRunResult r = run({a}, {command(BatchType::Amplify, {50})});
  ASSERT_EQ(r.result, TaskResult::Done) << r.refusal;
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0].output, a);
  const std::vector<int32_t> after = samples(a);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) ASSERT_NEAR(after[i], before[i] / 2, 16) << i;
  std::vector<std::string> names = dir.list();
  names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n.find('.') == std::string::npos; }),
              names.end());
  EXPECT_EQ(names, std::vector<std::string>{"a.wav"});
}

// A file that fails keeps its bytes; the run stops there unless told to go on.
TEST_F(BatchRunnerTest, AFailedFileStopsTheRunUnlessItGoesOn) {
  for (const bool keepGoing : {false, true}) {
    SCOPED_TRACE(keepGoing ? "keep going" : "stop");
    const std::string a = wav("a.wav", 2, 20000, 1), b = wav("b.wav", 1, 20000, 2), c = wav("c.wav", 2, 20000, 3);
    const std::string bad = dir.file("bad.wav");
    tvtest::writeFileBytes(bad, {'R', 'I', 'F', 'F', 1, 2, 3});
    const auto bBytes = tvtest::readFileBytes(b), cBytes = tvtest::readFileBytes(c), badBytes = tvtest::readFileBytes(bad);
    // Vocal reduction needs two channels: b, mono, fails; bad cannot be read.
    BatchRunOptions options;
    options.keepGoing = keepGoing;
    const BatchRunResult r = run({a, b, bad, c}, {command(BatchType::Amplify, {50}), command(BatchType::VocalReduction, {})},
                                 {}, options);
    EXPECT_EQ(r.result, TaskResult::Failed);
    ASSERT_EQ(r.files.size(), keepGoing ? 4u : 2u);
    EXPECT_EQ(r.files[0].status, BatchFileStatus::Converted);
    EXPECT_EQ(r.files[1].status, BatchFileStatus::Failed);
    EXPECT_NE(r.files[1].error.find(kStereoRequiredText), std::string::npos) << r.files[1].error;
    EXPECT_NE(r.files[1].error.find("Réduire la Piste Vocale"), std::string::npos) << r.files[1].error;
    EXPECT_EQ(tvtest::readFileBytes(b), bBytes);
    EXPECT_EQ(tvtest::readFileBytes(bad), badBytes);
    if (keepGoing) {
      EXPECT_EQ(r.files[2].status, BatchFileStatus::Failed);
      EXPECT_FALSE(r.files[2].error.empty());
      EXPECT_EQ(r.files[3].status, BatchFileStatus::Converted);
      EXPECT_NE(tvtest::readFileBytes(c), cBytes);
    } else {
      EXPECT_EQ(tvtest::readFileBytes(c), cBytes);
    }
  }
}

// Refusals come before any file is read or written: a colliding plan, a value the dialog refuses.
TEST_F(BatchRunnerTest, ARefusedRunTouchesNothing) {
  const std::string a = wav("a.wav", 2), b = dir.file("a.mp3");
  tvtest::writeFileBytes(b, {0xFF, 0xFB, 0x90, 0});  // never read: the plan is refused first
  const auto aBytes = tvtest::readFileBytes(a);
  struct Case {
    const char* what;
    BatchCommands commands;
    BatchOutputSettings out;
    std::vector<std::string> inputs;
  };
  BatchOutputSettings toWav;
  toWav.sameFormat = false;
  toWav.formatIndex = 0;
  const Case cases[] = {
      {"a.mp3 would become the input a.wav", {command(BatchType::Amplify, {50})}, toWav, {b, a}},
      {"negative silence", {command(BatchType::Amplify, {50}), command(BatchType::SilenceAtStart, {-5})}, {}, {a}},
      {"rate of 0 Hz", {command(BatchType::SampleRate, {0})}, {}, {a}},
      {"three channels", {command(BatchType::Channels, {3})}, {}, {a}},
      {"amplify beyond its dialog's bound", {command(BatchType::Amplify, {5000})}, {}, {a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BatchRunResult r = run(c.inputs, c.commands, c.out);
    EXPECT_EQ(r.result, TaskResult::Failed);
    EXPECT_FALSE(r.refusal.empty());
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(tvtest::readFileBytes(a), aBytes);
  }
}

// A restarted run passes over outputs already there and converts the rest; records of unknown
// types are kept in scripts but never run.
TEST_F(BatchRunnerTest, ARestartedRunSkipsCompleteOutputs) {
  const std::string a = wav("a.wav", 2, 20000, 1), b = wav("b.wav", 2, 20000, 2);
  BatchOutputSettings out;
  out.sameFolder = false;
  out.folder = dir.file("out");
  tvtest::runCommand("mkdir " + out.folder);
  const std::string aOut = out.folder + "/a.wav";
  tvtest::writeFileBytes(aOut, {1, 2, 3});
  BatchRunOptions options;
  options.skipExisting = true;
  const BatchRunResult r = run({a, b}, {command(BatchType::SilenceAtEnd, {100}), {20, {1, 2}}, {-1, {}}}, out, options);
  ASSERT_EQ(r.result, TaskResult::Done) << r.refusal;
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_EQ(r.files[0].status, BatchFileStatus::Skipped);
  EXPECT_EQ(tvtest::readFileBytes(aOut), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(r.files[1].status, BatchFileStatus::Converted);
  EXPECT_EQ(samples(out.folder + "/b.wav").size(), size_t{(20000 + 4410) * 2});
}

// In place, a skip never applies: the output that is its own input is converted.
TEST_F(BatchRunnerTest, SkippingNeverPassesOverAnInputThatIsItsOwnOutput) {
  const std::string a = wav("a.wav", 1);
  BatchRunOptions options;
  options.skipExisting = true;
  const BatchRunResult r = run({a}, {command(BatchType::SilenceAtStart, {500})}, {}, options);
  ASSERT_EQ(r.result, TaskResult::Done);
  EXPECT_EQ(samples(a).size(), size_t{20000 + 22050});
}

// Automatic trim keeps the loud part: silence around noise goes, to within one peak group.
TEST_F(BatchRunnerTest, AutomaticTrimRemovesTheSilentEnds) {
  std::vector<int32_t> s(30000 * 2, 0);
  const std::vector<int32_t> loud = tvtest::noise(10000, 2, 7);
  for (size_t i = 0; i < loud.size(); ++i) s[10000 * 2 + i] = loud[i] / 16 * 16;
  const std::string path = dir.file("t.wav");
  {
    SourceRef src = makeSource<tvtest::VectorSource>(44100, 2, s);
    SinkRef sink = createAudioSink(path, 44100, 2);
    HeadlessProgress p;
    ASSERT_EQ(pumpStream("", src, sink, p), TaskResult::Done);
    ASSERT_TRUE(sink->finish());
  }
  const BatchRunResult r = run({path}, {{0, {}}});
  ASSERT_EQ(r.result, TaskResult::Done);
  const std::vector<int32_t> kept = samples(path);
  const int64_t frames = static_cast<int64_t>(kept.size() / 2);
  EXPECT_GE(frames, 10000);
  EXPECT_LE(frames, 10000 + 3 * 256);
  // The noise is all there.
  const auto first = std::find_if(kept.begin(), kept.end(), [](int32_t v) { return v != 0; });
  ASSERT_NE(first, kept.end());
  EXPECT_EQ(std::vector<int32_t>(first, first + 100), std::vector<int32_t>(s.begin() + 20000, s.begin() + 20100));
}

}  // namespace
