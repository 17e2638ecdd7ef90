// Running codec programs: decoder and codec runs (exit codes, output checks, budgets, Cancel) and
// the encoder pipe sink, with the test child program standing in for the codecs.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/File.h"
#include "formats/ExternalPrograms.h"
#include "pipeline/Pump.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;
using tvtest::testChildCommand;

namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

int pidIn(const std::string& pidFile) {
  std::vector<uint8_t> bytes = tvtest::readFileBytes(pidFile);
  return bytes.empty() ? 0 : std::stoi(std::string(bytes.begin(), bytes.end()));
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A budget short enough for a test, long enough for the child to write its process id first on a
// loaded machine (starting a process under Wine takes a good part of a second).
#ifdef _WIN32
constexpr int64_t kShortBudgetMs = 5000;
#else
constexpr int64_t kShortBudgetMs = 1000;
#endif

using Runner = TaskResult (*)(const std::string&, const std::string&, IProgress&, std::string*, const ProgramBudget&);

struct RunnerCase {
  const char* name;
  Runner run;
};
const RunnerCase kRunners[] = {{"decoder", RunDecoderProgram}, {"codec", RunCodecProgram}};

// The 16-bit value a pipe must carry for an internal sample: round half up of v / 16, saturated
// (a double-precision model of the conversion).
int16_t expected16(int32_t v) {
  const double r = std::floor(static_cast<double>(v) / 16.0 + 0.5);
  return static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, r)));
}

std::vector<uint8_t> littleEndian(const std::vector<int16_t>& values) {
  std::vector<uint8_t> out;
  for (int16_t v : values) {
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return out;
}

}  // namespace

TEST(ExternalPrograms, SuccessNeedsExitCodeZeroAndOutput) {
  for (const RunnerCase& r : kRunners) {
    ScratchDir dir;
    const std::string out = dir.file("out.wav");
    struct Case {
      std::string args;
      TaskResult result;
      const char* message;
    } cases[] = {
        {"write " + quoted(out) + " 100 0", TaskResult::Done, ""},
        {"exit 3", TaskResult::Failed, "« tv_test_child » a échoué (code de sortie 3)"},
        {"write " + quoted(out) + " 100 3", TaskResult::Failed, "(code de sortie 3)"},  // output, but a failure
        {"write " + quoted(out) + " 0 0", TaskResult::Failed, "n'a rien produit"},       // empty output
        {"exit 0", TaskResult::Failed, "n'a rien produit"},                              // no output at all
    };
    for (const Case& c : cases) {
      removeFile(out);
      HeadlessProgress progress;
      std::string error;
      EXPECT_EQ(r.run(testChildCommand(c.args), out, progress, &error, kDecoderBudget), c.result)
          << r.name << " " << c.args;
      EXPECT_TRUE(contains(error, c.message)) << r.name << " " << c.args << ": " << error;
    }
    HeadlessProgress progress;
    std::string error;
    EXPECT_EQ(r.run(quoted(dir.file("absent.exe")) + " -d", out, progress, &error, kDecoderBudget), TaskResult::Failed);
    EXPECT_TRUE(contains(error, "« absent »")) << error;
  }
}

TEST(ExternalPrograms, AHungProgramIsEndedWhenTheBudgetRunsOut) {
  for (const RunnerCase& r : kRunners) {
    ScratchDir dir;
    const std::string pidFile = dir.file("pid.txt");
    HeadlessProgress progress;
    std::vector<double> shown;
    progress.onProgress = [&](double f) { shown.push_back(f); };
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const ProgramBudget budget{kShortBudgetMs, 50};
    EXPECT_EQ(r.run(testChildCommand("sleep 60000 " + quoted(pidFile)), dir.file("out.wav"), progress, &error, budget),
              TaskResult::Failed)
        << r.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << r.name;
    EXPECT_TRUE(contains(error, "ne s'est pas terminé")) << error;
    const int pid = pidIn(pidFile);
    ASSERT_NE(pid, 0) << r.name;
    EXPECT_FALSE(tvtest::processRunning(pid)) << r.name;
    EXPECT_GT(progress.pumps, 0) << r.name;  // the interface stayed live meanwhile

    if (std::string(r.name) == "decoder") {
      // The bar after k slices: 1 − 0.97 · 0.99^k.
      ASSERT_GE(shown.size(), 3u);
      for (size_t k = 0; k < shown.size(); ++k)
        EXPECT_NEAR(shown[k], 1 - 0.97 * std::pow(0.99, static_cast<double>(k)), 1e-12) << k;
    } else {
      EXPECT_TRUE(shown.empty());  // the codec run has no bar of its own
    }
  }
}

TEST(ExternalPrograms, CancelEndsTheProgram) {
  for (const RunnerCase& r : kRunners) {
    ScratchDir dir;
    const std::string pidFile = dir.file("pid.txt");
    HeadlessProgress progress;
    progress.cancelWhen = [&](int) { return pidIn(pidFile) != 0; };
    std::string error;
    EXPECT_EQ(r.run(testChildCommand("sleep 60000 " + quoted(pidFile)), dir.file("out.wav"), progress, &error,
                    kDecoderBudget),
              TaskResult::Cancelled)
        << r.name;
    const int pid = pidIn(pidFile);
    ASSERT_NE(pid, 0);
    EXPECT_FALSE(tvtest::processRunning(pid)) << r.name;
  }
}

TEST(EncoderPipeSink, DeliversExactly16BitLittleEndianPcm) {
  ScratchDir dir;
  const std::string out = dir.file("pcm.raw");
  // The ends of the range and around them, the rounding steps, values beyond the 16-bit range.
  std::vector<int32_t> samples = {0,       7,       8,       -8,     -9,      -24,     -25,     15,
                                  -524288, 524272,  524279,  524280, 524287,  524288,  -524289, -524296,
                                  -524297, 1 << 30, -(1 << 30), std::numeric_limits<int32_t>::max(),
                                  std::numeric_limits<int32_t>::min(), 16, -16, 0};
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> noise(-600000, 600000);
  while (samples.size() < 2 * 20000) samples.push_back(noise(random));
  std::vector<int16_t> expected;
  for (int32_t v : samples) expected.push_back(expected16(v));
  // The hand-checked corners of the model.
  EXPECT_EQ(expected[4], -1);       // −9 → −0.5625 → −1
  EXPECT_EQ(expected[8], -32768);   // −524288
  EXPECT_EQ(expected[9], 32767);    // +524272
  EXPECT_EQ(expected[11], 32767);   // 524280 saturates
  EXPECT_EQ(expected[14], -32768);  // beyond the bottom

  HeadlessProgress progress;
  SinkRef sink = CreateEncoderPipeSink(44100, 2, testChildCommand("copy " + quoted(out)), out, &progress);
  ASSERT_TRUE(sink->usable()) << EncoderSinkMessage(*sink);
  EXPECT_EQ(sink->ceiling(), kPeakCeiling);
  // Uneven pieces, one above a chunk.
  const int32_t frames = static_cast<int32_t>(samples.size() / 2);
  const int32_t pieces[] = {1, 11, 8192, 9000};
  int32_t done = 0;
  for (int i = 0; done < frames; ++i) {
    const int32_t n = std::min(pieces[i % 4], frames - done);
    sink->write(samples.data() + 2 * done, n);
    done += n;
  }
  EXPECT_FALSE(sink->failed());
  EXPECT_TRUE(sink->finish()) << EncoderSinkMessage(*sink);
  EXPECT_EQ(sink->framesWritten, frames);
  EXPECT_TRUE(tvtest::readFileBytes(out) == littleEndian(expected));
  EXPECT_EQ(EncoderSinkMessage(*sink), "");
}

TEST(EncoderPipeSink, FullScaleSurvivesTheCopyLoopUntouched) {
  // A source whose samples all fit 16 bits needs no limiter: −32768 and +32767 arrive as they are.
  ScratchDir dir;
  const std::string out = dir.file("pcm.raw");
  std::vector<int16_t> values;
  std::mt19937 random(5);
  for (int i = 0; i < 30000; ++i) values.push_back(static_cast<int16_t>(random()));
  values[0] = -32768;
  values[1] = 32767;
  values.back() = -32768;
  std::vector<int32_t> internal;
  for (int16_t v : values) internal.push_back(int32_t{v} * 16);
  SourceRef source = makeSource<tvtest::VectorSource>(22050, 1, internal, kPeakCeiling);
  HeadlessProgress progress;
  SinkRef sink = CreateEncoderPipeSink(22050, 1, testChildCommand("copy " + quoted(out)), out, &progress);
  EXPECT_EQ(pumpStream("Enregistrement du fichier...", source, sink, progress), TaskResult::Done);
  EXPECT_TRUE(sink->finish());
  EXPECT_TRUE(tvtest::readFileBytes(out) == littleEndian(values));
}

TEST(EncoderPipeSink, EncoderFailuresFailTheSink) {
  ScratchDir dir;
  const std::string out = dir.file("out.bin");
  std::vector<int32_t> chunk(2 * 8192, 1600);
  HeadlessProgress progress;
  {
    // An encoder that ends before the audio does.
    SinkRef sink = CreateEncoderPipeSink(44100, 2, testChildCommand("exit 3"), out, &progress);
    ASSERT_TRUE(sink->usable());
    for (int i = 0; i < 2000 && !sink->failed(); ++i) {
      sink->write(chunk.data(), 8192);
      if (i > 20) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(sink->failed());
    EXPECT_FALSE(sink->finish());
    EXPECT_TRUE(contains(EncoderSinkMessage(*sink), "« tv_test_child » s'est arrêté avant la fin des données"))
        << EncoderSinkMessage(*sink);
    EXPECT_FALSE(EncoderSinkCancelled(*sink));
  }
  {
    // One that takes everything but reports an error.
    SinkRef sink = CreateEncoderPipeSink(44100, 2, testChildCommand("copy " + quoted(out) + " 3"), out, &progress);
    sink->write(chunk.data(), 8192);
    EXPECT_FALSE(sink->failed());
    EXPECT_FALSE(sink->finish());
    EXPECT_TRUE(contains(EncoderSinkMessage(*sink), "(code de sortie 3)")) << EncoderSinkMessage(*sink);
  }
  {
    // One that ends well but writes nothing.
    SinkRef sink = CreateEncoderPipeSink(44100, 2, testChildCommand("copy " + quoted(out)), out, &progress);
    EXPECT_FALSE(sink->finish());
    EXPECT_TRUE(contains(EncoderSinkMessage(*sink), "n'a rien produit")) << EncoderSinkMessage(*sink);
  }
  {
    // One that cannot start: the sink is unusable and says why.
    SinkRef sink = CreateEncoderPipeSink(44100, 2, quoted(dir.file("lame.exe")) + " -r -", out, &progress);
    EXPECT_FALSE(sink->usable());
    EXPECT_TRUE(contains(EncoderSinkMessage(*sink), "« lame »")) << EncoderSinkMessage(*sink);
    EXPECT_EQ(pumpStream("", makeSource<tvtest::VectorSource>(44100, 2, chunk), sink, progress), TaskResult::Failed);
  }
}

TEST(EncoderPipeSink, AnEncoderThatStopsReadingNeverHoldsTheInterface) {
  ScratchDir dir;
  const std::string out = dir.file("out.bin");
  const std::string pidFile = dir.file("pid.txt");
  std::vector<int32_t> chunk(2 * 8192, -1600);
  {
    // Cancel while the pipe is full: the encoder is ended, the sink failed and marked cancelled,
    // and the copy loop stops at once.
    HeadlessProgress progress;
    int fullPumps = 0;
    progress.cancelWhen = [&](int) { return pidIn(pidFile) != 0 && ++fullPumps > 3; };
    SinkRef sink = CreateEncoderPipeSink(44100, 2, testChildCommand("sleep 60000 " + quoted(pidFile)), out, &progress);
    ASSERT_TRUE(sink->usable());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10000 && !sink->failed(); ++i) sink->write(chunk.data(), 8192);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(sink->failed());
    EXPECT_TRUE(EncoderSinkCancelled(*sink));
    EXPECT_EQ(EncoderSinkMessage(*sink), "");
    const int pid = pidIn(pidFile);
    ASSERT_NE(pid, 0);
    EXPECT_FALSE(tvtest::processRunning(pid));
    EXPECT_FALSE(sink->finish());
  }
  removeFile(pidFile);
  {
    // Without a dialog to cancel, the budget ends an encoder that takes nothing more.
    SinkRef sink = CreateEncoderPipeSink(44100, 2, testChildCommand("sleep 60000 " + quoted(pidFile)), out, nullptr,
                                         ProgramBudget{kShortBudgetMs, 50});
    for (int i = 0; i < 10000 && !sink->failed(); ++i) sink->write(chunk.data(), 8192);
    EXPECT_TRUE(sink->failed());
    EXPECT_FALSE(EncoderSinkCancelled(*sink));
    EXPECT_TRUE(contains(EncoderSinkMessage(*sink), "ne prend plus de données")) << EncoderSinkMessage(*sink);
    const int pid = pidIn(pidFile);
    ASSERT_NE(pid, 0);
    EXPECT_FALSE(tvtest::processRunning(pid));
  }
  removeFile(pidFile);
  {
    // An encoder that never ends after its input closed: finish gives up after the budget.
    HeadlessProgress progress;
    SinkRef sink = CreateEncoderPipeSink(44100, 2, testChildCommand("sleep 60000 " + quoted(pidFile)), out, &progress,
                                         ProgramBudget{kShortBudgetMs, 50});
    for (int i = 0; i < 500 && pidIn(pidFile) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(sink->finish());
    EXPECT_TRUE(contains(EncoderSinkMessage(*sink), "ne s'est pas terminé")) << EncoderSinkMessage(*sink);
    const int pid = pidIn(pidFile);
    ASSERT_NE(pid, 0);
    EXPECT_FALSE(tvtest::processRunning(pid));
  }
}
