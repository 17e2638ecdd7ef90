// AIFF and AU interchange: files sox, ffmpeg and libsndfile write read here sample for sample as
// sox decodes them, and the 16-bit files written here read exactly in sox, ffmpeg and libsndfile.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "core/File.h"
#include "formats/AiffFormat.h"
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
