// The WAV a system decoder fills: header layout, sizes from what was appended, records with extra
// bytes, and a header written only after audio arrived.
#include <gtest/gtest.h>

#include <cstring>

#include "support/TestSupport.h"
#include "formats/DecodedWavFile.h"

using namespace tv;
using tvtest::readFileBytes;
using tvtest::ScratchDir;

namespace {

// Little-endian 32-bit value at byte offset i.
uint32_t at32(const std::vector<uint8_t>& b, size_t i) { return le32(&b[i]); }
std::string tag(const std::vector<uint8_t>& b, size_t i) { return std::string(b.begin() + i, b.begin() + i + 4); }

}  // namespace

// 46 bytes of header: 12 for RIFF and WAVE, 8 plus 18 for the fmt chunk with its cbSize field, and
// 8 for the data chunk header.
TEST(DecodedWavFile, PcmHeaderIs46BytesWithSizesFromTheAudio) {
  ScratchDir dir;
  const std::string path = dir.file("out.wav");
  DecodedWavFile f;
  ASSERT_TRUE(f.create(path));
  ASSERT_TRUE(f.writeHeader(WavFormat::pcm(22050, 2, 16), kWavSizeUnknown, kWavSizeUnknown));
  const uint8_t audio[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(f.append(audio, 6));
  ASSERT_TRUE(f.append(audio + 6, 4));
  ASSERT_TRUE(f.finish());
  const auto b = readFileBytes(path);
  ASSERT_EQ(b.size(), 56u);
  EXPECT_EQ(tag(b, 0), "RIFF");
  EXPECT_EQ(at32(b, 4), 48u);  // 10 + 38
  EXPECT_EQ(tag(b, 8), "WAVE");
  EXPECT_EQ(tag(b, 12), "fmt ");
  EXPECT_EQ(at32(b, 16), 18u);
  EXPECT_EQ(le16(&b[20]), 1);
  EXPECT_EQ(le16(&b[22]), 2);
  EXPECT_EQ(at32(b, 24), 22050u);
  // Byte rate 22050 × 2 channels × 2 bytes = 88200; the block align below is 2 × 2 = 4.
  EXPECT_EQ(at32(b, 28), 88200u);
  EXPECT_EQ(le16(&b[32]), 4);
  EXPECT_EQ(le16(&b[34]), 16);
  // cbSize is 0 for plain PCM.
  EXPECT_EQ(le16(&b[36]), 0);
  EXPECT_EQ(tag(b, 38), "data");
  EXPECT_EQ(at32(b, 42), 10u);
  EXPECT_EQ(0, std::memcmp(&b[46], audio, 10));
}

TEST(DecodedWavFile, ExtraBytesOfTheRecordAreKeptWithoutPad) {
  ScratchDir dir;
  const std::string path = dir.file("out.wav");
  WavFormat fmt = WavFormat::pcm(8000, 1, 16);
  fmt.setTag(0x55);
  // Three extra bytes make the fmt chunk 21 bytes long, an odd size, and the data chunk follows
  // directly at offset 41 with no pad byte.
  fmt.setCbSize(3);
  fmt.bytes[18] = 0xAA;
  fmt.bytes[19] = 0xBB;
  fmt.bytes[20] = 0xCC;
  DecodedWavFile f;
  ASSERT_TRUE(f.create(path));
  ASSERT_TRUE(f.writeHeader(fmt, kWavSizeUnknown, kWavSizeUnknown));
  const uint8_t audio[5] = {9, 8, 7, 6, 5};
  ASSERT_TRUE(f.append(audio, 5));
  // The provisional header says "to the end of the file" until finished.
  auto before = readFileBytes(path);
  ASSERT_GE(before.size(), 49u);
  EXPECT_EQ(at32(before, 4), kWavSizeUnknown);
  EXPECT_EQ(at32(before, 45), kWavSizeUnknown);
  ASSERT_TRUE(f.finish());
  const auto b = readFileBytes(path);
  ASSERT_EQ(b.size(), 49u + 5);
  // 5 audio bytes + 3 extra bytes + 38 = 46.
  EXPECT_EQ(at32(b, 4), 5u + 3 + 38);
  EXPECT_EQ(at32(b, 16), 21u);
  EXPECT_EQ(b[38], 0xAA);
  EXPECT_EQ(b[40], 0xCC);
  EXPECT_EQ(tag(b, 41), "data");
  EXPECT_EQ(at32(b, 45), 5u);
  EXPECT_EQ(0, std::memcmp(&b[49], audio, 5));
}

// writeHeader may be called again after audio was appended: the new rate replaces the old one, the
// 4 bytes already written stay, and the data size counts all 8.
TEST(DecodedWavFile, HeaderRewrittenWithAnotherRateKeepsTheAudio) {
  ScratchDir dir;
  const std::string path = dir.file("out.wav");
  DecodedWavFile f;
  ASSERT_TRUE(f.create(path));
  // Sizes 38 and 0 are passed explicitly, yet finish() still writes the sizes of what was actually
  // appended.
  ASSERT_TRUE(f.writeHeader(WavFormat::pcm(11025, 1, 16), 38, 0));
  const uint8_t audio[4] = {1, 2, 3, 4};
  ASSERT_TRUE(f.append(audio, 4));
  ASSERT_TRUE(f.writeHeader(WavFormat::pcm(8000, 1, 16), 38, 0));
  ASSERT_TRUE(f.append(audio, 4));
  ASSERT_TRUE(f.finish());
  const auto b = readFileBytes(path);
  ASSERT_EQ(b.size(), 54u);
  EXPECT_EQ(at32(b, 24), 8000u);
  EXPECT_EQ(at32(b, 4), 46u);
  EXPECT_EQ(at32(b, 42), 8u);
  EXPECT_EQ(b[50], 1);
}

// Without a header, neither append nor finish succeeds.
TEST(DecodedWavFile, NoHeaderNoAudioAndFinishFails) {
  ScratchDir dir;
  DecodedWavFile f;
  ASSERT_TRUE(f.create(dir.file("out.wav")));
  const uint8_t audio[2] = {1, 2};
  EXPECT_FALSE(f.append(audio, 2));
  EXPECT_FALSE(f.finish());
}

TEST(DecodedWavFile, SizesBeyond32BitsSayToTheEnd) {
  struct Case {
    uint16_t cbSize;
    int64_t data;
    uint32_t riff, size;
  } cases[] = {
      {0, 0, 38, 0},
      {0, 0xFFFFFFFFll - 38, 0xFFFFFFFF, 0xFFFFFFFF - 38},
      {0, 0xFFFFFFFFll - 37, kWavSizeUnknown, kWavSizeUnknown},
      {22, 0xFFFFFFFFll - 60, 0xFFFFFFFF, 0xFFFFFFFF - 60},
      {22, 0xFFFFFFFFll - 59, kWavSizeUnknown, kWavSizeUnknown},
      {0, 5000000000ll, kWavSizeUnknown, kWavSizeUnknown},
  };
  for (const Case& c : cases) {
    // riff is data + 38 + cbSize while that fits in 32 bits, otherwise both fields become
    // kWavSizeUnknown; for example, cbSize 0 with data 0xFFFFFFFF − 37 gives 0x100000000, which
    // does not fit.
    const WavSizes s = finalWavSizes(c.cbSize, c.data);
    EXPECT_EQ(s.riff, c.riff) << c.data;
    EXPECT_EQ(s.data, c.size) << c.data;
  }
}
