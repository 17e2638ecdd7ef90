// The batch runner over whole files against sox doing the same step on the same input: silence at
// either end, Amplify, Normalise, the high-pass, channel conversion and vocal reduction, then
// rate conversion checked for its format and length. The input is sox's noise, clipped, with the
// most negative and the largest 16-bit samples put in, so every path of the copy loop is reached.
#include <gtest/gtest.h>

#include <cstdlib>

#include "batch/BatchRunner.h"
#include "formats/AudioFile.h"
#include "InteropTools.h"
#include "support/Ci.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

std::vector<uint8_t> le(int32_t v, int bytes) {
  std::vector<uint8_t> b;
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  return b;
}

class BatchRunInteropTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (!tvtest::haveTool("sox")) GTEST_SKIP() << "sox missing";
  }
  int sox(const std::string& args) { return tvtest::runCommand("sox -D -R " + args + " 2>/dev/null"); }
  static std::vector<int32_t> samples(const std::string& path, int32_t* rate = nullptr, int* channels = nullptr) {
    SourceRef s = openAudioSource(path);
    if (rate) *rate = s->sampleRate;
    if (channels) *channels = s->channels;
    return s->status == kSourceReady ? tvtest::readAll(*s) : std::vector<int32_t>{};
  }
  // Clipped stereo noise, 2.5 s at 44100 Hz, with −32768 and 32767 at its start and in its middle.
  std::string material(const std::string& name, const std::string& effects, int channels = 2) {
    const std::string f = dir.file(name);
    EXPECT_EQ(sox("-n -r 44100 -c " + std::to_string(channels) + " -b 16 " + f + " synth 2.5 whitenoise " + effects), 0);
    return f;
  }
  // Runs one command over copies of `input` written to a separate folder; the output's path.
  std::string runOne(const std::string& input, BatchCommand command, MemorySettings& settings) {
    BatchOutputSettings out;
    out.sameFolder = false;
    out.folder = dir.file("out");
    tvtest::runCommand("mkdir -p " + out.folder);
    tv::HeadlessProgress progress;
    const BatchRunResult r = runBatch({input}, {command}, out, {settings, ""}, progress);
    EXPECT_EQ(r.result, TaskResult::Done) << r.refusal << (r.files.empty() ? "" : r.files[0].error);
    return r.files.empty() ? std::string() : r.files[0].output;
  }
};

TEST_F(BatchRunInteropTest, CommandsMatchSoxOnWholeFiles) {
  struct Case {
    const char* what;
    int32_t type;
    std::vector<int32_t> values;
    const char* material;  // sox effects after the noise
    int channels;
    const char* soxEffects;
    int64_t tolerance;  // in 16-bit steps
    bool extremes;
  };
  // Extremes: −32768 and 32767 put over the noise, for the steps that keep every sample in range
  // (a gain up, a filter or a channel difference would bring the limiter in, where sox clips).
  // Normalise: "vol" with the percentage the effect computes, level × 524272 div peak.
  const Case cases[] = {
      {"silence at start", 1, {500}, "gain 3", 2, "pad 0.5 0", 0, true},
      {"silence at end", 2, {1234}, "gain 3", 2, "pad 0 1.234", 0, true},
      {"amplify down", 3, {37}, "gain 3", 2, "vol 0.37", 1, true},
      {"amplify up", 3, {250}, "vol 0.15", 2, "vol 2.5", 1, false},
      {"normalise", 4, {100}, "gain -n -9", 2, nullptr, 1, false},
      {"normalise with the most negative sample", 4, {100}, "gain -n -9", 2, nullptr, 1, true},
      {"normalise to 50 %", 4, {50}, "gain -n -9", 2, nullptr, 1, false},
      {"high-pass 250 Hz", 5, {250}, "gain -n -8", 2, "highpass 250", 2, false},
      {"stereo to mono keeps the left channel", 17, {1}, "gain 3", 2, "remix 1", 0, true},
      {"mono to stereo", 17, {2}, "gain 3", 1, "remix 1 1", 0, true},
      {"vocal reduction", 19, {}, "gain -n -7", 2, "remix 1,2i 1,2i", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = material(std::string("in") + std::to_string(&c - cases) + ".wav", c.material, c.channels);
    // The extreme samples are written over the noise at frames 0 and 30000.
    if (c.extremes) {
      std::vector<uint8_t> bytes = tvtest::readFileBytes(in);
      ASSERT_GT(bytes.size(), 44u + 30001u * 4u);
      const std::vector<uint8_t> low = le(-32768, 2), high = le(32767, 2);
      for (size_t i = 0; i < 2; ++i) {
        bytes[44 + i] = low[i];
        bytes[44 + 30000 * 2 * c.channels + i] = high[i];
      }
      tvtest::writeFileBytes(in, bytes);
    }
    const BatchCommandInfo& info = *batchCommandInfo(c.type);
    MemorySettings settings;
    const std::string out = runOne(in, {c.type, batchData(info, c.values)}, settings);
    const std::string expected = dir.file("expected.wav");
    std::string soxEffects = c.soxEffects ? c.soxEffects : "";
    if (!c.soxEffects) {
      int64_t peak = 0;
      for (int32_t v : samples(in)) peak = std::max<int64_t>(peak, std::llabs(int64_t{v}));
      ASSERT_GT(peak, 0);
      const int64_t percent = std::min<int64_t>(int64_t{c.values[0]} * 524272 / peak, 400);
      soxEffects = "vol " + std::to_string(percent / 100.0);
    }
    ASSERT_EQ(sox(in + " -b 16 " + expected + " " + soxEffects), 0);
    int32_t rate = 0, outRate = 0;
    int channels = 0, outChannels = 0;
    const auto want = samples(expected, &rate, &channels);
    const auto got = samples(out, &outRate, &outChannels);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(outRate, rate);
    ASSERT_EQ(outChannels, channels);
    ASSERT_EQ(got.size(), want.size());
    int64_t worst = 0;
    size_t at = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      const int64_t d = std::llabs(int64_t{got[i]} - want[i]) / 16;
      if (d > worst) worst = d, at = i;
    }
    EXPECT_LE(worst, c.tolerance) << "at sample " << at << ": " << got[at] / 16 << " against " << want[at] / 16;
  }
}

TEST_F(BatchRunInteropTest, RateConversionKeepsChannelsAndLength) {
  const std::string in = material("rate.wav", "gain 3");
  MemorySettings settings;
  const std::string out = runOne(in, {16, batchData(*batchCommandInfo(16), {22050})}, settings);
  std::string info;
  for (const char* flag : {"-r", "-c", "-s"}) {
    const std::vector<uint8_t> line = tvtest::captureOutput(std::string("soxi ") + flag + " " + out + " 2>/dev/null");
    info.append(line.begin(), line.end());
  }
  // 2.5 s of 44100 Hz (110250 frames) become 55125 frames at 22050 Hz, still stereo.
  EXPECT_EQ(info, "22050\n2\n55125\n");
}

TEST_F(BatchRunInteropTest, AnOutputKeepsTheInputsTags) {
  if (!tvtest::haveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg missing";
  const std::string raw = material("plain.wav", "gain 3");
  const std::string in = dir.file("tagged.wav");
  ASSERT_EQ(tvtest::runCommand("ffmpeg -v quiet -i " + raw + " -metadata title='Echo du soir' -metadata artist=Lune -c copy " +
                               in),
            0);
  MemorySettings settings;
  const std::string out = runOne(in, {3, batchData(*batchCommandInfo(3), {50})}, settings);
  const std::vector<uint8_t> tags = tvtest::captureOutput(
      "ffprobe -v quiet -show_entries format_tags=title,artist -of default=nw=1 " + out);
  const std::string text(tags.begin(), tags.end());
  EXPECT_NE(text.find("TAG:title=Echo du soir"), std::string::npos) << text;
  EXPECT_NE(text.find("TAG:artist=Lune"), std::string::npos) << text;
}

}  // namespace
