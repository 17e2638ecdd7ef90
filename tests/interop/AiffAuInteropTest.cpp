// AIFF, AIFF-C and AU interchange: files sox, ffmpeg and libsndfile write (8- to 32-bit, float,
// G.711, little-endian) read here sample for sample as the tools decode them, kept to the top 20
// bits, and the 16-bit files written here read exactly in sox, ffmpeg and libsndfile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>

#include "core/File.h"
#include "formats/AiffFormat.h"
#include "formats/AudioFile.h"
#include "formats/AuFormat.h"
#include "interop/InteropTools.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

class AiffAuInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"sox", "ffmpeg", "sndfile-info", "sndfile-convert"})
      if (!tvtest::haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }

  // Noise over the whole 16-bit range with the extremes, interleaved for `channels`.
  static std::vector<int16_t> signal(int channels) {
    std::mt19937 rng{static_cast<unsigned>(channels)};
    std::vector<int16_t> v;
    for (int i = 0; i < 3001 * channels; ++i) v.push_back(int16_t(int32_t(rng() % 65536) - 32768));
    v[0] = 32767;
    v[1] = -32768;
    return v;
  }

  // The source as a 16-bit WAV (libsndfile's converter wants a header).
  std::string sourceFiles(int channels, std::string& rawPath) {
    rawPath = dir.file("src" + std::to_string(channels) + ".s16");
    tvtest::writeFileBytes(rawPath, tvtest::s16ToBytes(signal(channels)));
    const std::string wav = dir.file("src" + std::to_string(channels) + ".wav");
    EXPECT_EQ(tvtest::runCommand("sox -t raw -r 22050 -c " + std::to_string(channels) + " -e signed -b 16 '" + rawPath +
                                 "' '" + wav + "'"),
              0);
    return wav;
  }

  ScratchDir dir;
};

SourceRef openByExtension(const std::string& path) {
  return path.size() > 3 && path.substr(path.size() - 3) == ".au" ? OpenAuSource(path) : OpenAiffSource(path);
}

}  // namespace

TEST_F(AiffAuInterop, FilesWrittenByTheToolsReadAsSoxDecodesThem) {
  struct Maker {
    const char* what;
    const char* extension;
    // %R raw 16-bit source, %W WAV source, %C channels, %O output
    const char* command;
  };
  const Maker makers[] = {
      {"sox aiff 16", ".aiff", "sox -D -t raw -r 22050 -c %C -e signed -b 16 %R -b 16 %O"},
      {"sox aiff 8", ".aiff", "sox -D -t raw -r 22050 -c %C -e signed -b 16 %R -b 8 %O"},
      {"sox au 16", ".au", "sox -D -t raw -r 22050 -c %C -e signed -b 16 %R -e signed -b 16 %O"},
      {"sox au 8", ".au", "sox -D -t raw -r 22050 -c %C -e signed -b 16 %R -e signed -b 8 %O"},
      {"sox au ulaw", ".au", "sox -D -t raw -r 22050 -c %C -e signed -b 16 %R -e u-law %O"},
      {"sox au alaw", ".au", "sox -D -t raw -r 22050 -c %C -e signed -b 16 %R -e a-law %O"},
      {"ffmpeg aiff 16", ".aiff", "ffmpeg -loglevel error -y -f s16le -ar 22050 -ac %C -i %R -c:a pcm_s16be %O"},
      {"ffmpeg aiff 8", ".aiff", "ffmpeg -loglevel error -y -f s16le -ar 22050 -ac %C -i %R -c:a pcm_s8 %O"},
      {"ffmpeg au 16", ".au", "ffmpeg -loglevel error -y -f s16le -ar 22050 -ac %C -i %R -c:a pcm_s16be %O"},
      {"ffmpeg au 8", ".au", "ffmpeg -loglevel error -y -f s16le -ar 22050 -ac %C -i %R -c:a pcm_s8 %O"},
      {"ffmpeg au ulaw", ".au", "ffmpeg -loglevel error -y -f s16le -ar 22050 -ac %C -i %R -c:a pcm_mulaw %O"},
      {"ffmpeg au alaw", ".au", "ffmpeg -loglevel error -y -f s16le -ar 22050 -ac %C -i %R -c:a pcm_alaw %O"},
      {"sndfile aiff 16", ".aiff", "sndfile-convert -pcm16 %W %O"},
      {"sndfile aiff 8", ".aiff", "sndfile-convert -pcms8 %W %O"},
      {"sndfile au 16", ".au", "sndfile-convert -pcm16 %W %O"},
      {"sndfile au 8", ".au", "sndfile-convert -pcms8 %W %O"},
      {"sndfile au ulaw", ".au", "sndfile-convert -ulaw %W %O"},
      {"sndfile au alaw", ".au", "sndfile-convert -alaw %W %O"},
  };
  for (int channels : {1, 2}) {
    std::string raw;
    const std::string wav = sourceFiles(channels, raw);
    for (const Maker& m : makers) {
      const std::string out = dir.file(std::string("made") + m.extension);
      std::string cmd = m.command;
      auto put = [&](const std::string& key, const std::string& value) {
        for (size_t at; (at = cmd.find(key)) != std::string::npos;) cmd.replace(at, key.size(), value);
      };
      put("%R", "'" + raw + "'");
      put("%W", "'" + wav + "'");
      put("%C", std::to_string(channels));
      put("%O", "'" + out + "'");
      tv::removeFile(out);
      ASSERT_EQ(tvtest::runCommand(cmd + " 2>/dev/null"), 0) << m.what;
      const auto expected = tvtest::s16FromBytes(
          tvtest::captureOutput("sox '" + out + "' -t raw -e signed -b 16 - 2>/dev/null"));
      SourceRef src = openByExtension(out);
      ASSERT_EQ(src->status, kSourceReady) << m.what << " " << channels;
      EXPECT_EQ(src->sampleRate, 22050) << m.what;
      EXPECT_EQ(src->channels, channels) << m.what;
      EXPECT_EQ(size_t(src->length()) * channels, expected.size()) << m.what;
      EXPECT_TRUE(tvtest::readAll(*src, 1000) == tvtest::internalOf(expected)) << m.what << " " << channels;
    }
  }
}

TEST_F(AiffAuInterop, FilesWrittenHereReadExactlyInTheTools) {
  for (int channels : {1, 2}) {
    const auto sig = signal(channels);
    const int frames = int(sig.size()) / channels;
    for (const char* ext : {".aiff", ".au"}) {
      const std::string out = dir.file(std::string("ours") + ext);
      {
        SinkRef sink = std::string(ext) == ".au" ? CreateAuSink(out, 22050, channels) : CreateAiffSink(out, 22050, channels);
        const auto v = tvtest::internalOf(sig);
        sink->write(v.data(), 1000);
        sink->write(v.data() + 1000 * channels, frames - 1000);
      }
      const std::string what = std::string(ext) + " " + std::to_string(channels);
      const auto bySox = tvtest::s16FromBytes(tvtest::captureOutput("sox '" + out + "' -t raw -e signed -b 16 - 2>/dev/null"));
      EXPECT_TRUE(bySox == sig) << "sox " << what;
      const auto byFfmpeg = tvtest::s16FromBytes(
          tvtest::captureOutput("ffmpeg -loglevel error -i '" + out + "' -f s16le -"));
      EXPECT_TRUE(byFfmpeg == sig) << "ffmpeg " << what;
      const std::string wav = dir.file("back.wav");
      tv::removeFile(wav);
      ASSERT_EQ(tvtest::runCommand("sndfile-convert -pcm16 '" + out + "' '" + wav + "' >/dev/null 2>&1"), 0) << what;
      const auto bySndfile = tvtest::s16FromBytes(tvtest::captureOutput("sox '" + wav + "' -t raw - 2>/dev/null"));
      EXPECT_TRUE(bySndfile == sig) << "sndfile " << what;

      const auto info = tvtest::captureOutput("sndfile-info '" + out + "' 2>&1");
      const std::string text(info.begin(), info.end());
      EXPECT_NE(text.find("Sample Rate : 22050"), std::string::npos) << text;
      EXPECT_NE(text.find("Channels    : " + std::to_string(channels)), std::string::npos) << text;
      EXPECT_NE(text.find("Frames      : " + std::to_string(frames)), std::string::npos) << text;
      EXPECT_EQ(text.find("rror"), std::string::npos) << text;
    }
  }
}

namespace {

// How a coding's stored value maps to the internal scale (16-bit × 16), written from the rules, in
// double precision, over what the tools decode: sox and ffmpeg give integer codings as 32-bit
// values (the stored value shifted to the top) and ffmpeg gives floats as doubles.
enum class Rule {
  Exact,    // up to 16 bits and G.711: the 32-bit value is the internal value × 4096 exactly
  Floor24,  // 24 bits: the low 4 bits dropped
  Round32,  // 32 bits: 12 bits rounded away, half up
  Float,    // ±1.0 = ±524288 rounded to nearest (ties to even), clipped at ±(2^22 − 1), NaN 0
};

std::vector<int32_t> modelOfInts(const std::vector<uint8_t>& s32le, Rule rule, bool& inexact) {
  std::vector<int32_t> out(s32le.size() / 4);
  for (size_t i = 0; i < out.size(); ++i) {
    int32_t s;
    std::memcpy(&s, &s32le[4 * i], 4);
    const double x = s / 4096.0;
    double v = rule == Rule::Floor24 ? std::floor(x) : rule == Rule::Round32 ? std::floor(x + 0.5) : x;
    if (v != std::floor(v)) inexact = true;
    out[i] = static_cast<int32_t>(v);
  }
  return out;
}

std::vector<int32_t> modelOfDoubles(const std::vector<uint8_t>& f64le) {
  std::vector<int32_t> out(f64le.size() / 8);
  for (size_t i = 0; i < out.size(); ++i) {
    double f;
    std::memcpy(&f, &f64le[8 * i], 8);
    double v = std::isnan(f) ? 0.0 : std::nearbyint(f * 524288.0);
    v = std::min(4194303.0, std::max(-4194303.0, v));
    out[i] = static_cast<int32_t>(v);
  }
  return out;
}

size_t firstDifference(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return i;
  return a.size() == b.size() ? std::string::npos : std::min(a.size(), b.size());
}

}  // namespace

// 24- and 32-bit integer, float, µ-law, A-law and little-endian files as sox, ffmpeg and libsndfile
// write them, from broadband noise over the whole 32-bit range (both rails and the rounding edges),
// float noise beyond full scale, and speech: every sample of each file reads as the tools decode
// it, kept to the top 20 bits, and `trelvox-cli info` names the coding.
TEST_F(AiffAuInterop, WideFloatAndCompressedCodingsReadAsTheToolsDecodeThem) {
  if (!tvtest::haveTool("espeak-ng")) GTEST_SKIP() << "espeak-ng is not installed";
  const int32_t rate = 22050;
  // Noise over the whole 32-bit range, led by the rails and the values where rounding turns.
  auto noise32 = [&](int channels) {
    std::mt19937 rng{7u + unsigned(channels)};
    std::vector<int32_t> v;
    for (int32_t x : {INT32_MAX, INT32_MIN, 2048, -2048, -2049, 6143, 0x7FFFF7FF, 0x7FFFF800, INT32_MIN + 2047, -1, 1,
                      0x00000010, 0x7FFFFF00, int32_t(0x80000100)})
      v.push_back(x);
    while (v.size() % channels || v.size() < size_t(4001 * channels)) v.push_back(int32_t(rng()));
    return v;
  };
  // Float noise to ±6 with full scale, its overs, exact ties between steps, and tiny values.
  auto noiseFloat = [&](int channels) {
    std::mt19937 rng{11u + unsigned(channels)};
    std::uniform_real_distribution<float> d(-6.0f, 6.0f);
    std::vector<float> v = {1.0f, -1.0f, 8.5f, -9.0f, 0x1p-20f, -0x1p-20f, 3 * 0x1p-20f, 1e-30f, 7.99999f, -7.99999f};
    while (v.size() % channels || v.size() < size_t(4001 * channels)) v.push_back(d(rng));
    return v;
  };

  struct Source {
    std::string name;
    std::string s32, f32;  // raw little-endian files
    int channels;
  };
  std::vector<Source> sources;
  for (int channels : {1, 2}) {
    Source src{"noise" + std::to_string(channels), dir.file("noise" + std::to_string(channels) + ".s32"),
               dir.file("noise" + std::to_string(channels) + ".f32"), channels};
    const auto n = noise32(channels);
    tvtest::writeFileBytes(src.s32, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(n.data()),
                                                         reinterpret_cast<const uint8_t*>(n.data() + n.size())));
    const auto f = noiseFloat(channels);
    tvtest::writeFileBytes(src.f32, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(f.data()),
                                                         reinterpret_cast<const uint8_t*>(f.data() + f.size())));
    sources.push_back(src);
  }
  {
    // Speech, scaled in sox's 32-bit arithmetic so the low bits of wide codings are used.
    const std::string wav = dir.file("speech.wav");
    ASSERT_EQ(tvtest::runCommand("espeak-ng -w '" + wav + "' 'Bonjour, ceci est un essai de lecture.' 2>/dev/null"), 0);
    Source src{"speech", dir.file("speech.s32"), dir.file("speech.f32"), 1};
    ASSERT_EQ(tvtest::runCommand("sox -V1 -D '" + wav + "' -r 22050 -t raw -e signed -b 32 '" + src.s32 + "' vol 0.93"), 0);
    ASSERT_EQ(tvtest::runCommand("sox -V1 -D '" + wav + "' -r 22050 -t raw -e floating-point -b 32 '" + src.f32 +
                                 "' vol 1.7"),
              0);
    sources.push_back(src);
  }

  struct Maker {
    const char* what;
    const char* extension;
    // %S raw s32le source, %F raw f32le source, %W 32-bit WAV source, %C channels, %O output
    const char* command;
    Rule rule;
    const char* description;
    bool soxReads = true;  // sox reads no "raw ", "ulaw" nor "alaw" AIFF-C: libsndfile decodes those
  };
  const char* soxIn = "sox -D -t raw -r 22050 -c %C -e signed -b 32 %S ";
  const char* ffIn = "ffmpeg -loglevel error -y -f s32le -ar 22050 -ac %C -i %S ";
  const char* ffFloatIn = "ffmpeg -loglevel error -y -f f32le -ar 22050 -ac %C -i %F ";
  const std::vector<std::pair<const char*, Maker>> makers = {
      {soxIn, {"sox aiff 24", ".aiff", "-b 24 %O", Rule::Floor24, "AIFF PCM 24 bits"}},
      {soxIn, {"sox aiff 32", ".aiff", "-b 32 %O", Rule::Round32, "AIFF PCM 32 bits"}},
      {soxIn, {"sox aifc 16", ".aifc", "-b 16 %O", Rule::Exact, "AIFF-C PCM 16 bits (NONE)"}},
      {soxIn, {"sox aifc 24", ".aifc", "-b 24 %O", Rule::Floor24, "AIFF-C PCM 24 bits (NONE)"}},
      {soxIn, {"sox aifc 32", ".aifc", "-b 32 %O", Rule::Round32, "AIFF-C PCM 32 bits (NONE)"}},
      {soxIn, {"sox aifc float", ".aifc", "-e floating-point -b 32 %O", Rule::Float, "AIFF-C float 32 bits (fl32)"}},
      {soxIn, {"sox aifc double", ".aifc", "-e floating-point -b 64 %O", Rule::Float, "AIFF-C float 64 bits (fl64)"}},
      {soxIn, {"sox au 24", ".au", "-e signed -b 24 %O", Rule::Floor24, "AU PCM 24 bits"}},
      {soxIn, {"sox au 32", ".au", "-e signed -b 32 %O", Rule::Round32, "AU PCM 32 bits"}},
      {soxIn, {"sox au float", ".au", "-e floating-point -b 32 %O", Rule::Float, "AU float 32 bits"}},
      {soxIn, {"sox au double", ".au", "-e floating-point -b 64 %O", Rule::Float, "AU float 64 bits"}},
      {ffIn, {"ffmpeg aiff s24be", ".aiff", "-c:a pcm_s24be %O", Rule::Floor24, "AIFF PCM 24 bits"}},
      {ffIn, {"ffmpeg aiff s32be", ".aiff", "-c:a pcm_s32be %O", Rule::Round32, "AIFF PCM 32 bits"}},
      {ffIn, {"ffmpeg aiff s16le", ".aiff", "-c:a pcm_s16le %O", Rule::Exact, "AIFF-C PCM 16 bits petit-boutiste (sowt)"}},
      {ffIn, {"ffmpeg aiff u8", ".aiff", "-c:a pcm_u8 %O", Rule::Exact, "AIFF-C PCM 8 bits non signé (raw )", false}},
      {ffIn, {"ffmpeg aiff mulaw", ".aiff", "-c:a pcm_mulaw %O", Rule::Exact, "AIFF-C µ-law (ulaw)", false}},
      {ffIn, {"ffmpeg aiff alaw", ".aiff", "-c:a pcm_alaw %O", Rule::Exact, "AIFF-C A-law (alaw)", false}},
      {ffFloatIn, {"ffmpeg aiff f32be", ".aiff", "-c:a pcm_f32be %O", Rule::Float, "AIFF-C float 32 bits (fl32)"}},
      {ffFloatIn, {"ffmpeg aiff f64be", ".aiff", "-c:a pcm_f64be %O", Rule::Float, "AIFF-C float 64 bits (fl64)"}},
      {ffIn, {"ffmpeg au s24be", ".au", "-c:a pcm_s24be %O", Rule::Floor24, "AU PCM 24 bits"}},
      {ffIn, {"ffmpeg au s32be", ".au", "-c:a pcm_s32be %O", Rule::Round32, "AU PCM 32 bits"}},
      {ffFloatIn, {"ffmpeg au f32be", ".au", "-c:a pcm_f32be %O", Rule::Float, "AU float 32 bits"}},
      {ffFloatIn, {"ffmpeg au f64be", ".au", "-c:a pcm_f64be %O", Rule::Float, "AU float 64 bits"}},
      {"", {"sndfile aiff 24", ".aiff", "sndfile-convert -pcm24 %W %O", Rule::Floor24, "AIFF PCM 24 bits"}},
      {"", {"sndfile aiff 32", ".aiff", "sndfile-convert -pcm32 %W %O", Rule::Round32, "AIFF PCM 32 bits"}},
      {"", {"sndfile aifc float", ".aiff", "sndfile-convert -float32 %W %O", Rule::Float, "AIFF-C float 32 bits (FL32)"}},
      {"", {"sndfile aifc double", ".aiff", "sndfile-convert -float64 %W %O", Rule::Float, "AIFF-C float 64 bits (FL64)"}},
      {"", {"sndfile aifc ulaw", ".aiff", "sndfile-convert -ulaw %W %O", Rule::Exact, "AIFF-C µ-law (ulaw)", false}},
  };
  const char* cliExe = std::getenv("TV_CLI");
  for (const Source& src : sources) {
    const std::string wav = dir.file(src.name + "32.wav");
    ASSERT_EQ(tvtest::runCommand("sox -D -t raw -r 22050 -c " + std::to_string(src.channels) + " -e signed -b 32 '" +
                                 src.s32 + "' '" + wav + "'"),
              0);
    const size_t sourceSamples = tvtest::readFileBytes(src.s32).size() / 4;
    ASSERT_GE(sourceSamples, 4001u) << src.name;
    for (const auto& [input, m] : makers) {
      const std::string what = std::string(m.what) + " " + src.name;
      const std::string out = dir.file(std::string("made") + m.extension);
      std::string cmd = std::string(input) + m.command;
      auto put = [&](const std::string& key, const std::string& value) {
        for (size_t at; (at = cmd.find(key)) != std::string::npos;) cmd.replace(at, key.size(), value);
      };
      put("%S", "'" + src.s32 + "'");
      put("%F", "'" + src.f32 + "'");
      put("%W", "'" + wav + "'");
      put("%C", std::to_string(src.channels));
      put("%O", "'" + out + "'");
      tv::removeFile(out);
      ASSERT_EQ(tvtest::runCommand(cmd + " >/dev/null 2>&1"), 0) << what;

      // The tools' own decodings, each turned into the internal scale by the rule of the coding.
      std::vector<std::vector<int32_t>> expected;
      if (m.rule == Rule::Float) {
        expected.push_back(modelOfDoubles(tvtest::captureOutput("ffmpeg -loglevel error -i '" + out + "' -f f64le - 2>/dev/null")));
      } else {
        bool inexact = false;
        std::string decoded = out;
        if (!m.soxReads) {
          decoded = dir.file("decoded.wav");
          tv::removeFile(decoded);
          EXPECT_EQ(tvtest::runCommand("sndfile-convert -pcm32 '" + out + "' '" + decoded + "' >/dev/null 2>&1"), 0) << what;
        }
        expected.push_back(modelOfInts(
            tvtest::captureOutput("sox '" + decoded + "' -t raw -e signed -b 32 - 2>/dev/null"), m.rule, inexact));
        expected.push_back(modelOfInts(tvtest::captureOutput("ffmpeg -loglevel error -i '" + out + "' -f s32le - 2>/dev/null"),
                                       m.rule, inexact));
        EXPECT_FALSE(inexact) << what << ": a 16-bit or G.711 decoding with low bits";
      }
      SourceRef s = tv::openAudioSource(out);
      ASSERT_EQ(s->status, kSourceReady) << what;
      EXPECT_EQ(s->sampleRate, rate) << what;
      EXPECT_EQ(s->channels, src.channels) << what;
      const auto ours = tvtest::readAll(*s, 1000);
      for (const auto& e : expected) {
        // libsndfile declares the pad byte of an odd-sized 8-bit chunk as one more sample, and every
        // decoder reads it as one.
        ASSERT_TRUE(e.size() == sourceSamples || (e.size() == sourceSamples + 1 && src.channels == 1))
            << what << ": " << e.size() << " of " << sourceSamples;
        const size_t at = firstDifference(ours, e);
        EXPECT_EQ(at, std::string::npos) << what << " at sample " << at << ": " << (at < ours.size() ? ours[at] : 0)
                                         << " against " << (at < e.size() ? e[at] : 0);
        for (int32_t v : ours) ASSERT_LE(sampleReach(v), s->peakBound) << what;
      }
      // The command-line tool names the coding.
      const auto info = tvtest::captureOutput(std::string(cliExe ? cliExe : "trelvox-cli") + " info '" + out + "'");
      EXPECT_NE(std::string(info.begin(), info.end()).find(std::string("format: ") + m.description + "\n"),
                std::string::npos)
          << what << ": " << std::string(info.begin(), info.end());
    }
  }
}

// A file in a coding not read here is refused with a message naming the coding, as the command-line
// tool shows it.
TEST_F(AiffAuInterop, AnUnsupportedCodingIsNamed) {
  const char* cliExe = std::getenv("TV_CLI");
  struct Case {
    const char* file;
    const char* codec;
    const char* named;
  } cases[] = {
      {"g722.au", "g722", "AU encodage 24"},
      {"ima.aiff", "adpcm_ima_qt", "AIFF-C \"ima4\""},
  };
  for (const Case& c : cases) {
    const std::string out = dir.file(c.file), err = dir.file("err.txt");
    ASSERT_EQ(tvtest::runCommand("ffmpeg -loglevel error -y -f lavfi -i anoisesrc=d=0.1 -c:a " + std::string(c.codec) +
                                 " '" + out + "'"),
              0);
    EXPECT_EQ(tvtest::runCommand(std::string(cliExe ? cliExe : "trelvox-cli") + " info '" + out + "' 2>'" + err + "'"), 2);
    const auto text = tvtest::readFileBytes(err);
    EXPECT_EQ(std::string(text.begin(), text.end()), "trelvox-cli: Impossible d'ouvrir le fichier \"" + out + "\" : son codage (" +
                                                         c.named + ") n'est pas pris en charge.\n");
  }
}
