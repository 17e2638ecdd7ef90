// G.711 and PCM codings of the raw codec table.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "formats/RawCodecs.h"

using namespace tv;

namespace {

// Reference quantiser written from G.711's description: every code stands for the middle of its
// decision interval, whose width is the step of its segment; intervals are closed below, and the
// outermost code takes everything beyond. A value takes the code of its own sign (µ-law 0 is the
// positive zero).
uint8_t intervalCode(int32_t (*decode)(uint8_t), int32_t v) {
  const int64_t a = std::llabs(int64_t{v});
  int top = -1;
  for (int c = 0; c < 256; ++c) {
    const uint8_t b = static_cast<uint8_t>(c);
    const int32_t d = decode(b);
    const bool negativeCode = d < 0 || (d == 0 && c < 128);
    if ((v < 0) != negativeCode) continue;
    const int64_t mag = std::llabs(int64_t{d});
    const int64_t step = std::llabs(std::llabs(int64_t{decode(static_cast<uint8_t>(b ^ 1))}) - mag);
    if (a >= mag - step / 2 && a < mag + step / 2) return b;
    if (top < 0 || mag > std::llabs(int64_t{decode(static_cast<uint8_t>(top))})) top = c;
  }
  return static_cast<uint8_t>(top);
}

}  // namespace

TEST(G711, EdgeValues) {
  EXPECT_EQ(ulawToInternal(0xFF), 0);
  EXPECT_EQ(ulawToInternal(0x00), -513984);
  EXPECT_EQ(ulawToInternal(0x80), 513984);
  EXPECT_EQ(internalToUlaw(0), 0xFF);
  // Segment 0 rounds: 4 on the 16-bit scale is nearer the first step (8) than 0.
  EXPECT_EQ(internalToUlaw(3 * 16), 0xFF);
  EXPECT_EQ(internalToUlaw(4 * 16), 0xFE);
  EXPECT_EQ(internalToAlaw(0), 0xD5);
  EXPECT_EQ(alawToInternal(0xD5), 128);
  EXPECT_EQ(alawToInternal(0x55), -128);
  // Far beyond full scale saturates to the last code of the sign.
  EXPECT_EQ(internalToUlaw(INT32_MAX), 0x80);
  EXPECT_EQ(internalToUlaw(INT32_MIN), 0x00);
  EXPECT_EQ(internalToAlaw(INT32_MAX), 0xAA);
  EXPECT_EQ(internalToAlaw(INT32_MIN), 0x2A);
}

TEST(G711, EncodersFollowTheDecisionIntervalsForEvery16BitValue) {
  struct Law {
    const char* name;
    int32_t (*decode)(uint8_t);
    uint8_t (*encode)(int32_t);
  };
  for (const Law& law : {Law{"ulaw", ulawToInternal, internalToUlaw}, Law{"alaw", alawToInternal, internalToAlaw}}) {
    int mismatches = 0;
    for (int32_t s = -32768; s <= 32767; ++s) {
      const int32_t v = s * 16;
      const uint8_t got = law.encode(v);
      const uint8_t want = intervalCode(law.decode, v);
      if (got != want && mismatches++ < 5)
        ADD_FAILURE() << law.name << " " << s << ": got " << int{got} << " want " << int{want};
    }
    EXPECT_EQ(mismatches, 0) << law.name;
  }
}

TEST(G711, EveryCodeSurvivesDecodeEncode) {
  for (int c = 0; c < 256; ++c) {
    const uint8_t b = static_cast<uint8_t>(c);
    EXPECT_EQ(ulawToInternal(internalToUlaw(ulawToInternal(b))), ulawToInternal(b)) << c;
    EXPECT_EQ(internalToAlaw(alawToInternal(b)), b) << c;
  }
}

TEST(RawSamples, PcmCodingsSaturateAndKeepByteOrder) {
  struct Case {
    int codec;
    int32_t value;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {kRawPcm16LE, 0x1234 * 16, {0x34, 0x12}},  {kRawPcm16BE, 0x1234 * 16, {0x12, 0x34}},
      {kRawPcm16LE, 524272, {0xFF, 0x7F}},       {kRawPcm16LE, 600000, {0xFF, 0x7F}},
      {kRawPcm16LE, INT32_MAX, {0xFF, 0x7F}},    {kRawPcm16LE, INT32_MIN, {0x00, 0x80}},
      {kRawPcm16BE, -524288, {0x80, 0x00}},      {kRawPcm16LE, -8, {0x00, 0x00}},  // (v + 8) >> 4
      {kRawPcm16LE, -9, {0xFF, 0xFF}},           {kRawPcm8Unsigned, 524272, {0xFF}},
      {kRawPcm8Unsigned, -524288, {0x00}},       {kRawPcm8Unsigned, 0, {0x80}},
      {kRawPcm8Unsigned, INT32_MIN, {0x00}},     {kRawPcm8Signed, 524272, {0x7F}},
      {kRawPcm8Signed, -4096, {0xFF}},           {kRawPcm8Signed, INT32_MAX, {0x7F}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(c.bytes.size());
    encodeRawSamples(c.codec, &c.value, out.data(), 1);
    EXPECT_EQ(out, c.bytes) << "codec " << c.codec << " value " << c.value;
  }
  const uint8_t in[] = {0x00, 0x80, 0xFF, 0x7F};
  int32_t out[2];
  decodeRawSamples(kRawPcm16LE, in, out, 2);
  EXPECT_EQ(out[0], -32768 * 16);
  EXPECT_EQ(out[1], 32767 * 16);
  decodeRawSamples(kRawPcm8Unsigned, in, out, 2);
  EXPECT_EQ(out[0], -128 * 4096);
  EXPECT_EQ(out[1], 0);
  decodeRawSamples(kRawPcm8Signed, in + 2, out, 2);
  EXPECT_EQ(out[0], -4096);
  EXPECT_EQ(out[1], 127 * 4096);
}
