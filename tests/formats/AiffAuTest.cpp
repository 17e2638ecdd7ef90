// AIFF and Sun AU readers and writers, and what they make of damaged headers.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/AiffFormat.h"
#include "formats/AudioFile.h"
#include "formats/AuFormat.h"
#include "formats/ByteOrder.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies exactly four characters and no terminator, so `tag` must point at a four-character code
// such as "FORM" or "SSND".
void append(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
// Appends through putBe32, since AIFF and AU header fields are big-endian; the result can be read
// back with be32 in the tests.
void append32(Bytes& b, uint32_t v) {
  uint8_t x[4];
  putBe32(x, v);
  b.insert(b.end(), x, x + 4);
}
// High byte first, so 0x0102 appends 01 then 02, matching the big-endian 32-bit helper.
void append16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}

// An AIFF file built field by field; `extra` chunks go between COMM and SSND.
struct AiffFixture {
  uint16_t channels = 2;
  uint16_t bits = 16;
  // An 80-bit extended number: exponent 0x400E − 16383 = 15, and the top 16 mantissa bits 0xAC44 =
  // 44100 then hold the whole value.
  uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};  // 44100
  // Used only for plain AIFF. 18 is 2 (channels) + 4 (frame count) + 2 (bits) + 10 (rate). AIFF-C
  // computes its own size in build().
  uint32_t commSize = 18;
  Bytes extra;
  // With the default 2 channels of 16 bits, these 8 bytes are two frames: 0x0102, −2, 32767 and
  // −32768.
  Bytes audio = {0x01, 0x02, 0xFF, 0xFE, 0x7F, 0xFF, 0x80, 0x00};
  int64_t ssndSize = -1;  // -1: the real size
  bool withComm = true, withSsnd = true;
  // AIFF-C: the compression type and its name (a Pascal string) follow the 18 bytes of AIFF.
  const char* compression = nullptr;
  std::string compressionName = "not compressed";

  // The FORM size is left at 0, yet the "fine" case still expects kSourceReady, so the reader's
  // result does not depend on that field.
  Bytes build() const {
    Bytes b;
    append(b, "FORM");
    append32(b, 0);
    append(b, compression ? "AIFC" : "AIFF");
    if (compression) {
      append(b, "FVER");
      append32(b, 4);
      append32(b, 0xA2805140);
    }
    if (withComm) {
      // 18 AIFF bytes + 4 for the compression type + 1 length byte + the name. "not compressed"
      // gives 37, which is odd and gets the pad byte; an empty name gives 23.
      const uint32_t size = compression ? uint32_t(23 + compressionName.size()) : commSize;
      append(b, "COMM");
      append32(b, size);
      append16(b, channels);
      // The frame count is fixed at 2 whatever `audio` holds. The 8-bit mono test expects a length
      // of 8, so the reader takes the length from the SSND bytes.
      append32(b, 2);
      append16(b, bits);
      b.insert(b.end(), rate, rate + 10);
      if (compression) {
        append(b, compression);
        b.push_back(uint8_t(compressionName.size()));
        b.insert(b.end(), compressionName.begin(), compressionName.end());
      } else {
        // Zero-fills a COMM declared larger than 18. For 17 the loop does nothing, so 18 bytes
        // follow a size of 17, plus a pad byte.
        for (uint32_t i = 18; i < commSize; ++i) b.push_back(0);
      }
      // Chunks start on even offsets, so an odd size is followed by one zero byte that the size
      // itself does not count.
      if (size & 1) b.push_back(0);
    }
    b.insert(b.end(), extra.begin(), extra.end());
    if (withSsnd) {
      append(b, "SSND");
      // The default size counts the audio plus the 8 bytes of the offset and block-size words
      // written next.
      append32(b, ssndSize >= 0 ? uint32_t(ssndSize) : uint32_t(audio.size() + 8));
      append32(b, 0);
      append32(b, 0);
      b.insert(b.end(), audio.begin(), audio.end());
    }
    return b;
  }
};

// Every call overwrites the same t.aiff in the scratch directory, so each case reads only its own
// bytes.
SourceRef openAiff(const ScratchDir& dir, const Bytes& b) {
  const std::string path = dir.file("t.aiff");
  tvtest::writeFileBytes(path, b);
  return OpenAiffSource(path);
}

// A bare 24-byte header: the ".snd" magic, then offset, data size, encoding, rate and channels as
// big-endian words, with no annotation.
Bytes auHeader(uint32_t offset, uint32_t size, uint32_t encoding, uint32_t rate, uint32_t channels) {
  Bytes b;
  append(b, ".snd");
  for (uint32_t v : {offset, size, encoding, rate, channels}) append32(b, v);
  return b;
}

SourceRef openAu(const ScratchDir& dir, const Bytes& b) {
  const std::string path = dir.file("t.au");
  tvtest::writeFileBytes(path, b);
  return OpenAuSource(path);
}

}  // namespace

TEST(Aiff, WritesThe54ByteHeaderAndReadsItBack) {
  ScratchDir dir;
  const std::string path = dir.file("w.aif");
  // Samples on the internal scale of 16-bit × 16: 524272 is 32767 × 16 and −524288 is −32768 × 16,
  // so every value survives the 16-bit file exactly.
  const std::vector<int32_t> v = {16, -16, 524272, -524288, 100 * 16, 0};
  {
    SinkRef sink = CreateAiffSink(path, 44100, 2);
    ASSERT_TRUE(sink->usable());
    // Three frames of two channels take all six values, which makes 12 audio bytes after the
    // 54-byte header (12 FORM + 26 COMM + 16 SSND).
    sink->write(v.data(), 3);
  }
  const Bytes b = tvtest::readFileBytes(path);
  ASSERT_EQ(b.size(), 54u + 12);
  EXPECT_EQ(std::memcmp(b.data(), "FORM", 4), 0);
  // The FORM size counts everything after its first 8 bytes: 66 − 8 = 58.
  EXPECT_EQ(be32(&b[4]), 12u + 46);
  EXPECT_EQ(std::memcmp(&b[8], "AIFFCOMM", 8), 0);
  EXPECT_EQ(be32(&b[16]), 18u);
  EXPECT_EQ(be16(&b[20]), 2);
  EXPECT_EQ(be32(&b[22]), 3u);
  EXPECT_EQ(be16(&b[26]), 16);
  const Bytes rate44100 = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 38), rate44100);
  EXPECT_EQ(std::memcmp(&b[38], "SSND", 4), 0);
  EXPECT_EQ(be32(&b[42]), 12u + 8);
  EXPECT_EQ(be32(&b[46]), 0u);
  EXPECT_EQ(be32(&b[50]), 0u);
  // The first sample, 16, is 1 at 16 bits, stored big-endian as 00 01.
  EXPECT_EQ(b[54], 0x00);
  EXPECT_EQ(b[55], 0x01);

  SourceRef src = OpenAiffSource(path);
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->sampleRate, 44100);
  EXPECT_EQ(src->channels, 2);
  // A 16-bit file's bound is the largest 16-bit value on the internal scale, 32767 × 16.
  EXPECT_EQ(src->peakBound, 524272);
  EXPECT_EQ(tvtest::readAll(*src), v);
}

TEST(Aiff, RateRoundTripsThroughTheExtendedNumber) {
  for (int32_t rate : {6000, 8000, 11025, 22050, 44100, 48000, 96000, 196000, 2}) {
    uint8_t x[10];
    aiffRateToExtended(rate, x);
    EXPECT_EQ(aiffRateFromExtended(x).value_or(-1), rate);
  }
  // Fractions round to the nearest rate, half up: 0xFA02 and 0xFA04 × 2^-3.
  uint8_t r[10] = {0x40, 0x0B, 0xFA, 0x02, 0, 0, 0, 0, 0, 0};
  // Exponent 0x400B − 16383 = 12, so 0xFA02 is scaled by 2^(12−15): 64002 / 8 = 8000.25.
  EXPECT_EQ(aiffRateFromExtended(r).value_or(-1), 8000);  // 8000.25
  r[3] = 0x04;
  EXPECT_EQ(aiffRateFromExtended(r).value_or(-1), 8001);  // 8000.5
  const uint8_t small[10] = {0x3F, 0xFD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCD};  // 0.4
  // A rate below one gives no value at all.
  EXPECT_FALSE(aiffRateFromExtended(small));
}

TEST(Aiff, DamagedHeadersGiveTheirStatus) {
  ScratchDir dir;
  struct Case {
    const char* what;
    void (*change)(AiffFixture&);
    uint8_t status;
  };
  // Each case changes one field of the default file. "rate 262144" is exponent 0x4011 (18) with
  // mantissa 0x80…, that is 2^18, above the 196000 that the round-trip test accepts.
  const Case cases[] = {
      {"fine", [](AiffFixture&) {}, kSourceReady},
      {"40-bit", [](AiffFixture& f) { f.bits = 40; }, kSourceNoCodec},
      {"no COMM", [](AiffFixture& f) { f.withComm = false; }, kSourceInvalidFormat},
      {"no SSND", [](AiffFixture& f) { f.withSsnd = false; }, kSourceInvalidFormat},
      {"short COMM", [](AiffFixture& f) { f.commSize = 17; }, kSourceInvalidFormat},
      {"0 channels", [](AiffFixture& f) { f.channels = 0; }, kSourceInvalidFormat},
      // Narrowed to a byte, 256 channels would have become 0 and 257 one.
      {"256 channels", [](AiffFixture& f) { f.channels = 256; }, kSourceInvalidFormat},
      {"257 channels", [](AiffFixture& f) { f.channels = 257; }, kSourceInvalidFormat},
      // Exponents whose shift would leave 0…31: huge, tiny, negative numbers.
      {"rate 2^48", [](AiffFixture& f) { f.rate[1] = 0x2F; }, kSourceInvalidFormat},
      {"rate exponent 0x3F00", [](AiffFixture& f) { f.rate[0] = 0x3F, f.rate[1] = 0x00; }, kSourceInvalidFormat},
      {"rate exponent high byte", [](AiffFixture& f) { f.rate[0] = 0x41; }, kSourceInvalidFormat},
      {"negative rate", [](AiffFixture& f) { f.rate[0] = 0xC0; }, kSourceInvalidFormat},
      {"zero rate", [](AiffFixture& f) { std::memset(f.rate, 0, 10); }, kSourceInvalidFormat},
      {"infinite rate", [](AiffFixture& f) { f.rate[0] = 0x7F, f.rate[1] = 0xFF; }, kSourceInvalidFormat},
      {"rate 262144", [](AiffFixture& f) { f.rate[1] = 0x11, f.rate[2] = 0x80, f.rate[3] = 0; }, kSourceInvalidFormat},
      // A provisional SSND size (top bit set) ends the walk.
      {"provisional SSND", [](AiffFixture& f) { f.ssndSize = 0xFFFFFFFF; }, kSourceInvalidFormat},
  };
  // A fresh fixture per case keeps each change from carrying into the next case.
  for (const Case& c : cases) {
    AiffFixture f;
    c.change(f);
    EXPECT_EQ(openAiff(dir, f.build())->status, c.status) << c.what;
  }
  // An AIFF-C COMM without room for the compression type.
  Bytes aifc = AiffFixture().build();
  // Relabelling after build leaves an 18-byte COMM with no compression type, which an AIFF-C
  // reader cannot read its coding from.
  std::memcpy(&aifc[8], "AIFC", 4);
  EXPECT_EQ(openAiff(dir, aifc)->status, kSourceInvalidFormat);
  Bytes other = AiffFixture().build();
  std::memcpy(&other[8], "AIFX", 4);
  EXPECT_EQ(openAiff(dir, other)->status, kSourceInvalidFormat);
  // Only the FORM tag, with no size or form type, must be refused rather than read past its end.
  EXPECT_EQ(openAiff(dir, Bytes{'F', 'O', 'R', 'M'})->status, kSourceInvalidFormat);
  // A path that does not exist reports kSourceCannotOpen, distinct from a damaged header.
  EXPECT_EQ(OpenAiffSource(dir.file("missing.aiff"))->status, kSourceCannotOpen);
}

TEST(Aiff, OddChunksAnd8BitAndDeclaredSizes) {
  ScratchDir dir;
  // An odd-sized text chunk, padded, before SSND; a 19-byte COMM, also padded.
  AiffFixture f;
  // A 19-byte COMM gets one zero byte past the 18 standard ones, then a pad byte because 19 is
  // odd.
  f.commSize = 19;
  append(f.extra, "ANNO");
  append32(f.extra, 5);
  // Five text bytes plus the '\0' that pads the chunk to six, so SSND starts on an even offset.
  for (char c : {'h', 'e', 'l', 'l', 'o', '\0'}) f.extra.push_back(uint8_t(c));
  SourceRef src = openAiff(dir, f.build());
  ASSERT_EQ(src->status, kSourceReady);
  // Big-endian 16-bit samples scaled by 16: 01 02 → 0x0102 × 16, FF FE → −2 × 16, and so on.
  EXPECT_EQ(tvtest::readAll(*src), (std::vector<int32_t>{0x0102 * 16, -2 * 16, 32767 * 16, -32768 * 16}));

  AiffFixture eight;
  eight.bits = 8;
  eight.channels = 1;
  src = openAiff(dir, eight.build());
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->length(), 8);
  // 8-bit samples scale by 4096 (256 × 16): bytes 01, 02 and FF give 4096, 8192 and −4096.
  EXPECT_EQ(tvtest::readFrames(*src, 3), (std::vector<int32_t>{4096, 2 * 4096, -4096}));

  // A size claiming 2 GB on a file of 8 audio bytes reads those 8 bytes, not a giant document.
  AiffFixture big;
  // The top bit is still clear, unlike the provisional case, so the walk continues and the length
  // is cut to the 8 bytes present: 2 stereo 16-bit frames.
  big.ssndSize = 0x7FFFFFF0;
  src = openAiff(dir, big.build());
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->length(), 2);
  // An SSND chunk cut before its audio loads empty.
  Bytes cut = AiffFixture().build();
  // Dropping 12 bytes removes the 8 audio bytes and the block-size word, cutting SSND inside its
  // own header.
  cut.resize(cut.size() - 12);
  src = openAiff(dir, cut);
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->length(), 0);
}

TEST(Au, WritesTheHeaderAndReadsItBack) {
  ScratchDir dir;
  const std::string path = dir.file("w.au");
  const std::vector<int32_t> v = {16, -16, 524272, -524288};
  {
    // 8000 Hz mono: four samples make 8 bytes at 16 bits, so the expected header is offset 24,
    // size 8, encoding 3.
    SinkRef sink = CreateAuSink(path, 8000, 1);
    sink->write(v.data(), 4);
  }
  const Bytes b = tvtest::readFileBytes(path);
  ASSERT_EQ(b.size(), 24u + 8);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 24), auHeader(24, 8, 3, 8000, 1));
  SourceRef src = OpenAuSource(path);
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->sampleRate, 8000);
  EXPECT_EQ(tvtest::readAll(*src), v);
}

TEST(Au, EncodingsOffsetsAndDamagedHeaders) {
  ScratchDir dir;
  struct Case {
    const char* what;
    Bytes header;
    uint8_t status;
    int32_t length;
  };
  // Each header gets the same 8 data bytes appended. The length is whole frames of those bytes: 8
  // for 1-byte codings, 4 for 16-bit mono, 2 for 24-bit (8 / 3) and 1 for double. An offset below
  // 24 still gives 8, and an offset past the end gives 0.
  const Case cases[] = {
      {"16-bit", auHeader(24, 8, 3, 8000, 2), kSourceReady, 2},
      {"u-law", auHeader(24, 8, 1, 8000, 1), kSourceReady, 8},
      {"A-law", auHeader(24, 8, 27, 8000, 1), kSourceReady, 8},
      {"8-bit", auHeader(24, 8, 2, 8000, 1), kSourceReady, 8},
      {"to the end", auHeader(24, 0xFFFFFFFF, 3, 8000, 1), kSourceReady, 4},
      {"offset below 24", auHeader(8, 8, 2, 8000, 1), kSourceReady, 8},
      {"size beyond the file", auHeader(24, 0x7FFFFFFF, 2, 8000, 1), kSourceReady, 8},
      // Offset beyond the end with "to the end" used to give a negative length.
      {"offset beyond the end", auHeader(1000, 0xFFFFFFFF, 2, 8000, 1), kSourceReady, 0},
      {"offset 4 GB", auHeader(0xFFFFFFF0, 8, 3, 8000, 1), kSourceReady, 0},
      {"24-bit", auHeader(24, 8, 4, 8000, 1), kSourceReady, 2},
      {"32-bit", auHeader(24, 8, 5, 8000, 1), kSourceReady, 2},
      {"float", auHeader(24, 8, 6, 8000, 1), kSourceReady, 2},
      {"double", auHeader(24, 8, 7, 8000, 1), kSourceReady, 1},
      {"G.721", auHeader(24, 8, 23, 8000, 1), kSourceNoCodec, 0},
      {"encoding 0", auHeader(24, 8, 0, 8000, 1), kSourceNoCodec, 0},
      {"0 channels", auHeader(24, 8, 3, 8000, 0), kSourceInvalidFormat, 0},
      {"257 channels", auHeader(24, 8, 3, 8000, 257), kSourceInvalidFormat, 0},
      {"rate 0", auHeader(24, 8, 3, 0, 1), kSourceInvalidFormat, 0},
      {"rate 2^31", auHeader(24, 8, 3, 0x80000000u, 1), kSourceInvalidFormat, 0},
      {"rate 196001", auHeader(24, 8, 3, 196001, 1), kSourceInvalidFormat, 0},
  };
  for (const Case& c : cases) {
    Bytes b = c.header;
    for (int i = 0; i < 8; ++i) b.push_back(uint8_t(0x10 + i));
    SourceRef src = openAu(dir, b);
    EXPECT_EQ(src->status, c.status) << c.what;
    // Reads every ready source to its end, so each odd header is also read through, not only
    // opened.
    if (src->status == kSourceReady) {
      EXPECT_EQ(src->length(), c.length) << c.what;
      tvtest::readAll(*src);
    }
  }
  // An annotated 32-byte header: the audio starts at byte 32.
  Bytes annotated = auHeader(32, 2, 2, 8000, 1);
  for (int i = 0; i < 8; ++i) annotated.push_back('a');
  annotated.push_back(5);
  annotated.push_back(0xFB);
  SourceRef src = openAu(dir, annotated);
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(tvtest::readAll(*src), (std::vector<int32_t>{5 * 4096, -5 * 4096}));

  Bytes wrongMagic = auHeader(24, 8, 3, 8000, 1);
  wrongMagic[0] = 'x';
  EXPECT_EQ(openAu(dir, wrongMagic)->status, kSourceInvalidFormat);
  // Eight bytes end inside the header, before the encoding, rate and channel words.
  EXPECT_EQ(openAu(dir, Bytes{'.', 's', 'n', 'd', 0, 0, 0, 24})->status, kSourceInvalidFormat);
  EXPECT_EQ(OpenAuSource(dir.file("missing.au"))->status, kSourceCannotOpen);
}

// Every coding AIFF and AIFF-C files carry, with hand-computed values on the internal scale
// (16-bit × 16): 24-bit keeps the top 20 bits, 32-bit rounds away 12 bits half up, float has
// ±1.0 at ±524288 and is clipped at eight times full scale.
TEST(Aiff, CodingsReadToTheTop20Bits) {
  ScratchDir dir;
  struct Case {
    const char* compression;  // nullptr: plain AIFF
    uint16_t bits;
    Bytes audio;
    std::vector<int32_t> expected;
    int32_t peakBound;
    const char* description;
  };
  // Worked values. 24 bits shifts out 4 bits, flooring: 00 00 1F (31) → 1 and FF FF FF → −1. 32
  // bits adds 0x800, then shifts out 12: 0x7FFFFFFF → 524288, 0x800 → 1, −2048 → 0, 0x17FF → 1,
  // −2049 → −1. raw is unsigned, so 0x80 → 0. sowt is little-endian: 02 01 → 0x0102.
  const Case cases[] = {
      {nullptr, 8, {0x7F, 0x80}, {127 * 4096, -128 * 4096}, kPeakCeiling, "AIFF PCM 8 bits"},
      {nullptr, 16, {0x7F, 0xFF, 0x80, 0x00}, {524272, -524288}, kPeakCeiling, "AIFF PCM 16 bits"},
      {nullptr, 24, {0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x1F, 0xFF, 0xFF, 0xFF},
       {524287, -524288, 1, -1}, kFullScale - 1, "AIFF PCM 24 bits"},
      // 20 bits are stored left-justified in three bytes.
      {nullptr, 20, {0x00, 0x00, 0x10, 0xFF, 0xFF, 0xF0}, {1, -1}, kFullScale - 1, "AIFF PCM 24 bits"},
      {nullptr, 32,
       {0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0xFF, 0xFF, 0xF8, 0x00,
        0x00, 0x00, 0x17, 0xFF, 0xFF, 0xFF, 0xF7, 0xFF},
       {524288, -524288, 1, 0, 1, -1}, kFullScale, "AIFF PCM 32 bits"},
      {"NONE", 16, {0x01, 0x02, 0xFF, 0xFE}, {0x0102 * 16, -2 * 16}, kPeakCeiling, "AIFF-C PCM 16 bits (NONE)"},
      {"twos", 16, {0x01, 0x02}, {0x0102 * 16}, kPeakCeiling, "AIFF-C PCM 16 bits (twos)"},
      {"NONE", 24, {0x80, 0x00, 0x00, 0x00, 0x01, 0x00}, {-524288, 16}, kFullScale - 1, "AIFF-C PCM 24 bits (NONE)"},
      {"NONE", 8, {0x01, 0xFF}, {4096, -4096}, kPeakCeiling, "AIFF-C PCM 8 bits (NONE)"},
      {"sowt", 16, {0x02, 0x01, 0x00, 0x80}, {0x0102 * 16, -32768 * 16}, kPeakCeiling,
       "AIFF-C PCM 16 bits petit-boutiste (sowt)"},
      {"sowt", 24, {0x10, 0x00, 0x00, 0x00, 0x00, 0x80}, {1, -524288}, kFullScale - 1,
       "AIFF-C PCM 24 bits petit-boutiste (sowt)"},
      {"sowt", 32, {0x00, 0x08, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F}, {1, 524288}, kFullScale,
       "AIFF-C PCM 32 bits petit-boutiste (sowt)"},
      {"raw ", 8, {0x80, 0xFF, 0x00}, {0, 127 * 4096, -128 * 4096}, kPeakCeiling, "AIFF-C PCM 8 bits non signé (raw )"},
      {"in24", 24, {0xFF, 0xFF, 0xF0}, {-1}, kFullScale - 1, "AIFF-C PCM 24 bits (in24)"},
      {"in32", 32, {0x00, 0x00, 0x10, 0x00}, {1}, kFullScale, "AIFF-C PCM 32 bits (in32)"},
      // 1.0, −1.0, 0.5, 10.0 (clipped), NaN, −0x1p-21 (half a step: rounds to even, 0).
      {"fl32", 32,
       {0x3F, 0x80, 0, 0, 0xBF, 0x80, 0, 0, 0x3F, 0x00, 0, 0, 0x41, 0x20, 0, 0, 0x7F, 0xC0, 0, 0, 0xB5, 0x80, 0, 0},
       {524288, -524288, 262144, 0x3FFFFF, 0, 0}, 0x3FFFFF, "AIFF-C float 32 bits (fl32)"},
      {"FL32", 32, {0xC1, 0x20, 0, 0}, {-0x3FFFFF}, 0x3FFFFF, "AIFF-C float 32 bits (FL32)"},
      // 1.0, −2.0, 3 × 2^-20 (1.5 steps: rounds to even, 2).
      {"fl64", 64, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0x3E, 0xC8, 0, 0, 0, 0, 0, 0},
       {524288, -1048576, 2}, 0x3FFFFF, "AIFF-C float 64 bits (fl64)"},
      {"FL64", 64, {0x3F, 0xE0, 0, 0, 0, 0, 0, 0}, {262144}, 0x3FFFFF, "AIFF-C float 64 bits (FL64)"},
      // µ-law and A-law files declare 16 bits; the samples are bytes all the same.
      {"ulaw", 16, {0xFF, 0x00, 0x80}, {0, -513984, 513984}, 516096, "AIFF-C µ-law (ulaw)"},
      {"ULAW", 16, {0xFF}, {0}, 516096, "AIFF-C µ-law (ULAW)"},
      {"alaw", 16, {0xD5, 0x55}, {128, -128}, 516096, "AIFF-C A-law (alaw)"},
      {"ALAW", 16, {0xD5}, {128}, 516096, "AIFF-C A-law (ALAW)"},
  };
  // Every case is mono at the fixture's default 44100 Hz, so only the coding, bit depth and audio
  // vary.
  for (const Case& c : cases) {
    AiffFixture f;
    f.channels = 1;
    f.bits = c.bits;
    f.compression = c.compression;
    f.audio = c.audio;
    const std::string what = std::string(c.compression ? c.compression : "AIFF") + " " + std::to_string(c.bits);
    // Compressed cases are named .aifc; describeAudioFormat gets only the path and must report the
    // coding from the file.
    const std::string path = dir.file(c.compression ? "t.aifc" : "t.aiff");
    tvtest::writeFileBytes(path, f.build());
    SourceRef src = OpenAiffSource(path);
    ASSERT_EQ(src->status, kSourceReady) << what;
    EXPECT_EQ(src->sampleRate, 44100) << what;
    EXPECT_EQ(src->peakBound, c.peakBound) << what;
    EXPECT_EQ(tvtest::readAll(*src), c.expected) << what;
    EXPECT_EQ(describeAudioFormat(path), c.description) << what;
  }
}

TEST(Aiff, AifcLayoutRateAndOddChunks) {
  ScratchDir dir;
  // 96000 Hz (0x17700: 17 significant bits, exponent 16383 + 16), stereo sowt, an odd-length
  // compression name and an odd annotation chunk, each padded, before SSND.
  AiffFixture f;
  f.compression = "sowt";
  // An empty name makes 18 + 4 + 1 = 23 bytes, an odd COMM that build() pads.
  f.compressionName = "";  // COMM of 23 bytes
  const uint8_t rate96k[10] = {0x40, 0x0F, 0xBB, 0x80, 0, 0, 0, 0, 0, 0};
  std::memcpy(f.rate, rate96k, 10);
  append(f.extra, "ANNO");
  append32(f.extra, 3);
  for (char c : {'a', 'b', 'c', '\0'}) f.extra.push_back(uint8_t(c));
  // The first 4 bytes make one stereo frame, 01 00 → 1 × 16 and FF FF → −1 × 16. The 3 bytes left
  // are less than a frame and are dropped.
  f.audio = {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0x02};  // a trailing half frame
  SourceRef src = openAiff(dir, f.build());
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->sampleRate, 96000);
  EXPECT_EQ(src->channels, 2);
  EXPECT_EQ(tvtest::readAll(*src), (std::vector<int32_t>{16, -16}));

  // 23 + 13 = 36 is even, so no pad byte follows this time, and one whole frame still reads.
  f.compressionName = "little-endian";  // 13 characters: COMM of 36 bytes, even, no pad
  src = openAiff(dir, f.build());
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->length(), 1);
}

// A coding the reader does not support is named in the message, which blames neither a missing
// system codec nor damage.
TEST(AiffAu, UnsupportedCodingsNameThemselves) {
  ScratchDir dir;
  struct Case {
    const char* file;
    Bytes bytes;
    const char* named;
  };
  AiffFixture ima;
  ima.compression = "ima4";
  ima.compressionName = "IMA 4:1";
  AiffFixture wide;
  wide.bits = 48;
  AiffFixture odd;
  // Bytes 0x01 and 0xFF are not printable; the expected message shows each as '?'.
  odd.compression = "\x01x\xFFy";
  Bytes au23 = auHeader(24, 8, 23, 8000, 1);
  // Adds 8 zero bytes of audio after the 24-byte header, so the only thing refused is encoding 23.
  au23.resize(32);
  const Case cases[] = {
      {"ima.aifc", ima.build(), "AIFF-C \"ima4\""},
      {"wide.aiff", wide.build(), "AIFF PCM 48 bits"},
      {"odd.aif", odd.build(), "AIFF-C \"?x?y\""},
      {"g721.au", au23, "AU encodage 23"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.file);
    tvtest::writeFileBytes(path, c.bytes);
    // openAudioSource is given only the path, so each file here must be recognised from its
    // content or name.
    SourceRef src = openAudioSource(path);
    ASSERT_EQ(src->status, kSourceNoCodec) << c.file;
    const std::string message = sourceStatusMessage(src->status, path);
    EXPECT_EQ(message, "Impossible d'ouvrir le fichier \"" + path + "\" : son codage (" + c.named +
                           ") n'est pas pris en charge.");
  }
  // A ".aifc" name is read but never written: the writer makes plain AIFF.
  EXPECT_FALSE(createAudioSink(dir.file("x.aifc"), 8000, 1)->usable());
}

TEST(Au, WideAndFloatEncodingsReadToTheTop20Bits) {
  ScratchDir dir;
  struct Case {
    uint32_t encoding;
    Bytes audio;
    std::vector<int32_t> expected;
    int32_t peakBound;
    const char* description;
  };
  // Worked values. 24-bit FF FF EF (−17) shifts to −2. 32-bit 0x1800 (6144) + 0x800 = 8192 shifts
  // to 2. Float C1 00 00 00 is −8.0, clipped to −0x3FFFFF, the same magnitude as the positive
  // limit. FF C0 00 00 is a NaN and reads as 0.
  const Case cases[] = {
      {4, {0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xEF}, {524287, -524288, -2}, kFullScale - 1, "AU PCM 24 bits"},
      {5, {0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00}, {524288, -524288, 2}, kFullScale,
       "AU PCM 32 bits"},
      {6, {0x3F, 0x80, 0, 0, 0xC1, 0x00, 0, 0, 0xFF, 0xC0, 0, 0}, {524288, -0x3FFFFF, 0}, 0x3FFFFF, "AU float 32 bits"},
      {7, {0xBF, 0xF0, 0, 0, 0, 0, 0, 0}, {-524288}, 0x3FFFFF, "AU float 64 bits"},
      {1, {0xFF}, {0}, 516096, "AU µ-law"},
      {3, {0x80, 0x00}, {-524288}, kPeakCeiling, "AU PCM 16 bits"},
      {27, {0xD5}, {128}, 516096, "AU A-law"},
  };
  for (const Case& c : cases) {
    // The size field is exactly the audio length, so every byte appended here is read.
    Bytes b = auHeader(24, uint32_t(c.audio.size()), c.encoding, 8000, 1);
    b.insert(b.end(), c.audio.begin(), c.audio.end());
    const std::string path = dir.file("t.au");
    tvtest::writeFileBytes(path, b);
    SourceRef src = OpenAuSource(path);
    ASSERT_EQ(src->status, kSourceReady) << c.encoding;
    EXPECT_EQ(src->peakBound, c.peakBound) << c.encoding;
    EXPECT_EQ(tvtest::readAll(*src), c.expected) << c.encoding;
    EXPECT_EQ(describeAudioFormat(path), c.description) << c.encoding;
  }
}
