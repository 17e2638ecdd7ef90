// WAV reading and writing: the chunk walker, sample conversions, headers and lying files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "formats/ByteOrder.h"
#include "formats/SampleCodecs.h"
#include "formats/WavReader.h"
#include "formats/WavWriter.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::readAll;
using tvtest::readFrames;
using tvtest::ScratchDir;

namespace {

// Builds WAV files chunk by chunk, so each test shows exactly the bytes it is about.
struct WavBuilder {
  std::vector<uint8_t> bytes;
  WavBuilder& raw(const std::vector<uint8_t>& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  WavBuilder& u16(uint32_t v) {
    uint8_t b[2];
    putLe16(b, v);
    return raw({b[0], b[1]});
  }
  WavBuilder& u32(uint32_t v) {
    uint8_t b[4];
    putLe32(b, v);
    return raw({b[0], b[1], b[2], b[3]});
  }
  WavBuilder& tag(const char* t) { return raw({uint8_t(t[0]), uint8_t(t[1]), uint8_t(t[2]), uint8_t(t[3])}); }
  WavBuilder& riff(uint32_t size = 0) { return tag("RIFF").u32(size).tag("WAVE"); }
  // A "fmt " chunk of `size` bytes (16 or more) with the given fields; cbSize when size ≥ 18.
  WavBuilder& fmt(uint32_t size, uint16_t formatTag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t cb = 0) {
    const uint16_t align = static_cast<uint16_t>(channels * pcmBytesPerSample(bits));
    tag("fmt ").u32(size).u16(formatTag).u16(channels).u32(rate).u32(rate * align).u16(align).u16(bits);
    if (size >= 18) u16(cb);
    for (uint32_t i = 18; i < size; ++i) raw({0});
    if (size & 1) raw({0});
    return *this;
  }
  WavBuilder& chunk(const char* t, uint32_t size) {
    tag(t).u32(size);
    for (uint32_t i = 0; i < size + (size & 1); ++i) raw({uint8_t(i)});
    return *this;
  }
  WavBuilder& data(const std::vector<int16_t>& samples, uint32_t declared = 0) {
    tag("data").u32(declared ? declared : static_cast<uint32_t>(samples.size() * 2));
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return *this;
  }
  std::string save(const ScratchDir& dir, const std::string& name = "t.wav") const {
    std::string p = dir.file(name);
    tvtest::writeFileBytes(p, bytes);
    return p;
  }
};

const std::vector<int16_t> kSamples = {0, 1, -1, 32767, -32768, 1000, -1000, 12345};

std::vector<int32_t> internal(const std::vector<int16_t>& v) {
  std::vector<int32_t> out;
  for (int16_t s : v) out.push_back(s * 16);
  return out;
}

}  // namespace

TEST(WavReader, ChunkWalkerCases) {
  ScratchDir dir;
  struct Case {
    const char* name;
    WavBuilder file;
    uint8_t status;
  };
  std::vector<Case> cases = {
      {"plain 16-bit", WavBuilder().riff().fmt(16, 1, 2, 44100, 16).data(kSamples), 0},
      {"fmt of 40 bytes with cbSize 22, PCM tag", WavBuilder().riff().fmt(40, 1, 2, 44100, 16, 22).data(kSamples), 0},
      {"fmt of 14 bytes", WavBuilder().riff().tag("fmt ").u32(14).raw(std::vector<uint8_t>(14, 1)).data(kSamples), 3},
      {"LIST, fact, cue and odd chunks around fmt",
       WavBuilder().riff().chunk("LIST", 7).fmt(18, 1, 2, 44100, 16).chunk("fact", 4).chunk("cue ", 3).data(kSamples), 0},
      {"junk ahead of the RIFF form", WavBuilder().tag("JUNK").u32(6).raw({1, 2, 3, 4, 5, 6}).riff().fmt(16, 1, 2, 44100, 16).data(kSamples), 0},
      {"data before fmt", WavBuilder().riff().data(kSamples).fmt(16, 1, 2, 44100, 16), 3},
      {"no channels", WavBuilder().riff().fmt(16, 1, 0, 44100, 16).data(kSamples), 3},
      {"256 channels", WavBuilder().riff().fmt(16, 1, 256, 44100, 16).data(kSamples), 3},
      {"rate above 196000", WavBuilder().riff().fmt(16, 1, 2, 196001, 16).data(kSamples), 3},
      {"negative chunk size", WavBuilder().riff().fmt(16, 1, 2, 44100, 16).tag("junk").u32(0x80000000u).data(kSamples), 3},
      {"truncated header", WavBuilder().riff().tag("fmt ").u32(16).u16(1), 3},
      {"not a WAV at all", WavBuilder().raw({'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0}), 3},
      {"empty file", WavBuilder(), 3},
      {"fmt of 8192 bytes (more than the buffer)", WavBuilder().riff().fmt(8192, 1, 2, 44100, 16).data(kSamples), 0},
      {"fmt of 8193 bytes", WavBuilder().riff().fmt(8193, 1, 2, 44100, 16).data(kSamples), 3},
  };
  for (auto& c : cases) {
    SourceRef s = OpenWavSource(c.file.save(dir));
    EXPECT_EQ(s->status, c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(s->channels, 2) << c.name;
      EXPECT_EQ(s->sampleRate, 44100) << c.name;
      EXPECT_EQ(readAll(*s), internal(kSamples)) << c.name;
    }
  }
  EXPECT_EQ(OpenWavSource(dir.file("missing.wav"))->status, kSourceCannotOpen);
#ifndef _WIN32
  EXPECT_EQ(OpenWavSource(WavBuilder().riff().fmt(20, 0x11, 1, 8000, 4, 2).data(kSamples).save(dir))->status,
            kSourceNoCodec);
#endif
}

TEST(WavReader, DeclaredSizesNeverReachBeyondTheFile) {
  ScratchDir dir;
  // A 1 KB file that claims 4 GB of data reads what it holds, not two billion frames of silence.
  std::vector<int16_t> kb(500, 7);
  SourceRef liar = OpenWavSource(WavBuilder().riff(0xFFFFFFF0u).fmt(16, 1, 1, 8000, 16).data(kb, 0xFFFFFFF0u).save(dir));
  ASSERT_EQ(liar->status, 0);
  EXPECT_EQ(liar->length(), 500);
  // Provisional sizes (a save that never finished) read every byte after the data header.
  SourceRef open = OpenWavSource(WavBuilder().riff(0xFFFFFFFFu).fmt(16, 1, 1, 8000, 16).data(kb, 0xFFFFFFFFu).save(dir, "o.wav"));
  EXPECT_EQ(open->length(), 500);
  // A cbSize larger than the chunk is cut to what the chunk brought.
  WavLayout layout;
  {
    File f(WavBuilder().riff().fmt(20, 1, 1, 8000, 16, 1000).data(kb).save(dir, "cb.wav"), File::Mode::Read);
    layout = parseWavLayout(f);
  }
  EXPECT_EQ(layout.status, 0);
  EXPECT_EQ(layout.format.cbSize(), 2);
}

TEST(WavReader, SampleWidthsAndConversions) {
  ScratchDir dir;
  // 12-bit data is stored in 2 bytes, 20-bit in 3.
  WavBuilder twelve;
  twelve.riff().fmt(16, 1, 1, 8000, 12).data({16, -32768});
  EXPECT_EQ(readAll(*OpenWavSource(twelve.save(dir, "12.wav"))), (std::vector<int32_t>{256, -524288}));
  WavBuilder twenty;
  twenty.riff().fmt(16, 1, 1, 8000, 20).tag("data").u32(6).raw({0x10, 0, 0, 0, 0, 0x80});
  EXPECT_EQ(readAll(*OpenWavSource(twenty.save(dir, "20.wav"))), (std::vector<int32_t>{1, -524288}));
  WavBuilder eight;
  eight.riff().fmt(16, 1, 1, 8000, 8).tag("data").u32(3).raw({0, 128, 255, 0});
  EXPECT_EQ(readAll(*OpenWavSource(eight.save(dir, "8.wav"))), (std::vector<int32_t>{-524288, 0, 520192}));
  // 32-bit: the dropped bits round, and the top of the range does not wrap to a full-scale negative.
  EXPECT_EQ(fromS32(0x7FFFFFFF), 524288);
  EXPECT_EQ(fromS32(INT32_MIN), -524288);
  EXPECT_EQ(fromS32(2048), 1);
  EXPECT_EQ(fromS32(2047), 0);
  // Writers saturate.
  EXPECT_EQ(toU8(524272), 255);
  EXPECT_EQ(toU8(-524288), 0);
  EXPECT_EQ(toU8(INT32_MAX), 255);
  EXPECT_EQ(toS16(524280), 32767);
  EXPECT_EQ(toS16(INT32_MIN), -32768);
  // The 16-bit writer rounds and clips as 64-bit arithmetic would, across both edges of the range.
  for (int64_t v : {int64_t{INT32_MIN}, int64_t{INT32_MAX}, int64_t{-524297}, int64_t{-524296}, int64_t{-524295},
                    int64_t{524279}, int64_t{524280}, int64_t{524287}, int64_t{524288}, int64_t{-8}, int64_t{-9},
                    int64_t{7}, int64_t{8}, int64_t{0x7FFFFFF8}})
    EXPECT_EQ(toS16(static_cast<int32_t>(v)), std::clamp<int64_t>((v + 8) >> 4, -32768, 32767)) << v;
  for (int64_t v = -600000; v <= 600000; v += 7) ASSERT_EQ(toS16(static_cast<int32_t>(v)), std::clamp<int64_t>((v + 8) >> 4, -32768, 32767)) << v;
  EXPECT_EQ(toS24(600000), 8388607);
  EXPECT_EQ(toS32(524288), INT32_MAX);
  EXPECT_EQ(fromFloat(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(fromFloat(1e30), kFloatHeadroom);
}

TEST(WavReader, PositionsBeforeAndAfterTheData) {
  ScratchDir dir;
  SourceRef s = OpenWavSource(WavBuilder().riff().fmt(16, 1, 1, 8000, 16).data({1, 2, 3}).save(dir));
  s->seek(-2);
  EXPECT_EQ(readFrames(*s, 7, 3), (std::vector<int32_t>{0, 0, 16, 32, 48, 0, 0}));
  EXPECT_EQ(s->position(), 5);
  s->seek(1);
  EXPECT_EQ(readFrames(*s, 1), (std::vector<int32_t>{32}));
  // Large reads loop internally.
  std::vector<int16_t> many(30000);
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int16_t>(i);
  SourceRef big = OpenWavSource(WavBuilder().riff().fmt(16, 1, 1, 8000, 16).data(many).save(dir, "big.wav"));
  EXPECT_EQ(readFrames(*big, 30000, 30000), internal(many));
}

// Values between two steps of the stored width: 16 bits keep (v + 8) >> 4 and 8 bits
// (v + 2048) >> 12, that is round to nearest with halves upwards, both signs, up to the rails.
TEST(WavWriter, NarrowFormatsRoundValuesBetweenStepsToNearest) {
  ScratchDir dir;
  struct Case {
    int32_t in;
    int16_t pcm16;  // the stored 16-bit value
    int pcm8;       // the stored byte minus 128
  } cases[] = {
      {7, 0, 0},        {8, 1, 0},        {9, 1, 0},          {23, 1, 0},     {24, 2, 0},
      {-7, 0, 0},       {-8, 0, 0},       {-9, -1, 0},        {-24, -1, 0},   {-25, -2, 0},
      {2047, 128, 0},   {2048, 128, 1},   {-2048, -128, 0},   {-2049, -128, -1}, {6143, 384, 1},
      {6144, 384, 2},   {524271, 32767, 127}, {524279, 32767, 127}, {524280, 32767, 127},
      {-524296, -32768, -128}, {-524297, -32768, -128}, {-524288, -32768, -128}, {520191, 32512, 127},
  };
  std::vector<int32_t> in;
  for (const Case& c : cases) in.push_back(c.in);
  const int32_t n = static_cast<int32_t>(in.size());
  for (const char* format : {"pcm16", "pcm8"}) {
    const std::string path = dir.file(std::string("between-") + format + ".wav");
    {
      SinkRef sink = CreateWavSinkNamed(path, 8000, 1, format);
      sink->write(in.data(), n);
      ASSERT_TRUE(sink->finish());
    }
    const auto bytes = tvtest::readFileBytes(path);
    const bool wide = std::string(format) == "pcm16";
    ASSERT_EQ(bytes.size(), 46u + in.size() * (wide ? 2 : 1)) << format;
    for (size_t i = 0; i < in.size(); ++i) {
      if (wide)
        EXPECT_EQ(int16_t(bytes[46 + 2 * i] | bytes[47 + 2 * i] << 8), cases[i].pcm16) << "pcm16 of " << cases[i].in;
      else
        EXPECT_EQ(int{bytes[46 + i]} - 128, cases[i].pcm8) << "pcm8 of " << cases[i].in;
    }
  }
}

TEST(WavWriter, HeaderRoundTripsAndTruncation) {
  ScratchDir dir;
  // Levels every format holds exactly (multiples of 4096 on the internal scale), both rails
  // included, then values each format must saturate.
  std::vector<int32_t> data;
  for (int i = 0; i < 996; ++i) data.push_back(((i * 977) % 256 - 128) * 4096);
  data.insert(data.end(), {-524288, 520192, 0, -4096});
  struct Case {
    const char* format;
    int bits;
    uint16_t tag;
    // The stored value of sample i, decoded by hand from the file's bytes, on the internal scale.
    std::function<double(const uint8_t*)> decode;
  } cases[] = {
      {"pcm8", 8, 1, [](const uint8_t* p) { return (p[0] - 128.0) * 4096; }},
      {"pcm16", 16, 1, [](const uint8_t* p) { return double(int16_t(p[0] | p[1] << 8)) * 16; }},
      {"pcm24", 24, 1, [](const uint8_t* p) { return double(int32_t(uint32_t(p[0] << 8 | p[1] << 16 | p[2] << 24)) >> 8) / 16; }},
      {"pcm32", 32, 1, [](const uint8_t* p) { return double(int32_t(le32(p))) / 4096; }},
      {"float32", 32, 3, [](const uint8_t* p) { float f; uint32_t b = le32(p); std::memcpy(&f, &b, 4); return double(f) * 524288; }},
  };
  for (const auto& c : cases) {
    std::string path = dir.file(std::string(c.format) + ".wav");
    {
      SinkRef sink = CreateWavSinkNamed(path, 22050, 2, c.format);
      ASSERT_TRUE(sink->usable()) << c.format;
      sink->write(data.data(), 500);
      EXPECT_TRUE(sink->finish());
    }
    auto bytes = tvtest::readFileBytes(path);
    const uint32_t align = 2 * (c.bits / 8);
    ASSERT_EQ(bytes.size(), 46u + 500 * align) << c.format;
    EXPECT_EQ(le32(&bytes[4]), 500 * align + 38) << c.format;
    EXPECT_EQ(le32(&bytes[16]), 18u);
    EXPECT_EQ(le16(&bytes[20]), c.tag);
    EXPECT_EQ(le32(&bytes[28]), 22050 * align);
    EXPECT_EQ(le16(&bytes[34]), c.bits);
    EXPECT_EQ(le32(&bytes[42]), 500 * align);
    const size_t width = c.bits / 8;
    for (size_t i = 0; i < data.size(); ++i)
      ASSERT_EQ(c.decode(&bytes[46 + i * width]), data[i]) << c.format << " at " << i;
    EXPECT_EQ(readAll(*OpenWavSource(path)), data) << c.format;  // and our reader agrees
  }
  // Beyond a format's range, each writer saturates to its own extreme codes.
  const std::vector<int32_t> loud = {600000, -600000, INT32_MAX, INT32_MIN};
  const std::vector<std::vector<uint8_t>> rails = {
      {255, 0, 255, 0},                                                      // pcm8
      {0xFF, 0x7F, 0x00, 0x80, 0xFF, 0x7F, 0x00, 0x80},                      // pcm16
      {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80}};  // pcm24
  const char* formats[] = {"pcm8", "pcm16", "pcm24"};
  for (int k = 0; k < 3; ++k) {
    std::string path = dir.file(std::string("loud-") + formats[k] + ".wav");
    {
      SinkRef sink = CreateWavSinkNamed(path, 8000, 1, formats[k]);
      sink->write(loud.data(), 4);
    }
    auto bytes = tvtest::readFileBytes(path);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 46, bytes.end()), rails[k]) << formats[k];
  }
  // Seeking back cuts the file and the sizes follow.
  std::string path = dir.file("cut.wav");
  {
    SinkRef sink = CreatePcmWavSink(path, 8000, 1, 16);
    sink->write(data.data(), 1000);
    sink->seek(10);
    EXPECT_EQ(sink->framesWritten, 10);
  }
  auto bytes = tvtest::readFileBytes(path);
  EXPECT_EQ(bytes.size(), 46u + 20);
  EXPECT_EQ(le32(&bytes[42]), 20u);
  // A sink in a folder that does not exist is unusable.
  EXPECT_FALSE(CreatePcmWavSink(dir.file("no/such/dir.wav"), 8000, 1, 16)->usable());
}
