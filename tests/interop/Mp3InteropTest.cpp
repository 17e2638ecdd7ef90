// The MP3 reader against two reference decoders, ffmpeg and mpg123 (and libmad where they disagree),
// on files LAME writes: over a grid
// of bit rates (8 … 320 kbit/s), channel modes (mono, stereo, joint, forced middle/side, dual
// channel) and every sampling rate of MPEG-1, 2 and 2.5, with noise, speech and tones with noise,
// each file decodes to the same number of samples as both give and within 2 LSB at 16 bits over its
// whole length, ends included; also with ID3v1, ID3v2 and APEv2 tags, variable and average bit
// rates, CRC, and without the LAME header frame. A WAV encoded by LAME comes back with its own length
// and alignment, generation after generation, and seeking into real files (bit reservoir in use)
// gives what reading through gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "support/Ci.h"
#include "formats/Mp3TestFrames.h"
#include "formats/mp3/Mp3Reader.h"
#include "interop/InteropTools.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

std::string shellQuoted(const std::string& path) { return "'" + path + "'"; }

std::string captureText(const std::string& command) {
  const std::vector<uint8_t> out = tvtest::captureOutput(command);
  return std::string(out.begin(), out.end());
}

std::string field(const std::string& text, const std::string& key) {
  const size_t at = text.find(key + "=");
  if (at == std::string::npos) return "";
  const size_t end = text.find('\n', at);
  return text.substr(at + key.size() + 1, end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
}

// Test material: 3 seconds at the given rate and channel count, near full scale (the decoders'
// output clips in places), made once per test run, the same on every run (sox -R).
enum class Material { Noise, Speech, TonesAndNoise };

const char* materialName(Material m) {
  return m == Material::Noise ? "noise" : m == Material::Speech ? "speech" : "tones+noise";
}

class MaterialCache {
 public:
  std::string get(Material m, int rate, int channels) {
    const std::string name = std::string(materialName(m)) + "-" + std::to_string(rate) + "-" +
                             std::to_string(channels) + ".wav";
    const std::string path = dir_.file(name);
    if (made_.count(name)) return path;
    const std::string format = " -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 ";
    std::string command;
    switch (m) {
      case Material::Noise:  // independent white noise per channel, clipped at full scale
        command = "sox -R -D -V1 -n" + format + shellQuoted(path) + " synth 3 whitenoise gain 4";
        break;
      case Material::Speech: {
        const std::string voice = dir_.file("speech.wav");
        if (!made_.count("speech.wav")) {
          if (tvtest::runCommand("espeak-ng -v fr -s 190 -w " + shellQuoted(voice) +
                                 " 'Ouvrez le fichier, coupez la fin, puis enregistrez le tout en mp3.'") != 0)
            return "";
          made_.insert("speech.wav");
        }
        // The right channel is the left one 13 ms later: the channels differ.
        command = "sox -R -D " + shellQuoted(voice) + format + shellQuoted(path) +
                  (channels == 2 ? " remix 1 1 delay 0 0.013" : "") + " trim 0 3 norm -0.2";
        break;
      }
      case Material::TonesAndNoise:
        command = "sox -R -D -n" + format + shellQuoted(path) +
                  " synth 3 sine 300 sine 2500 synth 3 pinknoise mix synth 3 sine amod 0.7 vol 0.95";
        break;
    }
    if (tvtest::runCommand(command) != 0) return "";
    made_.insert(name);
    return path;
  }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  ScratchDir dir_;
  std::set<std::string> made_;
};

struct Pcm {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
  int64_t frames() const { return channels ? int64_t(samples.size()) / channels : 0; }
};

Pcm decodeWithFfmpeg(const std::string& path) {
  Pcm pcm;
  const std::string probe =
      captureText("ffprobe -v error -show_entries stream=sample_rate,channels -of default=nw=1 " + shellQuoted(path));
  pcm.rate = std::atoi(field(probe, "sample_rate").c_str());
  pcm.channels = std::atoi(field(probe, "channels").c_str());
  pcm.samples = tvtest::s16FromBytes(tvtest::captureOutput("ffmpeg -v error -i " + shellQuoted(path) + " -f s16le -"));
  return pcm;
}

// mpg123 keeps the stream's rate and channel count; raw 16-bit output in the machine's order.
Pcm decodeWithMpg123(const std::string& path, int rate, int channels) {
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  pcm.samples = tvtest::s16FromBytes(tvtest::captureOutput("mpg123 -q -s " + shellQuoted(path) + " 2>/dev/null"));
  return pcm;
}

// The encoder delay of the LAME tag, read here from the file (-1 without one): "Xing" or "Info"
// within the first frame after any ID3v2 tag, the LAME tag 120 bytes later (LAME sets all four flags
// of the header), the delay in the 12 bits that start 21 bytes into it.
int lameDelay(const std::vector<uint8_t>& file) {
  size_t start = 0;
  if (file.size() > 10 && std::memcmp(file.data(), "ID3", 3) == 0)
    start = 10 + ((size_t(file[6]) << 21) | (size_t(file[7]) << 14) | (size_t(file[8]) << 7) | file[9]);
  while (start + 1 < file.size() && !(file[start] == 0xFF && (file[start + 1] & 0xE0) == 0xE0)) ++start;
  for (size_t tag = start + 4; tag < start + 4 + 40 && tag + 120 + 24 < file.size(); ++tag) {
    if (std::memcmp(&file[tag], "Xing", 4) != 0 && std::memcmp(&file[tag], "Info", 4) != 0) continue;
    const size_t lame = tag + 120;
    if (std::memcmp(&file[lame], "LAME", 4) != 0) return -1;
    return (file[lame + 21] << 4) | (file[lame + 22] >> 4);
  }
  return -1;
}

// libmad (through sox) decodes every frame, the LAME header frame included, and trims nothing:
// its output is aligned with ours by dropping that frame, the encoder delay and the decoder delay.
Pcm decodeWithLibmad(const std::string& path, int rate, int channels, int64_t frames) {
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  pcm.samples = tvtest::s16FromBytes(tvtest::captureOutput("sox -D " + shellQuoted(path) + " -t s16 - 2>/dev/null"));
  const int delay = lameDelay(tvtest::readFileBytes(path));
  const int64_t skip = delay >= 0 ? (rate >= 32000 ? 1152 : 576) + delay + 529 : 0;
  const int64_t available = std::max<int64_t>(0, pcm.frames() - skip);
  pcm.samples.erase(pcm.samples.begin(), pcm.samples.begin() + skip * channels);
  pcm.samples.resize(size_t(std::min(available, frames) * channels));
  return pcm;
}

// The reader's whole output (its length), rounded to 16 bits as the reference decoders deliver it.
Pcm decodeWithReader(const std::string& path) {
  Pcm pcm;
  auto src = OpenMp3Source(path);
  if (src->status != kSourceReady) return pcm;
  pcm.rate = src->sampleRate;
  pcm.channels = src->channels;
  EXPECT_EQ(src->peakBound, 2097152);
  const auto ours = tvtest::readFrames(*src, src->length());
  pcm.samples.resize(ours.size());
  for (size_t i = 0; i < ours.size(); ++i)
    pcm.samples[i] = int16_t(std::clamp<long>(std::lround(ours[i] / 16.0), -32768, 32767));
  return pcm;
}

struct Difference {
  int64_t frames = 0;
  int maxDiff = 0;
  int64_t worstAt = -1;  // frame of the largest difference
};

// Over the first `frames` frames of both.
Difference differ(const Pcm& a, const Pcm& b, int64_t frames) {
  Difference d;
  d.frames = frames;
  for (int64_t i = 0; i < frames * a.channels; ++i) {
    const int diff = std::abs(int(a.samples[size_t(i)]) - int(b.samples[size_t(i)]));
    if (diff > d.maxDiff) {
      d.maxDiff = diff;
      d.worstAt = i / a.channels;
    }
  }
  return d;
}

// The whole files: same format, same number of frames, within 2 LSB everywhere.
void expectSameAudio(const Pcm& ours, const Pcm& ref, const char* tool, const std::string& what) {
  ASSERT_GT(ref.frames(), 0) << what << ": " << tool << " decoded nothing";
  EXPECT_EQ(ours.rate, ref.rate) << what << " vs " << tool;
  ASSERT_EQ(ours.channels, ref.channels) << what << " vs " << tool;
  EXPECT_EQ(ours.frames(), ref.frames()) << what << ": sample count vs " << tool;
  const Difference d = differ(ours, ref, std::min(ours.frames(), ref.frames()));
  EXPECT_LE(d.maxDiff, 2) << what << " vs " << tool << ": " << d.maxDiff << " LSB at frame " << d.worstAt << " of "
                          << d.frames;
}

void checkFile(const std::string& mp3, int rate, const std::string& what, bool sameLength = true) {
  const Pcm ff = decodeWithFfmpeg(mp3);
  ASSERT_EQ(ff.rate, rate) << what << ": the encoder chose another rate";
  const Pcm mpg = decodeWithMpg123(mp3, ff.rate, ff.channels);
  const Pcm ours = decodeWithReader(mp3);
  ASSERT_GT(ours.channels, 0) << what << ": the reader refused the file";
  if (sameLength) {
    if (rate == 24000) {
      // At 24 kHz the two references use different scale-factor bands: ffmpeg ends long band 17 at
      // line 330, mpg123 ends short bands 10 and 11 at lines 134 and 174. LAME (whose Huffman data
      // only add up to each granule's part2_3_length with long band 17 ending at 332) and libmad use
      // 332, 136 and 180, as the reader does. There libmad is the reference for the samples; the
      // sample count is still that of ffmpeg and mpg123.
      // libmad leaves out the last frame: its end is compared with whichever reference agrees.
      EXPECT_EQ(ours.frames(), ff.frames()) << what << ": sample count vs ffmpeg";
      EXPECT_EQ(ours.frames(), mpg.frames()) << what << ": sample count vs mpg123";
      const Pcm mad = decodeWithLibmad(mp3, rate, ours.channels, ours.frames());
      ASSERT_GE(mad.frames(), ours.frames() - 2 * 576) << what << ": libmad decoded too little";
      const Difference d = differ(ours, mad, mad.frames());
      EXPECT_LE(d.maxDiff, 2) << what << " vs libmad: " << d.maxDiff << " LSB at frame " << d.worstAt;
      Pcm tail = ours, ffTail = ff, mpgTail = mpg;
      for (Pcm* p : {&tail, &ffTail, &mpgTail}) p->samples.erase(p->samples.begin(), p->samples.begin() + mad.frames() * ours.channels);
      EXPECT_LE(std::min(differ(tail, ffTail, tail.frames()).maxDiff, differ(tail, mpgTail, tail.frames()).maxDiff), 2)
          << what << ": the last frames";
      return;
    }
    expectSameAudio(ours, ff, "ffmpeg", what);
    expectSameAudio(ours, mpg, "mpg123", what);
    return;
  }
  // The length rule of a variable-rate file without a frame count may differ from the references:
  // what both give must still match.
  for (const Pcm* ref : {&ff, &mpg}) {
    const Difference d = differ(ours, *ref, std::min(ours.frames(), ref->frames()));
    EXPECT_GT(d.frames, ref->frames() * 4 / 5) << what;
    EXPECT_LE(d.maxDiff, 2) << what << ": " << d.maxDiff << " LSB at frame " << d.worstAt;
  }
}

struct Encoding {
  std::string name;
  int rate;
  int channels;
  std::string lame;  // options
  Material material;
};

// Every sampling rate × every channel mode, the bit rates of each MPEG version's table spread over
// them so that each appears; the material changes from case to case.
std::vector<Encoding> gridEncodings() {
  const int rates[] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};
  const int mpeg1Kbps[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  const int lsfKbps[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  const char* modes[] = {"m", "s", "j", "f", "d"};
  std::vector<Encoding> out;
  int n = 0;
  for (int rate : rates) {
    const bool mpeg1 = rate >= 32000;
    for (const char* mode : modes) {
      const int kbps = mpeg1 ? mpeg1Kbps[n % 14] : lsfKbps[n % 14];
      const int channels = mode[0] == 'm' ? 1 : 2;
      char rateText[16];
      std::snprintf(rateText, sizeof rateText, "%g", rate / 1000.0);
      out.push_back({std::to_string(rate) + "-" + mode + "-" + std::to_string(kbps), rate, channels,
                     std::string("--resample ") + rateText + " -m " + mode + " -b " + std::to_string(kbps),
                     Material(n % 3)});
      ++n;
    }
  }
  return out;
}

bool toolsPresent(std::string& missing) {
  for (const char* tool : {"sox", "lame", "ffmpeg", "ffprobe", "mpg123", "espeak-ng"})
    if (!tvtest::haveTool(tool)) {
      missing = tool;
      return false;
    }
  return true;
}

class Mp3Interop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cache = new MaterialCache; }
  static void TearDownTestSuite() {
    delete cache;
    cache = nullptr;
  }
  void SetUp() override {
    std::string missing;
    if (toolsPresent(missing)) return;
    // In continuous integration a missing reference tool is a failure.
    if (tvtest::underCi()) FAIL() << missing << " is not installed";
    GTEST_SKIP() << missing << " is not installed";
  }

  // Encodes the material of `e` with LAME and its options; "" on failure (reported).
  std::string encode(const Encoding& e, const std::string& extra = "") {
    const std::string wav = cache->get(e.material, e.rate, e.channels);
    EXPECT_FALSE(wav.empty()) << e.name << ": no material";
    const std::string mp3 = dir.file(e.name + ".mp3");
    EXPECT_EQ(tvtest::runCommand("lame --quiet " + e.lame + " " + extra + " " + shellQuoted(wav) + " " + shellQuoted(mp3)), 0)
        << e.name;
    return mp3;
  }

  static MaterialCache* cache;
  ScratchDir dir;
};

MaterialCache* Mp3Interop::cache = nullptr;

}  // namespace

namespace {

// Calls fn(offset, mpeg1, channel mode, mode extension) for each frame of a file, read here from
// the headers.
template <class Fn>
void forEachFrame(const std::vector<uint8_t>& file, Fn fn) {
  static const int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  static const int kV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  for (size_t pos = 0; pos + 6 < file.size();) {
    const int version = (file[pos + 1] >> 3) & 3;
    const bool mpeg1 = version == 3;
    const int rateIndex = (file[pos + 2] >> 2) & 3;
    const int kbps = mpeg1 ? kV1[file[pos + 2] >> 4] : kV2[file[pos + 2] >> 4];
    if (file[pos] != 0xFF || (file[pos + 1] & 0xE0) != 0xE0 || version == 1 || rateIndex == 3 || kbps == 0) {
      ++pos;
      continue;
    }
    fn(pos, mpeg1, file[pos + 3] >> 6, (file[pos + 3] >> 4) & 3);
    pos += size_t((mpeg1 ? 144000 : 72000) * kbps / kRates[version][rateIndex] + ((file[pos + 2] >> 1) & 1));
  }
}

// The frames whose main_data_begin (9 bits for MPEG-1, 8 otherwise) is positive: their data starts
// in earlier frames.
int framesUsingTheReservoir(const std::vector<uint8_t>& file) {
  int count = 0;
  forEachFrame(file, [&](size_t pos, bool mpeg1, int, int) {
    const size_t side = pos + 4 + ((file[pos + 1] & 1) ? 0 : 2);
    const int begin = mpeg1 ? (file[side] << 1) | (file[side + 1] >> 7) : file[side];
    if (begin > 0) ++count;
  });
  return count;
}

// The channel mode LAME was asked for is the one every frame carries: mono 3, stereo 0, joint 1,
// dual channel 2; forced middle/side is joint with middle/side on in every frame.
bool framesHaveMode(const std::vector<uint8_t>& file, char mode) {
  const int wanted = mode == 'm' ? 3 : mode == 's' ? 0 : mode == 'd' ? 2 : 1;
  bool all = true;
  int frames = 0;
  forEachFrame(file, [&](size_t, bool, int m, int ext) {
    ++frames;
    all = all && m == wanted && (mode != 'f' || (ext & 2));
  });
  return all && frames > 0;
}

}  // namespace

TEST_F(Mp3Interop, GridOfRatesModesAndBitRatesDecodesLikeFfmpegAndMpg123) {
  for (const Encoding& e : gridEncodings()) {
    SCOPED_TRACE(e.name + " " + materialName(e.material));
    const std::string mp3 = encode(e);
    EXPECT_TRUE(framesHaveMode(tvtest::readFileBytes(mp3), e.lame[e.lame.find("-m ") + 3])) << e.name;
    checkFile(mp3, e.rate, e.name);
  }
}

TEST_F(Mp3Interop, VariableAverageAndProtectedStreams) {
  const Encoding cases[] = {
      {"vbr0", 44100, 2, "-V 0", Material::Noise},
      {"vbr4-48k", 48000, 2, "--resample 48 -V 4", Material::Speech},
      {"vbr9-32k", 32000, 1, "--resample 32 -V 9", Material::TonesAndNoise},
      {"vbr2-22k", 22050, 2, "--resample 22.05 -V 2", Material::TonesAndNoise},
      {"vbr6-16k", 16000, 1, "--resample 16 -V 6", Material::Speech},
      {"vbr5-12k", 12000, 2, "--resample 12 -V 5", Material::Noise},
      {"abr112", 44100, 2, "--abr 112", Material::Speech},
      {"abr40-24k", 24000, 2, "--resample 24 --abr 40", Material::Noise},
      {"crc128", 44100, 2, "-p -b 128", Material::TonesAndNoise},
      {"crc-mono-8k", 8000, 1, "--resample 8 -p -b 24", Material::Speech},
      // Without the header frame: the length rule gives the frame count of a constant bit rate.
      {"no-header-cbr", 44100, 2, "-t -b 160", Material::Noise},
      {"no-header-11k", 11025, 1, "--resample 11.025 -t -b 24", Material::TonesAndNoise},
  };
  for (const Encoding& e : cases) {
    SCOPED_TRACE(e.name);
    checkFile(encode(e), e.rate, e.name);
  }
  // A variable bit rate without a header frame: only the average rule gives its length.
  const Encoding vbr{"no-header-vbr", 44100, 2, "-t -V 4", Material::TonesAndNoise};
  checkFile(encode(vbr), vbr.rate, vbr.name, false);
}

TEST_F(Mp3Interop, TagsAtEitherEndAreNotAudio) {
  using mp3test::append;
  const Encoding bases[] = {
      {"tags-44k", 44100, 2, "-b 128", Material::Noise},
      {"tags-8k", 8000, 1, "--resample 8 -b 16", Material::Speech},  // 128 bytes are 1.3 frames
      {"tags-22k-vbr", 22050, 2, "--resample 22.05 -V 3", Material::TonesAndNoise},
      {"tags-no-header", 16000, 2, "--resample 16 -t -b 32", Material::Noise},
  };
  const struct {
    const char* name;
    const char* lame;
    bool ape;
  } tagging[] = {
      {"none", "", false},
      {"id3v1", "--id3v1-only --tt Essai --ta Trelvox", false},
      {"id3v2", "--id3v2-only --tt Essai --ta Trelvox", false},
      {"ape", "", true},
      {"id3v2+ape+id3v1", "--add-id3v2 --tt Essai", true},  // APE before the ID3v1 tag
  };
  for (const Encoding& base : bases) {
    for (const auto& t : tagging) {
      Encoding e = base;
      e.name = base.name + "-" + t.name;
      SCOPED_TRACE(e.name);
      const std::string mp3 = encode(e, t.lame);
      if (t.ape) {
        // LAME writes no APE tag: it goes in by hand, before the ID3v1 tag if there is one.
        std::vector<uint8_t> bytes = tvtest::readFileBytes(mp3);
        const bool id3v1 = bytes.size() > 128 && std::memcmp(&bytes[bytes.size() - 128], "TAG", 3) == 0;
        const std::vector<uint8_t> v1(bytes.end() - (id3v1 ? 128 : 0), bytes.end());
        bytes.resize(bytes.size() - v1.size());
        append(bytes, mp3test::apeTag(true));
        append(bytes, v1);
        tvtest::writeFileBytes(mp3, bytes);
      }
      checkFile(mp3, e.rate, e.name);
    }
  }
}

TEST_F(Mp3Interop, LargePictureInId3v2DoesNotHideTheStream) {
  // A picture of random pixels compresses to bytes that hold many header-like patterns.
  const std::string png = dir.file("cover.png");
  ASSERT_EQ(tvtest::runCommand("ffmpeg -v error -f lavfi -i 'nullsrc=s=320x240,geq=r=random(1)*255:g=random(2)*255:"
                               "b=random(3)*255' -frames:v 1 -y " +
                               shellQuoted(png)),
            0);
  const Encoding e{"cover", 22050, 1, "--resample 22.05 -m m -b 48 --tt Trelvox --ti " + shellQuoted(png),
                   Material::Speech};
  const std::string mp3 = encode(e);
  const std::vector<uint8_t> bytes = tvtest::readFileBytes(mp3);
  ASSERT_GT(bytes.size(), 100000u);
  ASSERT_EQ(std::memcmp(bytes.data(), "ID3", 3), 0);
  checkFile(mp3, e.rate, e.name);
}

namespace {

// Squared difference of `ours` against the original when ours is shifted by `lag` frames.
double misfit(const Pcm& ours, const Pcm& original, int lag) {
  double sum = 0;
  const int64_t frames = std::min(ours.frames(), original.frames());
  for (int64_t i = 64; i + 64 < frames; ++i)
    for (int c = 0; c < ours.channels; ++c) {
      const double d = double(ours.samples[size_t((i + lag) * ours.channels + c)]) -
                       original.samples[size_t(i * original.channels + c)];
      sum += d * d;
    }
  return sum;
}

Pcm readWav16(const std::string& path) {
  Pcm pcm;
  const std::string probe =
      captureText("ffprobe -v error -show_entries stream=sample_rate,channels -of default=nw=1 " + shellQuoted(path));
  pcm.rate = std::atoi(field(probe, "sample_rate").c_str());
  pcm.channels = std::atoi(field(probe, "channels").c_str());
  pcm.samples = tvtest::s16FromBytes(tvtest::captureOutput("sox " + shellQuoted(path) + " -t s16 -"));
  return pcm;
}

}  // namespace

TEST_F(Mp3Interop, WavThroughLameComesBackWithItsLengthAndAlignment) {
  const struct {
    const char* name;
    int rate;
    int channels;
    const char* seconds;  // lengths that fill no whole frame
    const char* lame;
  } cases[] = {
      {"44k-stereo", 44100, 2, "2.3456", "-b 192"},
      {"44k-mono-vbr", 44100, 1, "1.7", "-V 2"},
      {"48k-stereo", 48000, 2, "2.01", "--resample 48 -b 256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string wav = dir.file(std::string(c.name) + ".wav");
    const std::string source = cache->get(Material::TonesAndNoise, c.rate, c.channels);
    ASSERT_EQ(tvtest::runCommand("sox " + shellQuoted(source) + " " + shellQuoted(wav) + " trim 0 " + c.seconds + " vol 0.5"), 0);
    const Pcm original = readWav16(wav);
    ASSERT_GT(original.frames(), 0);
    std::string input = wav;
    // Each generation encodes the previous one's decoding: the length never grows.
    for (int generation = 1; generation <= 2; ++generation) {
      const std::string mp3 = dir.file(std::string(c.name) + "-" + std::to_string(generation) + ".mp3");
      ASSERT_EQ(tvtest::runCommand(std::string("lame --quiet ") + c.lame + " " + shellQuoted(input) + " " + shellQuoted(mp3)), 0);
      const Pcm ours = decodeWithReader(mp3);
      ASSERT_EQ(ours.frames(), original.frames()) << "generation " << generation;
      EXPECT_EQ(decodeWithFfmpeg(mp3).frames(), original.frames()) << "generation " << generation;
      EXPECT_EQ(decodeWithMpg123(mp3, c.rate, c.channels).frames(), original.frames()) << "generation " << generation;
      // Sample-aligned: no shift fits the original better than none.
      const double atZero = misfit(ours, original, 0);
      for (int lag : {-64, -8, -2, -1, 1, 2, 8, 64})
        EXPECT_LT(atZero, misfit(ours, original, lag)) << "generation " << generation << " lag " << lag;
      // Written back as 16-bit raw audio for the next generation.
      input = dir.file(std::string(c.name) + "-" + std::to_string(generation) + ".wav");
      const std::string raw = input + ".raw";
      tvtest::writeFileBytes(raw, tvtest::s16ToBytes(ours.samples));
      ASSERT_EQ(tvtest::runCommand("sox -t s16 -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " " +
                                   shellQuoted(raw) + " " + shellQuoted(input)),
                0);
    }
  }
}

TEST_F(Mp3Interop, SeekingIntoRealFilesGivesWhatReadingThroughGives) {
  const Encoding cases[] = {
      {"seek-44k-joint", 44100, 2, "-b 128 -m j", Material::Noise},
      {"seek-32k-vbr", 32000, 2, "--resample 32 -V 3", Material::Speech},
      {"seek-22k-stereo", 22050, 2, "--resample 22.05 -b 56 -m s", Material::TonesAndNoise},
      {"seek-8k-mono", 8000, 1, "--resample 8 -b 16", Material::Noise},
  };
  for (const Encoding& e : cases) {
    SCOPED_TRACE(e.name);
    const std::string mp3 = encode(e);
    const std::vector<uint8_t> bytes = tvtest::readFileBytes(mp3);
    ASSERT_GT(framesUsingTheReservoir(bytes), 10) << "the test needs the bit reservoir in use";
    const int spf = e.rate >= 32000 ? 1152 : 576;
    const int delay = lameDelay(bytes);
    const int skip = delay >= 0 ? delay + 529 : 0;

    auto src = OpenMp3Source(mp3);
    ASSERT_EQ(src->status, kSourceReady);
    const int32_t length = src->length();
    const auto all = tvtest::readFrames(*src, length);
    std::vector<int32_t> targets;
    for (int frame : {1, 2, 3, 7, 20, 41}) {
      const int32_t boundary = frame * spf - skip;  // where a decoded frame starts
      for (int32_t offset : {0, 1, -1, spf / 2, spf / 3 + 5})
        if (boundary + offset >= 0 && boundary + offset < length) targets.push_back(boundary + offset);
    }
    for (int32_t t : {0, 1, length / 2, length - 700, length - 1}) targets.push_back(t);
    for (int32_t target : targets) {
      src->seek(target);
      ASSERT_EQ(src->position(), target);
      const int32_t n = std::min<int32_t>(700, length - target);
      const auto got = tvtest::readFrames(*src, n, 256);
      for (int32_t i = 0; i < n * src->channels; ++i)
        ASSERT_EQ(got[size_t(i)], all[size_t(int64_t(target) * src->channels + i)]) << "target " << target << " at " << i;
    }
  }
}
