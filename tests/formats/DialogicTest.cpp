// Dialogic (OKI) ADPCM: the codec's arithmetic and the ".vox" reader and writer.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/DialogicAdpcm.h"
#include "formats/RawCodecs.h"
#include "formats/RawFormat.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<int32_t> sine(int frames, double amplitude, double freq, int32_t rate) {
  std::vector<int32_t> v(frames);
  for (int i = 0; i < frames; ++i) v[i] = static_cast<int32_t>(std::lround(amplitude * std::sin(2 * kPi * freq * i / rate)));
  return v;
}

double rms(const std::vector<int32_t>& v, size_t from) {
  double s = 0;
  for (size_t i = from; i < v.size(); ++i) s += double(v[i]) * v[i];
  return std::sqrt(s / double(v.size() - from));
}

double snrDb(const std::vector<int32_t>& ref, const std::vector<int32_t>& got, size_t from) {
  double sig = 0, err = 0;
  for (size_t i = from; i < ref.size(); ++i) {
    sig += double(ref[i]) * ref[i];
    err += double(ref[i] - got[i]) * (ref[i] - got[i]);
  }
  return 10 * std::log10(sig / err);
}

RawSettings vox(int channels = 1) {
  RawSettings raw;
  raw.sampleRate = 8000;
  raw.channels = static_cast<uint8_t>(channels);
  raw.codec = kRawDialogic;
  return raw;
}

}  // namespace

TEST(DialogicAdpcm, DecodesOnTheOkiScale) {
  // Step 16 at index 0: code 7 adds (15 × 16) >> 3 = 30 twelve-bit units and moves the index by 8
  // (step 34); code 15 then takes (15 × 34) >> 3 = 63 away.
  DialogicAdpcm d;
  EXPECT_EQ(d.decode(7), 30 * 256);
  EXPECT_EQ(d.index(), 8);
  EXPECT_EQ(d.decode(15), (30 - 63) * 256);
  EXPECT_EQ(d.index(), 16);
  // Code 0 moves the index down, never below 0.
  DialogicAdpcm z;
  EXPECT_EQ(z.decode(0), 2 * 256);  // (1 × 16) >> 3
  EXPECT_EQ(z.index(), 0);
}

TEST(DialogicAdpcm, PredictorAndIndexSaturate) {
  DialogicAdpcm d;
  int32_t last = 0;
  for (int i = 0; i < 200; ++i) last = d.decode(7);
  EXPECT_EQ(last, 2047 * 256);
  EXPECT_EQ(d.index(), 48);
  for (int i = 0; i < 200; ++i) last = d.decode(15);
  EXPECT_EQ(last, -2048 * 256);
}

TEST(DialogicAdpcm, EncoderKeepsLevelAndShape) {
  // A −6 dBFS 1 kHz tone at 8 kHz: the decoded level within 0.5 dB and an SNR of at least 20 dB,
  // once the step size has adapted.
  const auto in = sine(8000, 0.5 * 524288, 1000, 8000);
  DialogicAdpcm enc, dec;
  std::vector<int32_t> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) out[i] = dec.decode(enc.encode(in[i]));
  EXPECT_NEAR(20 * std::log10(rms(out, 800) / rms(in, 800)), 0.0, 0.5);
  EXPECT_GE(snrDb(in, out, 800), 20.0);
  // Full-scale input clips cleanly instead of wrapping.
  const auto loud = sine(4000, 600000, 440, 8000);
  DialogicAdpcm e2, d2;
  for (int32_t v : loud) {
    const int32_t s = d2.decode(e2.encode(v));
    ASSERT_LE(std::abs(s), 2048 * 256);
  }
}

TEST(VoxFile, OddNibbleIsDroppedAndReadsAreChunkFree) {
  ScratchDir dir;
  const std::string path = dir.file("a.vox");
  {
    SinkRef sink = CreateRawSink(path, vox());
    const int32_t three[] = {1000, -2000, 3000};
    sink->write(three, 3);
  }
  EXPECT_EQ(tvtest::readFileBytes(path).size(), 1u);

  const auto in = sine(5001, 200000, 700, 8000);
  {
    SinkRef sink = CreateRawSink(path, vox());
    ASSERT_TRUE(sink->usable());
    EXPECT_EQ(sink->channels, 1);
    // Odd write counts carry the first nibble over to the next write.
    sink->write(in.data(), 3);
    sink->write(in.data() + 3, 1000);
    sink->write(in.data() + 1003, 3998);
  }
  EXPECT_EQ(tvtest::readFileBytes(path).size(), 2500u);

  SourceRef whole = OpenRawSource(path, vox());
  ASSERT_EQ(whole->status, kSourceReady);
  EXPECT_EQ(whole->length(), 5000);
  const auto ref = tvtest::readAll(*whole);
  for (int32_t chunk : {1, 3, 7, 160, 4097}) {
    SourceRef s = OpenRawSource(path, vox());
    EXPECT_EQ(tvtest::readAll(*s, chunk), ref) << "chunk " << chunk;
  }
  EXPECT_GE(snrDb(std::vector<int32_t>(in.begin(), in.begin() + 5000), ref, 500), 20.0);
}

TEST(VoxFile, StereoSettingsStillMeanMono) {
  ScratchDir dir;
  const std::string path = dir.file("s.vox");
  SinkRef sink = CreateRawSink(path, vox(2));
  EXPECT_EQ(sink->channels, 1);
  const int32_t v[4] = {0, 1000, 2000, 3000};
  sink->write(v, 4);
  sink.reset();
  SourceRef src = OpenRawSource(path, vox(2));
  EXPECT_EQ(src->channels, 1);
  EXPECT_EQ(src->length(), 4);
  EXPECT_EQ(src->peakBound, 2097152);
}

TEST(VoxFile, SeekMovesInTheFileAndKeepsTheDecoderState) {
  ScratchDir dir;
  const std::string path = dir.file("k.vox");
  tvtest::writeFileBytes(path, {0x77, 0x77, 0x00, 0x0F});
  SourceRef src = OpenRawSource(path, vox());
  std::vector<int32_t> a = tvtest::readFrames(*src, 4);  // four codes 7
  src->seek(5);                                          // the second code of byte 2: code 0
  int32_t b[4];
  src->read(b, 4);
  DialogicAdpcm d;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], d.decode(7));
  EXPECT_EQ(b[0], d.decode(0));
  EXPECT_EQ(b[1], d.decode(0));
  EXPECT_EQ(b[2], d.decode(15));
  EXPECT_EQ(b[3], 0);  // beyond the end
  EXPECT_EQ(src->position(), 9);

  src->seek(-3);
  int32_t c[4];
  src->read(c, 4);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(c[3], d.decode(7));  // state carried on from before the seek
}
