// GSM 06.10 framing and the ".gsm" reader and writer. Bit-exactness against the reference coder
// is checked in the interop tests; here the codec's own invariants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "formats/GsmFormat.h"
#include "formats/gsm/Gsm610.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

// Pi to double precision, used by tone() to build its sine waves.
constexpr double kPi = 3.14159265358979323846;

// Sums a 300 Hz and a 1170 Hz sine sampled at 8000 Hz, with amplitudes 150000 and 60000, so the
// peak can reach 210000. The codec tests divide by 16, giving at most 13125, to fit int16.
std::vector<int32_t> tone(int frames) {
  std::vector<int32_t> v(frames);
  for (int i = 0; i < frames; ++i)
    v[i] = static_cast<int32_t>(std::lround(150000 * std::sin(2 * kPi * 300 * i / 8000.0) +
                                            60000 * std::sin(2 * kPi * 1170 * i / 8000.0)));
  return v;
}

}  // namespace

// Each field is drawn within its own bit width: LARc 6,6,5,5,4,4,3,3; Nc 7; bc 2; Mc 2; xmaxc 6;
// xMc 3. That is 36 + 4 × 56 = 260 bits, which leaves 4 of the 33 bytes' 264 bits for the nibble
// checked below.
TEST(Gsm610, PackingKeepsEveryParameter) {
  std::mt19937 rng(7);
  for (int n = 0; n < 200; ++n) {
    gsm::FrameParams p;
    const int larBits[8] = {6, 6, 5, 5, 4, 4, 3, 3};
    for (int i = 0; i < 8; ++i) p.LARc[i] = int16_t(rng() % (1u << larBits[i]));
    for (int j = 0; j < 4; ++j) {
      p.Nc[j] = int16_t(rng() % 128);
      p.bc[j] = int16_t(rng() % 4);
      p.Mc[j] = int16_t(rng() % 4);
      p.xmaxc[j] = int16_t(rng() % 64);
      for (int i = 0; i < 13; ++i) p.xMc[j][i] = int16_t(rng() % 8);
    }
    uint8_t bytes[33];
    gsm::packFrame(p, bytes);
    EXPECT_EQ(bytes[0] >> 4, 0xD);
    gsm::FrameParams q;
    ASSERT_TRUE(gsm::unpackFrame(bytes, q));
    // The bytewise compare covers the whole struct, so every parameter of every sub-frame must
    // come back unchanged.
    EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
  }
}

TEST(Gsm610, SilenceStaysNearSilentAndSpeechLikeSignalsSurvive) {
  gsm::Encoder enc;
  gsm::Decoder dec;
  int16_t in[160] = {}, out[160];
  uint8_t bytes[33];
  // Five frames of all-zero input, each decoded by the same decoder, so state carries from frame
  // to frame.
  for (int f = 0; f < 5; ++f) {
    enc.encode(in, bytes);
    dec.decode(bytes, out);
    // The smallest pulses the excitation can code are not zero: silence decodes to a faint hiss.
    for (int16_t s : out) ASSERT_LE(std::abs(s), 16);
  }
  // A two-tone signal comes back with most of its energy in place (the codec is lossy).
  const auto t = tone(160 * 50);
  double sig = 0, err = 0;
  for (int f = 0; f < 50; ++f) {
    // The tone divided by 16 fits int16 (see tone()).
    for (int i = 0; i < 160; ++i) in[i] = int16_t(t[f * 160 + i] / 16);
    enc.encode(in, bytes);
    dec.decode(bytes, out);
    // Only frames 5 to 49 count toward the ratio, so the codec's first frames from a fresh state
    // are left out.
    if (f < 5) continue;
    for (int i = 0; i < 160; ++i) {
      sig += double(in[i]) * in[i];
      err += double(in[i] - out[i]) * (in[i] - out[i]);
    }
  }
  // 5 dB means the error energy stays below about 1/3.16 of the signal energy.
  EXPECT_GT(10 * std::log10(sig / err), 5.0);
}

TEST(GsmFile, LengthFramesAndPadding) {
  ScratchDir dir;
  const std::string path = dir.file("a.gsm");
  const auto t = tone(161);
  {
    SinkRef sink = CreateGsmSink(path);
    ASSERT_TRUE(sink->usable());
    EXPECT_EQ(sink->sampleRate, 8000);
    EXPECT_EQ(sink->channels, 1);
    // Two writes of 100 and 61 samples must give the same file as one write of 161.
    sink->write(t.data(), 100);
    sink->write(t.data() + 100, 61);
  }
  EXPECT_EQ(tvtest::readFileBytes(path).size(), 66u);  // the 161st sample opens a padded frame

  // 100 bytes: three frames and one stray byte.
  auto bytes = tvtest::readFileBytes(path);
  // The file is 66 bytes, two 33-byte frames. Appending its first 34 bytes makes 100 bytes: three
  // whole frames (99) and one byte the reader ignores, so 3 × 160 = 480 samples.
  bytes.resize(66);
  bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + 34);
  tvtest::writeFileBytes(path, bytes);
  SourceRef src = OpenGsmSource(path);
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->length(), 480);
  EXPECT_EQ(src->sampleRate, 8000);
  EXPECT_EQ(src->peakBound, 1048544);
  // A missing file gives kSourceCannotOpen rather than an empty ready source, and a sink in a
  // folder that does not exist reports itself unusable.
  EXPECT_EQ(OpenGsmSource(dir.file("missing.gsm"))->status, kSourceCannotOpen);
  EXPECT_FALSE(CreateGsmSink(dir.file("no/such/x.gsm"))->usable());
}

TEST(GsmFile, ReadsInAnyChunksAndSeeksRestartTheDecoder) {
  ScratchDir dir;
  const std::string path = dir.file("b.gsm");
  const auto t = tone(160 * 12);
  {
    SinkRef sink = CreateGsmSink(path);
    sink->write(t.data(), int32_t(t.size()));
  }
  SourceRef whole = OpenGsmSource(path);
  const auto ref = tvtest::readAll(*whole);
  ASSERT_EQ(ref.size(), t.size());
  // The chunk sizes are smaller than a frame, not a divisor of 160, exactly one frame, and several
  // frames. Each must match the single-pass read.
  for (int32_t chunk : {1, 77, 160, 1000}) {
    SourceRef s = OpenGsmSource(path);
    EXPECT_EQ(tvtest::readAll(*s, chunk), ref) << chunk;
  }

  // seek(500): a fresh decoder on frame 3 (bytes 99…131), then sample 20 of it onwards.
  const auto bytes = tvtest::readFileBytes(path);
  gsm::Decoder fresh;
  int16_t frame3[160], frame4[160];
  fresh.decode(&bytes[99], frame3);
  fresh.decode(&bytes[132], frame4);
  SourceRef s = OpenGsmSource(path);
  s->seek(500);
  // 300 frames in chunks of 64 take the last 140 samples of frame 3 and all 160 of frame 4. Each
  // is the decoded int16 times 16.
  const auto got = tvtest::readFrames(*s, 300, 64);
  for (int i = 0; i < 140; ++i) ASSERT_EQ(got[i], frame3[20 + i] * 16) << i;
  for (int i = 0; i < 160; ++i) ASSERT_EQ(got[140 + i], frame4[i] * 16) << i;

  // A negative position reads zeros until 0. The five zeros come first, then frame 0 exactly as
  // the whole-file read gave it.
  s->seek(-5);
  auto lead = tvtest::readFrames(*s, 165);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lead[i], 0);
  for (int i = 0; i < 160; ++i) ASSERT_EQ(lead[5 + i], ref[i]) << i;
  // Far past the end the read overwrites the buffer's 1s with zeros rather than leaving them.
  s->seek(100000);
  int32_t tail[3] = {1, 1, 1};
  s->read(tail, 3);
  EXPECT_EQ(tail[0] | tail[1] | tail[2], 0);
}
