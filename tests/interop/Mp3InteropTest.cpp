// The MP3 reader against the reference tools: files LAME writes (constant, variable and average bit
// rates; mono, stereo, dual channel, joint and forced middle/side; CRC; MPEG-1, MPEG-2 and MPEG-2.5
// rates) decode to
// what ffmpeg decodes, aligned by the start offset ffmpeg reports, within 2 LSB at 16 bits or at
// 90 dB SNR; their lengths follow the reader's rules; an ID3v2 tag holding a large picture is
// skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/mp3/Mp3Reader.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

std::string capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string field(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + "=");
  if (at == std::string::npos) return "";
  const size_t end = text.find('\n', at);
  return text.substr(at + key.size() + 1, end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
}

// What the reader's length rules give for a file, worked out from its bytes here: a Xing frame
// count (frame-count flag set, side information all zero) × samples per frame, or else
// int(bytes ÷ frame length + 0.9) frames with the average bit rate of the first eight frames.
int64_t expectedLength(const std::vector<uint8_t>& file) {
  size_t pos = 0;
  if (file.size() > 10 && std::memcmp(file.data(), "ID3", 3) == 0)
    pos = 10 + ((size_t(file[6]) << 21) | (size_t(file[7]) << 14) | (size_t(file[8]) << 7) | file[9]);
  while (pos + 1 < file.size() && !(file[pos] == 0xFF && (file[pos + 1] & 0xE0) == 0xE0)) ++pos;
  const size_t first = pos;
  const bool mpeg1 = ((file[first + 1] >> 3) & 3) == 3;
  const int version = (file[first + 1] >> 3) & 3;
  static const int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  static const int kV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  const int rate = kRates[version][(file[first + 2] >> 2) & 3];
  const bool mono = (file[first + 3] >> 6) == 3;
  const int spf = mpeg1 ? 1152 : 576;
  const size_t side = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const size_t xing = first + 4 + side;
  bool silent = true;
  for (size_t i = first + 4; i < xing; ++i) silent = silent && file[i] == 0;
  if (silent && std::memcmp(&file[xing], "Xing", 4) == 0 && (file[xing + 7] & 1))
    return int64_t((uint32_t(file[xing + 8]) << 24) | (uint32_t(file[xing + 9]) << 16) | (uint32_t(file[xing + 10]) << 8) |
                   file[xing + 11]) *
           spf;
  const size_t audioEnd = file.size() - 128;
  double sum = 0;
  int frames = 0;
  for (pos = first; frames < 8 && pos + 4 <= audioEnd; ++frames) {
    const int kbps = mpeg1 ? kV1[file[pos + 2] >> 4] : kV2[file[pos + 2] >> 4];
    sum += kbps;
    pos += size_t((mpeg1 ? 144000 : 72000) * kbps / rate + ((file[pos + 2] >> 1) & 1));
  }
  const double frameLength = (mpeg1 ? 144.0 : 72.0) * (sum / frames) * 1000.0 / rate;
  return int64_t(std::floor(double(audioEnd - first) / frameLength + 0.9)) * spf;
}

struct Comparison {
  int64_t compared = 0;
  int maxDiff = 0;
  double snr = 0;
};

// Our samples (internal scale) against ffmpeg's 16-bit ones, ours starting `offset` frames later.
Comparison compare(const std::vector<int32_t>& ours, const std::vector<int16_t>& ref, int channels, int64_t offset,
                   int64_t frames) {
  Comparison c;
  double signal = 0, noise = 0;
  for (int64_t i = 0; i < frames * channels; ++i) {
    const long v = std::lround(ours[size_t(offset * channels + i)] / 16.0);
    const int ourValue = int(std::clamp<long>(v, -32768, 32767));
    const int d = ourValue - ref[size_t(i)];
    c.maxDiff = std::max(c.maxDiff, std::abs(d));
    signal += double(ref[size_t(i)]) * ref[size_t(i)];
    noise += double(d) * d;
  }
  c.compared = frames;
  c.snr = noise > 0 ? 10 * std::log10(signal / noise) : 999;
  return c;
}

struct Case {
  const char* name;
  int rate;
  int channels;
  const char* lame;
  bool id3v1 = true;  // with an ID3v1 tag the last 128 bytes hold no audio
};

const Case kCases[] = {
    {"cbr32", 44100, 2, "-b 32"},
    {"cbr128_joint", 44100, 2, "-b 128 -m j"},
    {"cbr192_stereo", 44100, 2, "-b 192 -m s"},
    {"cbr320", 44100, 2, "-b 320"},
    {"cbr160_forced_ms", 44100, 2, "-b 160 -m f"},
    {"cbr96_mono", 44100, 1, "-b 96"},
    {"cbr128_crc", 44100, 2, "-p -b 128"},
    {"dual_channel", 44100, 2, "-m d -b 192"},
    {"vbr0", 44100, 2, "-V 0"},
    {"vbr6", 44100, 2, "-V 6"},
    {"vbr4_without_xing", 44100, 2, "-V 4 -t"},
    {"abr112", 44100, 2, "--abr 112"},
    {"mpeg1_48k", 48000, 2, "-b 192"},
    {"mpeg1_32k", 32000, 2, "-b 96"},
    {"mpeg2_22k", 44100, 2, "--resample 22.05 -b 64"},
    {"mpeg2_24k", 48000, 2, "--resample 24 -b 64"},
    {"mpeg2_16k_mono", 32000, 1, "--resample 16 -b 32"},
    {"mpeg25_11k", 44100, 2, "--resample 11.025 -b 32"},
    {"mpeg25_12k_vbr", 48000, 2, "--resample 12 -V 5"},
    {"mpeg25_8k_mono", 16000, 1, "--resample 8 -b 16"},
    {"no_id3v1", 44100, 2, "-b 128", false},
};

class Mp3Interop : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"sox", "lame", "ffmpeg", "ffprobe"})
      if (!tvtest::haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }

  // Decodes `path` with ffmpeg and with the reader and compares them; returns false on a failed
  // expectation (already reported).
  void checkAgainstFfmpeg(const std::string& path, bool id3v1, const std::string& what) {
    const std::string probe =
        capture("ffprobe -v error -show_entries stream=sample_rate,channels,start_time -of default=nw=1 '" + path + "'");
    const int rate = std::atoi(field(probe, "sample_rate").c_str());
    const int channels = std::atoi(field(probe, "channels").c_str());
    const double start = std::atof(field(probe, "start_time").c_str());
    ASSERT_GT(rate, 0) << what << ": " << probe;

    const std::string raw = capture("ffmpeg -v error -i '" + path + "' -f s16le -");
    std::vector<int16_t> ref(raw.size() / 2);
    std::memcpy(ref.data(), raw.data(), ref.size() * 2);
    const int64_t refFrames = int64_t(ref.size()) / channels;

    auto src = OpenMp3Source(path);
    ASSERT_EQ(src->status, kSourceReady) << what;
    EXPECT_EQ(src->sampleRate, rate) << what;
    EXPECT_EQ(src->channels, channels) << what;
    EXPECT_EQ(src->peakBound, 2097152) << what;
    const std::vector<uint8_t> bytes = tvtest::readFileBytes(path);
    EXPECT_EQ(src->length(), expectedLength(bytes)) << what;

    auto ours = tvtest::readFrames(*src, src->length());
    // ffmpeg drops what the LAME tag says precedes the music (its start time) and the tag frame
    // itself; the reader delivers every frame.
    const int spf = rate >= 32000 ? 1152 : 576;
    const int64_t offset = start > 0 ? spf + std::llround(start * rate) : 0;
    int64_t frames = std::min<int64_t>(int64_t(ours.size()) / channels - offset, refFrames);
    if (!id3v1) frames -= 2 * spf;  // the audio in the last 128 bytes is not decoded
    // The length rule may cut a variable-rate file without a frame count short; the rest must match.
    ASSERT_GT(frames, refFrames * 4 / 5) << what << ": too little to compare";
    const Comparison c = compare(ours, ref, channels, offset, frames);
    EXPECT_TRUE(c.maxDiff <= 2 || c.snr >= 90.0)
        << what << ": max difference " << c.maxDiff << " LSB, SNR " << c.snr << " dB over " << c.compared << " frames";
  }

  ScratchDir dir;
};

}  // namespace

TEST_F(Mp3Interop, LameFilesDecodeLikeFfmpeg) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string wav = dir.file(std::string(c.name) + ".wav");
    const std::string mp3 = dir.file(std::string(c.name) + ".mp3");
    // A sweep on one channel and pink noise on the other exercises the stereo coding.
    ASSERT_EQ(tvtest::runCommand("sox -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) +
                                 " -b 16 '" + wav + "' synth 3 sine 200-6000 pinknoise vol 0.6"),
              0);
    ASSERT_EQ(tvtest::runCommand(std::string("lame --quiet ") + (c.id3v1 ? "--id3v1-only --tt Trelvox " : "") + c.lame +
                                 " '" + wav + "' '" + mp3 + "'"),
              0);
    checkAgainstFfmpeg(mp3, c.id3v1, c.name);
  }
}

TEST_F(Mp3Interop, LargePictureInId3v2DoesNotHideTheStream) {
  // A picture of random pixels compresses to bytes that hold many header-like patterns.
  const std::string png = dir.file("cover.png");
  ASSERT_EQ(tvtest::runCommand("ffmpeg -v error -f lavfi -i 'nullsrc=s=320x240,geq=r=random(1)*255:g=random(2)*255:"
                               "b=random(3)*255' -frames:v 1 -y '" +
                               png + "'"),
            0);
  const std::string wav = dir.file("in.wav");
  ASSERT_EQ(tvtest::runCommand("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 3 sine 200-6000 pinknoise vol 0.6"), 0);
  const std::string mp3 = dir.file("cover.mp3");
  ASSERT_EQ(tvtest::runCommand("lame --quiet --ti '" + png + "' --tt Trelvox --resample 22.05 -m m -b 48 '" + wav +
                               "' '" + mp3 + "'"),
            0);
  const std::vector<uint8_t> bytes = tvtest::readFileBytes(mp3);
  ASSERT_GT(bytes.size(), 100000u);
  ASSERT_EQ(std::memcmp(bytes.data(), "ID3", 3), 0);
  checkAgainstFfmpeg(mp3, true, "cover");
}
