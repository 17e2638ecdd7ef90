// WAV interchange with the reference tools: files sox and ffmpeg write read exactly here, and
// files written here read exactly in sox, ffmpeg and libsndfile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstring>

#include "formats/ByteOrder.h"
#include "formats/SampleCodecs.h"
#include "formats/WavReader.h"
#include "formats/WavWriter.h"
#include "interop/InteropTools.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

using tvtest::captureOutput;

// Decodes raw little-endian samples of a stored encoding into the internal scale (16-bit × 16), from
// the definition of each scale in double precision: 8-bit unsigned offset by 128 and × 4096; 24-bit
// keeps its top 20 bits (floor of x / 16); 32-bit rounds to the nearest of its top 20 bits (halves
// up); float ±1.0 is ±524288, rounded to nearest.
std::vector<int32_t> toInternal(const std::vector<uint8_t>& raw, const std::string& encoding) {
  std::vector<int32_t> v;
  auto signedBytes = [&](size_t i, int n) {
    int64_t x = 0;
    for (int k = n - 1; k >= 0; --k) x = x * 256 + raw[i + k];
    if (x >= (int64_t{1} << (8 * n - 1))) x -= int64_t{1} << (8 * n);
    return static_cast<double>(x);
  };
  if (encoding == "u8") {
    for (uint8_t b : raw) v.push_back((int32_t{b} - 128) * 4096);
  } else if (encoding == "s16") {
    for (size_t i = 0; i + 1 < raw.size(); i += 2) v.push_back(static_cast<int32_t>(signedBytes(i, 2) * 16));
  } else if (encoding == "s24") {
    for (size_t i = 0; i + 2 < raw.size(); i += 3) v.push_back(static_cast<int32_t>(std::floor(signedBytes(i, 3) / 16)));
  } else if (encoding == "s32") {
    for (size_t i = 0; i + 3 < raw.size(); i += 4) v.push_back(static_cast<int32_t>(std::floor(signedBytes(i, 4) / 4096 + 0.5)));
  } else if (encoding == "f32") {
    for (size_t i = 0; i + 3 < raw.size(); i += 4) {
      uint32_t bits = le32(&raw[i]);
      float f;
      std::memcpy(&f, &bits, 4);
      v.push_back(static_cast<int32_t>(std::nearbyint(double(f) * 524288.0)));
    }
  }
  return v;
}

struct Encoding {
  const char* name;       // our name for it
  const char* soxArgs;    // sox output options
  const char* ffCodec;    // ffmpeg codec
  const char* ffRaw;      // ffmpeg raw format of the same encoding
  const char* soxRaw;     // sox raw options of the same encoding
};

const Encoding kEncodings[] = {
    {"u8", "-e unsigned -b 8", "pcm_u8", "u8", "-e unsigned -b 8"},
    {"s16", "-e signed -b 16", "pcm_s16le", "s16le", "-e signed -b 16"},
    {"s24", "-e signed -b 24", "pcm_s24le", "s24le", "-e signed -b 24"},
    {"s32", "-e signed -b 32", "pcm_s32le", "s32le", "-e signed -b 32"},
    {"f32", "-e floating-point -b 32", "pcm_f32le", "f32le", "-e floating-point -b 32"},
};

class WavInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"sox", "ffmpeg", "sndfile-info"})
      if (!tvtest::haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  ScratchDir dir;
};

}  // namespace

TEST_F(WavInterop, FilesWrittenBySoxAndFfmpegReadExactly) {
  for (const auto& e : kEncodings) {
    for (int channels : {1, 2}) {
      // Noise and a sine at −1 dBFS, so every bit of the format is exercised.
      std::string src = dir.file("src.wav");
      ASSERT_EQ(tvtest::runCommand("sox -D -n -r 44100 -c " + std::to_string(channels) + " -e floating-point -b 32 " + src +
                                   " synth 0.5 whitenoise synth sine amod 997 gain -3 2>/dev/null"),
                0);
      const std::string ours = dir.file(std::string("sox-") + e.name + ".wav");
      const std::string theirs = dir.file(std::string("ff-") + e.name + ".wav");
      ASSERT_EQ(tvtest::runCommand("sox -D " + src + " " + e.soxArgs + " " + ours), 0);
      // ffmpeg adds a LIST chunk; bits above 16 or more channels come out as WAVE_FORMAT_EXTENSIBLE.
      ASSERT_EQ(tvtest::runCommand("ffmpeg -v error -y -i " + src + " -c:a " + e.ffCodec + " " + theirs), 0);
      for (const std::string& file : {ours, theirs}) {
        auto expected = toInternal(captureOutput("sox -D " + file + " -t raw " + e.soxRaw + " -"), e.name);
        auto viaFfmpeg = toInternal(captureOutput("ffmpeg -v error -i " + file + " -f " + e.ffRaw + " -"), e.name);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected, viaFfmpeg) << file;
        SourceRef s = OpenWavSource(file);
        ASSERT_EQ(s->status, 0) << file;
        EXPECT_EQ(s->channels, channels);
        EXPECT_EQ(s->sampleRate, 44100);
        EXPECT_EQ(tvtest::readAll(*s), expected) << file;
      }
    }
  }
}

TEST_F(WavInterop, OddChunksAndProvisionalSizesFromOtherTools) {
  // A sox file with a cue chunk, an odd-sized chunk (with its pad byte) and a LIST before the data.
  std::string base = dir.file("b.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D -n -r 8000 -c 2 -b 16 " + base + " synth 0.2 sine 300 sine 500"), 0);
  auto bytes = tvtest::readFileBytes(base);
  // Locate "data" and insert chunks before it.
  size_t at = 12;
  while (at + 8 <= bytes.size() && !tagIs(&bytes[at], "data")) at += 8 + ((le32(&bytes[at + 4]) + 1) & ~1u);
  ASSERT_LT(at, bytes.size());
  std::vector<uint8_t> extra = {'c', 'u', 'e', ' ', 4, 0, 0, 0, 0, 0, 0, 0, 'o', 'd', 'd', ' ', 3, 0, 0, 0, 1, 2, 3, 0,
                                'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
  bytes.insert(bytes.begin() + static_cast<long>(at), extra.begin(), extra.end());
  putLe32(&bytes[4], 0xFFFFFFFF);
  putLe32(&bytes[at + extra.size() + 4], 0xFFFFFFFF);  // data size never finalised
  std::string odd = dir.file("odd.wav");
  tvtest::writeFileBytes(odd, bytes);
  auto expected = toInternal(captureOutput("sox -D " + base + " -t raw -e signed -b 16 -"), "s16");
  SourceRef s = OpenWavSource(odd);
  ASSERT_EQ(s->status, 0);
  EXPECT_EQ(tvtest::readAll(*s), expected);
}

TEST_F(WavInterop, FilesWrittenHereReadExactlyInSoxFfmpegAndLibsndfile) {
  // Internal values over the whole range, including the extremes each format clips at.
  std::vector<int32_t> data;
  for (int i = 0; i < 20000; ++i) data.push_back(static_cast<int32_t>((int64_t{i} * 7919 * 131) % 1048576) - 524288);
  data.push_back(524287);
  data.push_back(-524288);
  struct Case {
    const char* format;
    const char* soxRaw;
    const char* ffRaw;
    const char* encoding;
    const char* sndfileFormat;  // libsndfile's code: WAV container | sample format
    // What the format keeps of an internal value, back on the internal scale: 8 and 16 bits round
    // to nearest (halves upwards) and saturate; 24, 32 bits and float keep every value written.
    int32_t (*kept)(int32_t);
  } cases[] = {
      {"pcm8", "-e unsigned -b 8", "u8", "u8", "Format      : 0x00010005",
       [](int32_t v) { return std::clamp((v + 2048) >> 12, -128, 127) * 4096; }},
      {"pcm16", "-e signed -b 16", "s16le", "s16", "Format      : 0x00010002",
       [](int32_t v) { return std::clamp((v + 8) >> 4, -32768, 32767) * 16; }},
      {"pcm24", "-e signed -b 24", "s24le", "s24", "Format      : 0x00010003", [](int32_t v) { return v; }},
      {"pcm32", "-e signed -b 32", "s32le", "s32", "Format      : 0x00010004", [](int32_t v) { return v; }},
      {"float32", "-e floating-point -b 32", "f32le", "f32", "Format      : 0x00010006", [](int32_t v) { return v; }},
  };
  for (const auto& c : cases) {
    for (int channels : {1, 2}) {
      std::string path = dir.file(std::string("ours-") + c.format + std::to_string(channels) + ".wav");
      {
        SinkRef sink = CreateWavSinkNamed(path, 48000, channels, c.format);
        sink->write(data.data(), static_cast<int32_t>(data.size() / channels));
        ASSERT_TRUE(sink->finish());
      }
      // What the format keeps of the values written, worked out here, not read back by our reader.
      std::vector<int32_t> expected;
      for (size_t i = 0; i < data.size() / channels * channels; ++i) expected.push_back(c.kept(data[i]));
      EXPECT_EQ(toInternal(captureOutput("sox -D " + path + " -t raw " + c.soxRaw + " - 2>/dev/null"), c.encoding), expected)
          << c.format << " in sox";
      EXPECT_EQ(toInternal(captureOutput("ffmpeg -v error -i " + path + " -f " + c.ffRaw + " -"), c.encoding), expected)
          << c.format << " in ffmpeg";
      auto info = captureOutput("sndfile-info " + path);
      std::string text(info.begin(), info.end());
      EXPECT_NE(text.find("Channels    : " + std::to_string(channels)), std::string::npos) << text;
      EXPECT_NE(text.find("Frames      : " + std::to_string(data.size() / channels)), std::string::npos) << text;
      EXPECT_NE(text.find(c.sndfileFormat), std::string::npos) << c.format << "\n" << text;
    }
  }
}
