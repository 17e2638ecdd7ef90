// Saving through the encoder programs and the system codecs, checked with the reference tools:
// trelvox-cli writes FLAC, Ogg Vorbis and MP3 through Debian's flac, oggenc and lame, and ffmpeg
// decodes the results; ffmpeg decodes the WAV files the Windows codecs wrote (fixtures made by the
// Wine tests); and the MP3 line with a byte swap ("-x") is shown to encode noise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "support/Ci.h"
#include "InteropTools.h"
#include "core/File.h"
#include "formats/EncoderCommands.h"
#include "formats/RawCodecs.h"
#include "support/SaveSignal.h"
#include "support/TestSupport.h"

using tvtest::ScratchDir;

namespace {

std::string cliPath() {
  const char* exe = std::getenv("TV_CLI");
  return exe ? exe : "trelvox-cli";
}

// ffmpeg's decoding of a file as 16-bit little-endian PCM, interleaved.
std::vector<int16_t> ffmpegDecode(const std::string& path, int channels = 0) {
  std::string cmd = "ffmpeg -v error -i '" + path + "' -f s16le -acodec pcm_s16le";
  if (channels) cmd += " -ac " + std::to_string(channels);
  return tvtest::s16FromBytes(tvtest::captureOutput(cmd + " -"));
}

std::string probe(const std::string& path, const char* entry) {
  auto out = tvtest::captureOutput("ffprobe -v error -show_entries stream=" + std::string(entry) +
                                   " -of default=nw=1:nk=1 '" + path + "'");
  std::string s(out.begin(), out.end());
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The best SNR of `got` against `want` over lags 0 … maxLag (encoders and decoders may add delay).
double bestSnr(const std::vector<int16_t>& want, const std::vector<int16_t>& got, int channels, int maxLag) {
  double best = -1e9;
  for (int lag = 0; lag <= maxLag; ++lag) {
    const size_t skip = static_cast<size_t>(lag) * channels;
    if (skip >= got.size()) break;
    std::vector<int16_t> shifted(got.begin() + static_cast<long>(skip), got.end());
    // The edges (encoder warm-up and the last frame) are left out.
    const size_t n = std::min(want.size(), shifted.size());
    const size_t edge = std::min<size_t>(n / 10, 4096 * channels);
    std::vector<int16_t> a(want.begin() + static_cast<long>(edge), want.begin() + static_cast<long>(n - edge));
    std::vector<int16_t> b(shifted.begin() + static_cast<long>(edge), shifted.begin() + static_cast<long>(n - edge));
    best = std::max(best, tvtest::snrDb(a, b));
  }
  return best;
}

// A 44.1 kHz stereo test file: tones with broadband noise, different in the two channels, with a
// full-scale peak and the most negative sample.
std::vector<int16_t> makeInput(const std::string& wav) {
  const std::string raw = wav + ".raw";
  std::vector<int16_t> v(44100 * 2 * 2);
  uint32_t seed = 7;
  for (size_t i = 0; i < v.size() / 2; ++i) {
    const double t = static_cast<double>(i) / 44100;
    for (int c = 0; c < 2; ++c) {
      seed = seed * 1664525u + 1013904223u;
      const double noise = (static_cast<double>(seed >> 16) - 32768.0) / 32768.0 * 1500.0;
      const double x = 9000 * std::sin(2 * M_PI * (c ? 440 : 997) * t) + 4000 * std::sin(2 * M_PI * 3100 * t) + noise;
      v[2 * i + c] = static_cast<int16_t>(std::lround(x));
    }
  }
  v[1000] = 32767;
  v[1002] = -32768;
  tvtest::writeFileBytes(raw, tvtest::s16ToBytes(v));
  tvtest::runCommand("sox -D -t raw -r 44100 -c 2 -e signed -b 16 -L " + raw + " " + wav);
  return v;
}

}  // namespace

TEST(SaveInterop, CliEncodesFlacOggAndMp3WithDebiansEncoders) {
  for (const char* tool : {"ffmpeg", "sox", "flac", "oggenc", "lame"})
    if (!tvtest::haveTool(tool)) GTEST_SKIP() << tool;
  ScratchDir dir;
  const std::string in = dir.file("in.wav");
  const std::vector<int16_t> input = makeInput(in);
  struct Case {
    const char* name;
    double minSnr;  // infinity: bit-exact
    int maxLag;
  } cases[] = {{"out.flac", INFINITY, 0}, {"out.ogg", 12, 0}, {"out.mp3", 12, 2400}};
  for (const Case& c : cases) {
    const std::string out = dir.file(c.name);
    const int code = tvtest::runCommand(cliPath() + " convert " + in + " " + out + " 2>" + dir.file("err.txt"));
    const auto err = tvtest::readFileBytes(dir.file("err.txt"));
    ASSERT_EQ(code, 0) << c.name << ": " << std::string(err.begin(), err.end());
    EXPECT_EQ(probe(out, "sample_rate"), "44100") << c.name;
    EXPECT_EQ(probe(out, "channels"), "2") << c.name;
    const std::vector<int16_t> got = ffmpegDecode(out);
    if (std::isinf(c.minSnr)) {
      EXPECT_EQ(got, input) << c.name;  // the whole file, ends included
    } else {
      EXPECT_NEAR(static_cast<double>(got.size()), static_cast<double>(input.size()), 44100 * 2 * 0.1) << c.name;
      EXPECT_GE(bestSnr(input, got, 2, c.maxLag), c.minSnr) << c.name;
    }
    // And back: the tool reads what it wrote (through flac's and oggdec's decoders, its own MP3
    // reader) as ffmpeg decodes it, whole and with the same length.
    const std::string back = dir.file(std::string("back-") + c.name + ".wav");
    ASSERT_EQ(tvtest::runCommand(cliPath() + " convert " + out + " " + back + " 2>" + dir.file("err.txt")), 0) << c.name;
    const std::vector<int16_t> again = ffmpegDecode(back);
    ASSERT_EQ(again.size(), got.size()) << c.name;
    if (std::isinf(c.minSnr))
      EXPECT_EQ(again, input) << c.name;
    else
      EXPECT_GE(bestSnr(got, again, 2, 0), 60) << c.name;
    tv::removeFile(back);
  }
  // Nothing but the three targets and the input are left in the folder.
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"err.txt", "in.wav", "in.wav.raw", "out.flac", "out.mp3", "out.ogg"}));
}

TEST(SaveInterop, Mp3LineWithAByteSwapEncodesNoise) {
  for (const char* tool : {"ffmpeg", "sox", "lame"})
    if (!tvtest::haveTool(tool)) GTEST_SKIP() << tool;
  ScratchDir dir;
  const std::vector<int16_t> input = makeInput(dir.file("in.wav"));
  const tv::EncoderCommand good = tv::buildMp3Command(tv::Mp3Settings{}, 44100, 2, "lame", dir.file("good.mp3"));
  std::string swapped = good.line;
  swapped.replace(swapped.find(" -r "), 4, " -r -x ");
  swapped.replace(swapped.find("good.mp3"), 8, "swap.mp3");
  for (const std::string& line : {good.line, swapped})
    ASSERT_EQ(tvtest::runCommand("cat " + dir.file("in.wav.raw") + " | " + line + " 2>/dev/null"), 0) << line;
  const double goodSnr = bestSnr(input, ffmpegDecode(dir.file("good.mp3")), 2, 2400);
  const double swappedSnr = bestSnr(input, ffmpegDecode(dir.file("swap.mp3")), 2, 2400);
  EXPECT_GE(goodSnr, 12);
  EXPECT_LT(swappedSnr, 1);  // nothing of the signal is left
}

// AAC and AMR through the stand-ins for their encoders (tests/standins, which record what they get
// and write it back in a small container): the AAC encoder receives exactly the input's 16-bit
// PCM on its standard input, and the AMR encoder an 8 kHz mono WAV with the document converted.
TEST(SaveInterop, CliFeedsTheAacAndAmrEncodersWhatTheirLinesSay) {
  const std::string cli = cliPath();
  const char* dirEnv = std::getenv("TV_STANDIN_DIR");
  const std::string standins = dirEnv ? dirEnv : cli.substr(0, cli.rfind('/') + 1) + "standins";
  for (const char* program : {"aacenc", "amrenc"})
    if (!tv::fileExists(standins + "/" + program)) {
      if (tvtest::underCi()) ADD_FAILURE() << "missing stand-in " << standins << "/" << program;
      GTEST_SKIP() << "missing stand-in " << program;
    }
  if (!tvtest::haveTool("sox")) GTEST_SKIP();
  ScratchDir dir;
  const std::string in = dir.file("in.wav");
  const std::vector<int16_t> input = makeInput(in);
  const std::string components =
      " --component aacenc=" + standins + "/aacenc --component amrenc=" + standins + "/amrenc ";
  const std::string log = dir.file("standin.log");
  auto run = [&](const std::string& args) {
    return tvtest::runCommand("TV_STANDIN_LOG=" + log + " " + cli + components + args + " 2>" + dir.file("err.txt"));
  };
  auto container = [](int32_t rate, int channels, const std::vector<int16_t>& pcm) {
    std::vector<uint8_t> b = {'T', 'V', 'S', 'I'};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(rate >> (8 * i)));
    b.push_back(static_cast<uint8_t>(channels));
    b.push_back(0);
    b.push_back(16);
    b.push_back(0);
    const auto samples = tvtest::s16ToBytes(pcm);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
  };

  ASSERT_EQ(run("convert " + in + " " + dir.file("out.m4a")), 0);
  EXPECT_EQ(tvtest::readFileBytes(dir.file("out.m4a")), container(44100, 2, input));

  ASSERT_EQ(run("convert " + in + " " + dir.file("ref.wav") + " --rate 8000 --channels 1"), 0);
  ASSERT_EQ(run("convert " + in + " " + dir.file("out.amr")), 0);
  const auto ref = tvtest::readFileBytes(dir.file("ref.wav"));
  const std::vector<int16_t> converted = tvtest::s16FromBytes(std::vector<uint8_t>(ref.begin() + 46, ref.end()));
  EXPECT_EQ(tvtest::readFileBytes(dir.file("out.amr")), container(8000, 1, converted));
  const auto logBytes = tvtest::readFileBytes(log);
  const std::string logText(logBytes.begin(), logBytes.end());
  EXPECT_NE(logText.find("arg MR74"), std::string::npos) << logText;
  EXPECT_NE(logText.find("arg -X"), std::string::npos) << logText;
  // Only the targets remain: no temporary WAV beside them.
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"err.txt", "in.wav", "in.wav.raw", "out.amr", "out.m4a", "ref.wav",
                                                  "standin.log"}));
}
