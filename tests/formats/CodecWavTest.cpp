// Compressed WAV through a conversion stream: the buffering, recovery and seeking around the codec
// (with a fake codec, everywhere), and the system's codecs themselves (under Windows/Wine).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "formats/ByteOrder.h"
#include "formats/CodecWavSource.h"
#include "formats/WavReader.h"
#include "formats/WavWriter.h"
#include "pipeline/Pump.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::readAll;
using tvtest::readFrames;
using tvtest::ScratchDir;

namespace {

// A toy block codec: 4-byte blocks of signed bytes, each decoding to byte × 256. A block starting
// with 0x80 is "damaged" and makes the conversion fail; `stall` makes it take nothing at all.
class FakeCodec : public IWavCodec {
 public:
  bool stall = false;
  bool encoder = false;
  uint32_t sourceBytesFor(uint32_t dest) override { return encoder ? dest : dest / 2; }
  uint32_t destBytesFor(uint32_t src) override { return encoder ? src / 2 + 4 : src * 2; }
  bool convert(const uint8_t* src, uint32_t srcLen, uint8_t* dst, uint32_t dstLen, int flags, uint32_t* used,
               uint32_t* produced) override {
    *used = *produced = 0;
    if (stall) return true;
    if (encoder) {  // 16-bit in, high bytes out, whole 4-byte blocks only
      uint32_t samples = std::min(srcLen / 2, dstLen);
      if (!(flags & kEnd)) samples -= samples % 4;
      for (uint32_t i = 0; i < samples; ++i) dst[i] = src[2 * i + 1];
      *used = samples * 2;
      *produced = samples;
      return true;
    }
    uint32_t n = std::min(srcLen, dstLen / 2);
    if (!(flags & kEnd)) n -= n % 4;
    for (uint32_t i = 0; i < n; i += 4) {
      if (src[i] == 0x80) return false;
      for (uint32_t k = i; k < std::min(i + 4, n); ++k) putLe16(dst + 2 * k, static_cast<uint16_t>(static_cast<int8_t>(src[k]) * 256));
    }
    *used = n;
    *produced = 2 * n;
    return true;
  }
};

WavLayout fakeLayout(const std::string& path, const std::vector<uint8_t>& data, uint16_t channels, uint32_t avgBytes) {
  std::vector<uint8_t> bytes(44);
  std::memcpy(bytes.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
  putLe32(&bytes[16], 16);
  putLe16(&bytes[20], 0x77);
  putLe16(&bytes[22], channels);
  putLe32(&bytes[24], 8000);
  putLe32(&bytes[28], avgBytes);
  putLe16(&bytes[32], 4);
  putLe16(&bytes[34], 8);
  std::memcpy(&bytes[36], "data", 4);
  putLe32(&bytes[40], static_cast<uint32_t>(data.size()));
  bytes.insert(bytes.end(), data.begin(), data.end());
  tvtest::writeFileBytes(path, bytes);
  File f(path, File::Mode::Read);
  return parseWavLayout(f);
}

SourceRef fakeSource(const std::string& path, const WavLayout& layout, FakeCodec* codec = nullptr) {
  return makeCodecWavSource(File(path, File::Mode::Read), layout,
                            std::unique_ptr<IWavCodec>(codec ? codec : new FakeCodec));
}

std::vector<uint8_t> ramp8(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7) % 120);  // never 0x80
  return v;
}

}  // namespace

TEST(CodecWavSource, DecodesEverythingWhateverTheLengthEstimateSaid) {
  ScratchDir dir;
  auto data = ramp8(40000);
  // A byte rate four times too high makes the first length estimate a quarter of the truth.
  WavLayout layout = fakeLayout(dir.file("a.wav"), data, 1, 32000);
  SourceRef s = fakeSource(dir.file("a.wav"), layout);
  ASSERT_EQ(s->status, 0);
  EXPECT_EQ(s->length(), 10000);
  Sound unused;
  auto sink = makeSink<tvtest::VectorSink>(8000, 1);
  HeadlessProgress progress;
  ASSERT_EQ(pumpStream("t", s, sink, progress), TaskResult::Done);
  auto& got = static_cast<tvtest::VectorSink*>(sink.get())->samples;
  ASSERT_EQ(got.size(), data.size());
  for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(got[i], int8_t(data[i]) * 256 * 16) << i;
  EXPECT_EQ(s->length(), 40000);  // exact once the end was decoded
}

TEST(CodecWavSource, SeekLandsOnTheRightFrame) {
  ScratchDir dir;
  auto data = ramp8(2 * 30000);
  WavLayout layout = fakeLayout(dir.file("s.wav"), data, 2, 16000);
  SourceRef whole = fakeSource(dir.file("s.wav"), layout);
  auto all = readFrames(*whole, 30000, 1000);
  for (int32_t at : {0, 3, 4097, 12345, 29999}) {
    SourceRef s = fakeSource(dir.file("s.wav"), layout);
    s->seek(at);
    auto part = readFrames(*s, 100, 33);
    std::vector<int32_t> expected(all.begin() + 2 * at, all.begin() + 2 * std::min(at + 100, 30000));
    expected.resize(200, 0);
    EXPECT_EQ(part, expected) << at;
  }
  SourceRef s = fakeSource(dir.file("s.wav"), layout);
  s->seek(-5);
  EXPECT_EQ(readFrames(*s, 6)[0], 0);
  s->seek(1000000);  // beyond the data: the exact length follows from the data size
  EXPECT_EQ(s->length(), 30000);
}

TEST(CodecWavSource, DamagedDataAndStalledCodecsEndTheStream) {
  ScratchDir dir;
  auto data = ramp8(4000);
  data[400] = 0x80;  // a damaged block
  WavLayout layout = fakeLayout(dir.file("d.wav"), data, 1, 8000);
  SourceRef s = fakeSource(dir.file("d.wav"), layout);
  auto got = readAll(*s);
  EXPECT_GT(got.size(), 2000u);  // decoding went on after the damage
  EXPECT_LE(s->length(), 4000);

  auto* stalled = new FakeCodec;
  stalled->stall = true;
  SourceRef never = fakeSource(dir.file("d.wav"), layout, stalled);
  auto none = readFrames(*never, 5000);  // returns (silence) instead of spinning
  EXPECT_EQ(none, std::vector<int32_t>(5000, 0));

  SourceRef noCodec = makeCodecWavSource(File(dir.file("d.wav"), File::Mode::Read), layout, nullptr);
  EXPECT_EQ(noCodec->status, kSourceNoCodec);
}

TEST(CodecWavSink, WritesTheRecordWithoutPadAndFinalSizes) {
  ScratchDir dir;
  WavFormat f = WavFormat::pcm(8000, 1, 8, 0x77);
  f.setCbSize(3);  // odd: no pad byte follows
  f.bytes[18] = 1, f.bytes[19] = 2, f.bytes[20] = 3;
  auto* enc = new FakeCodec;
  enc->encoder = true;
  std::string path = dir.file("e.wav");
  {
    SinkRef sink = makeCodecWavSink(f, path, std::unique_ptr<IWavCodec>(enc));
    ASSERT_TRUE(sink->usable());
    std::vector<int32_t> in(1001);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int32_t>(i % 100) * 4096;
    sink->write(in.data(), 1001);
    EXPECT_TRUE(sink->finish());
  }
  auto b = tvtest::readFileBytes(path);
  ASSERT_EQ(b.size(), 20u + 21 + 8 + 1001);
  EXPECT_EQ(le32(&b[16]), 21u);
  EXPECT_EQ(b[40], 3);
  EXPECT_TRUE(tagIs(&b[41], "data"));
  EXPECT_EQ(le32(&b[45]), 1001u);
  EXPECT_EQ(le32(&b[4]), 3u + 1001 + 38);
  EXPECT_EQ(b[49 + 10], 10);  // 10 × 4096 is 2560 at 16 bits, whose high byte the toy codec keeps
  EXPECT_FALSE(makeCodecWavSink(f, dir.file("x.wav"), nullptr)->usable());
}

TEST(CodecWavSink, ACodecThatRefusesOrStopsTakingInputFailsTheSave) {
  ScratchDir dir;
  WavFormat f = WavFormat::pcm(8000, 1, 8, 0x77);
  std::vector<int32_t> in(50000, 4096);
  // An encoder that takes nothing: the audio cannot be written, and the sink says so.
  auto* stalled = new FakeCodec;
  stalled->encoder = true;
  stalled->stall = true;
  SinkRef sink = makeCodecWavSink(f, dir.file("stalled.wav"), std::unique_ptr<IWavCodec>(stalled));
  ASSERT_TRUE(sink->usable());
  sink->write(in.data(), 50000);
  EXPECT_TRUE(sink->failed());
  EXPECT_FALSE(sink->finish());
  // The copy loop turns that into a failed save.
  auto* again = new FakeCodec;
  again->encoder = true;
  again->stall = true;
  HeadlessProgress progress;
  EXPECT_EQ(pumpStream("t", makeSource<tvtest::VectorSource>(8000, 1, in, kPeakCeiling),
                       makeCodecWavSink(f, dir.file("p.wav"), std::unique_ptr<IWavCodec>(again)), progress),
            TaskResult::Failed);
}

#ifdef _WIN32
// The system's ACM drivers (Wine's imaadp32, msadp32, msg711, msgsm32) against ffmpeg's decoding.
TEST(AcmWav, DecodesTheUsualCompressedFormatsLikeFfmpeg) {
  struct Case {
    const char* name;
    double minSnrDb;  // infinity: exact
    int channels;
  } cases[] = {{"pcm_mulaw", INFINITY, 2}, {"pcm_alaw", INFINITY, 2}, {"adpcm_ima_wav", 40, 2},
               {"adpcm_ms", 40, 2}, {"gsm_ms", 30, 1}};
  for (const auto& c : cases) {
    const std::string base = std::string(TV_TEST_DATA_DIR) + "/acm/" + c.name;
    SourceRef s = OpenWavSource(base + ".wav");
    ASSERT_EQ(s->status, 0) << c.name;
    EXPECT_EQ(s->channels, c.channels);
    auto raw = tvtest::readFileBytes(base + ".s16");
    std::vector<int32_t> expected;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) expected.push_back(int16_t(le16(&raw[i])) * 16);
    auto sink = makeSink<tvtest::VectorSink>(s->sampleRate, s->channels);
    HeadlessProgress progress;
    ASSERT_EQ(pumpStream("t", s, sink, progress), TaskResult::Done) << c.name;
    auto& got = static_cast<tvtest::VectorSink*>(sink.get())->samples;
    ASSERT_EQ(got.size(), expected.size()) << c.name;  // the whole file, last block included
    size_t n = got.size();
    double signal = 0, noise = 0;
    for (size_t i = 0; i < n; ++i) {
      signal += double(expected[i]) * expected[i];
      noise += (double(got[i]) - expected[i]) * (double(got[i]) - expected[i]);
    }
    if (std::isinf(c.minSnrDb))
      EXPECT_EQ(noise, 0) << c.name;
    else
      EXPECT_GE(10 * std::log10(signal / std::max(noise, 1.0)), c.minSnrDb) << c.name;
  }
}

TEST(AcmWav, WritesImaAdpcmThatReadsBack) {
  ScratchDir dir;
  // IMA ADPCM, 8 kHz mono, 256-byte blocks of 505 samples.
  WavFormat f;
  f.setTag(0x11);
  f.setChannels(1);
  f.setRate(8000);
  f.setAvgBytesPerSecond(4055);
  f.setBlockAlign(256);
  f.setBitsPerSample(4);
  f.setCbSize(2);
  putLe16(&f.bytes[18], 505);
  std::vector<int32_t> tone(8000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int32_t>(200000 * std::sin(i * 2 * M_PI * 440 / 8000));
  std::string path = dir.file("ima.wav");
  {
    SinkRef sink = CreateWavSink(f, path);
    ASSERT_TRUE(sink->usable());
    sink->write(tone.data(), 8000);
    ASSERT_TRUE(sink->finish());
  }
  SourceRef back = OpenWavSource(path);
  ASSERT_EQ(back->status, 0);
  // Every frame written, the last partial block completed with silence (blocks of 505 frames).
  EXPECT_EQ(back->length(), 16 * 505);
  auto got = readFrames(*back, 8000);
  double signal = 0, noise = 0;
  for (size_t i = 0; i < 8000; ++i) {
    signal += double(tone[i]) * tone[i];
    noise += double(got[i] - tone[i]) * (got[i] - tone[i]);
  }
  EXPECT_GE(10 * std::log10(signal / noise), 25);
}
#endif
