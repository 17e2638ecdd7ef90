// G.711 and Dialogic ADPCM against sox and ffmpeg.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "formats/DialogicAdpcm.h"
#include "formats/RawCodecs.h"
#include "formats/RawFormat.h"
#include "interop/InteropTools.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

constexpr double kPi = 3.14159265358979323846;

class RawInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"sox", "ffmpeg"})
      if (!tvtest::haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  ScratchDir dir;
};

struct Law {
  const char* soxType;
  const char* ffFormat;
  int32_t (*decode)(uint8_t);
  uint8_t (*encode)(int32_t);
  int exactStep;  // the 16-bit values G.711 codes exactly: 14-bit µ-law, 13-bit A-law input
};
const Law kLaws[] = {{"ul", "mulaw", ulawToInternal, internalToUlaw, 4}, {"al", "alaw", alawToInternal, internalToAlaw, 8}};

std::vector<int16_t> sine16(int frames, double amplitude, double freq) {
  std::vector<int16_t> v(frames);
  for (int i = 0; i < frames; ++i) v[i] = int16_t(std::lround(amplitude * std::sin(2 * kPi * freq * i / 8000.0)));
  return v;
}

double rms(const std::vector<int16_t>& v, size_t from) {
  double s = 0;
  for (size_t i = from; i < v.size(); ++i) s += double(v[i]) * v[i];
  return std::sqrt(s / double(v.size() - from));
}

// SNR of b against a after the adaptation of the first `from` samples.
double snrDb(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t from) {
  double sig = 0, err = 0;
  for (size_t i = from; i < a.size() && i < b.size(); ++i) {
    sig += double(a[i]) * a[i];
    err += double(a[i] - b[i]) * (a[i] - b[i]);
  }
  return 10 * std::log10(sig / err);
}

std::vector<int16_t> to16(const std::vector<int32_t>& v) {
  std::vector<int16_t> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) out[i] = int16_t(v[i] / 16);
  return out;
}

RawSettings voxSettings() {
  RawSettings r;
  r.codec = kRawDialogic;
  r.sampleRate = 8000;
  return r;
}

}  // namespace

TEST_F(RawInterop, G711DecodesEveryCodeAsSoxAndFfmpeg) {
  const std::string all = dir.file("all.bin");
  std::vector<uint8_t> codes(256);
  for (int c = 0; c < 256; ++c) codes[c] = uint8_t(c);
  tvtest::writeFileBytes(all, codes);
  for (const Law& law : kLaws) {
    const auto sox = tvtest::s16FromBytes(tvtest::captureOutput(std::string("sox -t ") + law.soxType +
                                                                " -r 8000 -c 1 '" + all + "' -t raw -e signed -b 16 -"));
    const auto ff = tvtest::s16FromBytes(tvtest::captureOutput(std::string("ffmpeg -loglevel error -f ") + law.ffFormat +
                                                               " -ar 8000 -ac 1 -i '" + all + "' -f s16le -"));
    ASSERT_EQ(sox.size(), 256u);
    ASSERT_EQ(ff.size(), 256u);
    for (int c = 0; c < 256; ++c) {
      EXPECT_EQ(law.decode(uint8_t(c)), sox[c] * 16) << law.soxType << " code " << c;
      EXPECT_EQ(law.decode(uint8_t(c)), ff[c] * 16) << law.ffFormat << " code " << c;
    }
    // And the raw reader decodes a file of them the same way.
    RawSettings r;
    r.codec = law.soxType[0] == 'u' ? kRawULaw : kRawALaw;
    r.sampleRate = 8000;
    SourceRef src = OpenRawSource(all, r);
    EXPECT_EQ(to16(tvtest::readAll(*src)), sox);
  }
}

TEST_F(RawInterop, G711EncodesA16BitRampAsSox) {
  // sox first rounds 16-bit input to the 14 (µ-law) or 13 (A-law) bits G.711 takes, then quantises;
  // the values that need no such rounding must code alike. µ-law then agrees everywhere. For A-law
  // sox follows the reference software's one's-complement rule on negative values, so a negative
  // value lying exactly on a decision level goes one code toward zero there, while this encoder
  // quantises the magnitude, mirroring the positive side.
  std::vector<int16_t> ramp;
  for (int32_t s = -32768; s <= 32767; ++s) ramp.push_back(int16_t(s));
  const std::string in = dir.file("ramp.s16");
  tvtest::writeFileBytes(in, tvtest::s16ToBytes(ramp));
  for (const Law& law : kLaws) {
    const auto sox = tvtest::captureOutput(std::string("sox -D -t raw -r 8000 -c 1 -e signed -b 16 '") + in + "' -t " +
                                           law.soxType + " - 2>/dev/null");
    ASSERT_EQ(sox.size(), ramp.size());
    int exactCompared = 0, boundaryDiffs = 0;
    for (size_t i = 0; i < ramp.size(); ++i) {
      const int32_t s = ramp[i];
      if (s % law.exactStep != 0) continue;
      ++exactCompared;
      const uint8_t ours = law.encode(s * 16);
      if (ours == sox[i]) continue;
      // The only disagreement allowed: A-law, negative, on a decision level, sox one level nearer 0.
      const int32_t ourLevel = law.decode(ours), soxLevel = law.decode(sox[i]);
      const bool onBoundary = law.soxType[0] == 'a' && s < 0 && law.encode(s * 16 + 16) != ours;
      EXPECT_TRUE(onBoundary && soxLevel > ourLevel && law.encode(soxLevel) == sox[i])
          << law.soxType << " " << s << ": ours " << int{ours} << " sox " << int{sox[i]};
      ++boundaryDiffs;
    }
    EXPECT_EQ(exactCompared, 65536 / law.exactStep);
    if (law.soxType[0] == 'u') {
      EXPECT_EQ(boundaryDiffs, 0);
    }
    // And the raw writer produces exactly those bytes.
    RawSettings r;
    r.codec = law.soxType[0] == 'u' ? kRawULaw : kRawALaw;
    r.sampleRate = 8000;
    const std::string out = dir.file(std::string("ours.") + law.soxType);
    {
      SinkRef sink = CreateRawSink(out, r);
      const auto v = tvtest::internalOf(ramp);
      sink->write(v.data(), int32_t(v.size()));
    }
    const auto written = tvtest::readFileBytes(out);
    ASSERT_EQ(written.size(), ramp.size());
    for (size_t i = 0; i < ramp.size(); ++i) ASSERT_EQ(written[i], law.encode(ramp[i] * 16)) << i;
  }
}

TEST_F(RawInterop, DialogicDecodesAsFfmpegAndSox) {
  // A sox-made file and a file of random codes: ffmpeg's OKI decoder gives exactly our samples;
  // sox agrees except where its 12-bit predictor clips (it then stays up to 15 away).
  std::mt19937 rng(9);
  std::vector<int16_t> speechLike(16000);
  for (size_t i = 0; i < speechLike.size(); ++i)
    speechLike[i] = int16_t(8000 * std::sin(i * 0.05) * std::sin(i * 0.0011) + int(rng() % 2001) - 1000);
  const std::string pcm = dir.file("in.s16"), soxVox = dir.file("sox.vox"), randVox = dir.file("rand.vox");
  tvtest::writeFileBytes(pcm, tvtest::s16ToBytes(speechLike));
  ASSERT_EQ(tvtest::runCommand("sox -D -t raw -r 8000 -c 1 -e signed -b 16 '" + pcm + "' -t vox '" + soxVox + "'"), 0);
  std::vector<uint8_t> random(6000);
  for (auto& b : random) b = uint8_t(rng());
  tvtest::writeFileBytes(randVox, random);

  for (const std::string& file : {soxVox, randVox}) {
    SourceRef src = OpenRawSource(file, voxSettings());
    const auto ours = to16(tvtest::readAll(*src));
    const auto ff = tvtest::s16FromBytes(tvtest::captureOutput(
        "ffmpeg -loglevel error -f s16le -ar 8000 -ac 1 -acodec adpcm_ima_oki -i '" + file + "' -f s16le -"));
    EXPECT_EQ(ours, ff) << file;
    const auto sox = tvtest::s16FromBytes(
        tvtest::captureOutput("sox -t vox -r 8000 -c 1 '" + file + "' -t raw -e signed -b 16 - 2>/dev/null"));
    ASSERT_EQ(sox.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) ASSERT_LE(std::abs(ours[i] - sox[i]), 15) << file << " sample " << i;
  }
}

TEST_F(RawInterop, DialogicToneKeepsItsLevelBothWays) {
  // A −6 dBFS 1 kHz tone: encoded here and decoded by sox, and encoded by sox and decoded here,
  // within 0.5 dB of the input level and at least 20 dB SNR.
  const auto tone = sine16(16000, 16384, 1000);
  const size_t settle = 800;
  const std::string pcm = dir.file("tone.s16"), ours = dir.file("ours.vox"), soxVox = dir.file("sox.vox");
  tvtest::writeFileBytes(pcm, tvtest::s16ToBytes(tone));
  {
    SinkRef sink = CreateRawSink(ours, voxSettings());
    const auto v = tvtest::internalOf(tone);
    sink->write(v.data(), int32_t(v.size()));
  }
  const auto bySox = tvtest::s16FromBytes(
      tvtest::captureOutput("sox -t vox -r 8000 -c 1 '" + ours + "' -t raw -e signed -b 16 - 2>/dev/null"));
  ASSERT_EQ(bySox.size(), tone.size());
  EXPECT_NEAR(20 * std::log10(rms(bySox, settle) / rms(tone, settle)), 0.0, 0.5);
  EXPECT_GE(snrDb(tone, bySox, settle), 20.0);

  ASSERT_EQ(tvtest::runCommand("sox -D -t raw -r 8000 -c 1 -e signed -b 16 '" + pcm + "' -t vox '" + soxVox + "'"), 0);
  SourceRef src = OpenRawSource(soxVox, voxSettings());
  const auto byUs = to16(tvtest::readAll(*src));
  ASSERT_EQ(byUs.size(), tone.size());
  EXPECT_NEAR(20 * std::log10(rms(byUs, settle) / rms(tone, settle)), 0.0, 0.5);
  EXPECT_GE(snrDb(tone, byUs, settle), 20.0);
}
