// Headerless files in the byte codings, and the raw settings.
#include <gtest/gtest.h>

#include "formats/RawCodecs.h"
#include "formats/RawFormat.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

RawSettings raw(int codec, int channels, int32_t rate = 22050) {
  RawSettings r;
  r.codec = codec;
  r.channels = static_cast<uint8_t>(channels);
  r.sampleRate = rate;
  return r;
}

}  // namespace

// Each coding writes four stereo frames and reads them back. The values are chosen so that the
// coding stores each one without loss, which lets the read-back be compared for equality.
TEST(RawFile, EveryByteCodingRoundTripsStereo) {
  ScratchDir dir;
  // Values each coding holds exactly.
  const std::vector<int32_t> exact16 = {0, 16, -16, 524272, -524288, 12345 * 16, -32 * 16, 77 * 16};
  // The 8-bit codings step by 4096 on the internal scale, so only multiples of 4096 from -128·4096
  // to 127·4096 come back unchanged.
  const std::vector<int32_t> exact8 = {0, 4096, -4096, 127 * 4096, -128 * 4096, 5 * 4096, -77 * 4096, 3 * 4096};
  std::vector<int32_t> ulaw, alaw;
  // Decoded G.711 codes are values the encoders map straight back to the same level, so the µ-law
  // and A-law cases round-trip exactly.
  for (int c : {0x00, 0x7F, 0xFF, 0x80, 0x12, 0x9A, 0x45, 0xC3}) ulaw.push_back(ulawToInternal(uint8_t(c)));
  for (int c : {0x00, 0x55, 0xD5, 0x80, 0x12, 0x9A, 0x45, 0xC3}) alaw.push_back(alawToInternal(uint8_t(c)));
  struct Case {
    int codec;
    const std::vector<int32_t>* values;
    size_t bytes;
  };
  // Four stereo frames make eight samples: eight bytes for the one-byte codings and sixteen for
  // 16-bit PCM.
  const Case cases[] = {{kRawULaw, &ulaw, 8},        {kRawALaw, &alaw, 8},          {kRawPcm16LE, &exact16, 16},
                        {kRawPcm8Unsigned, &exact8, 8}, {kRawPcm8Signed, &exact8, 8}, {kRawPcm16BE, &exact16, 16}};
  for (const Case& c : cases) {
    const std::string path = dir.file("f" + std::to_string(c.codec) + ".raw");
    {
      // The inner scope ends the sink before the file's size is checked and the file is reopened
      // for reading.
      SinkRef sink = CreateRawSink(path, raw(c.codec, 2));
      ASSERT_TRUE(sink->usable());
      // The count is in frames, so 4 stereo frames take all eight values.
      sink->write(c.values->data(), 4);
    }
    EXPECT_EQ(tvtest::readFileBytes(path).size(), c.bytes);
    SourceRef src = OpenRawSource(path, raw(c.codec, 2));
    ASSERT_EQ(src->status, kSourceReady);
    EXPECT_EQ(src->channels, 2);
    EXPECT_EQ(src->sampleRate, 22050);
    EXPECT_EQ(src->length(), 4);
    EXPECT_EQ(tvtest::readAll(*src, 3), *c.values) << "codec " << c.codec;
  }
}

TEST(RawFile, ReadsAroundTheDataGiveSilenceAndPartialFramesAreIgnored) {
  ScratchDir dir;
  const std::string path = dir.file("p.raw");
  // Three 16-bit stereo frames and one stray byte.
  tvtest::writeFileBytes(path, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 9});
  SourceRef src = OpenRawSource(path, raw(kRawPcm16LE, 2));
  // At four bytes per 16-bit stereo frame, 13 bytes make 3 whole frames, and the stray byte is not
  // counted.
  EXPECT_EQ(src->length(), 3);
  // 524272 is 32767 × 16, the largest 16-bit sample on the internal scale.
  EXPECT_EQ(src->peakBound, 524272);
  // Reading 7 frames from -2 gives two silent frames before the data, the three stored frames (1
  // to 6, each × 16), then two silent frames after. The position ends at -2 + 7 = 5.
  src->seek(-2);
  std::vector<int32_t> got = tvtest::readFrames(*src, 7, 2);
  const std::vector<int32_t> want = {0, 0, 0, 0, 16, 32, 48, 64, 80, 96, 0, 0, 0, 0};
  EXPECT_EQ(got, want);
  EXPECT_EQ(src->position(), 5);
  // Frame 1's left sample is the stored 3, which reads as 3 × 16 = 48.
  src->seek(1);
  int32_t one[2];
  src->read(one, 1);
  EXPECT_EQ(one[0], 48);
  src->seek(100);
  src->read(one, 1);
  EXPECT_EQ(one[0], 0);
}

TEST(RawFile, LengthFollowsAGrowingFile) {
  ScratchDir dir;
  const std::string path = dir.file("g.raw");
  tvtest::writeFileBytes(path, {1, 2});
  SourceRef src = OpenRawSource(path, raw(kRawPcm8Signed, 1));
  // Signed 8-bit mono is one byte per frame, so the length is the byte count, and it follows the
  // file as the file grows.
  EXPECT_EQ(src->length(), 2);
  tvtest::writeFileBytes(path, {1, 2, 3, 4, 5});
  EXPECT_EQ(src->length(), 5);
}

TEST(RawFile, SinkSeekCutsTheFile) {
  ScratchDir dir;
  const std::string path = dir.file("c.raw");
  {
    SinkRef sink = CreateRawSink(path, raw(kRawPcm16LE, 1));
    std::vector<int32_t> v(1000, 160);
    sink->write(v.data(), 1000);
    // Seeking back to frame 100 cuts the file there. Writing one more frame then gives 101 × 2 =
    // 202 bytes, whose byte 200 is the low byte of (320 + 8) >> 4 = 20.
    sink->seek(100);
    EXPECT_EQ(sink->framesWritten, 100);
    const int32_t tail[] = {320};
    sink->write(tail, 1);
  }
  const auto bytes = tvtest::readFileBytes(path);
  ASSERT_EQ(bytes.size(), 202u);
  EXPECT_EQ(bytes[200], 20);
}

TEST(RawFile, UnknownCodecsAndMissingFiles) {
  ScratchDir dir;
  // Codecs outside the table, such as 7 (which has no name) and -1, give a placeholder source
  // rather than an open failure.
  EXPECT_EQ(OpenRawSource(dir.file("x.raw"), raw(7, 1))->status, kSourcePlaceholder);
  EXPECT_EQ(OpenRawSource(dir.file("x.raw"), raw(-1, 1))->status, kSourcePlaceholder);
  EXPECT_FALSE(CreateRawSink(dir.file("x.raw"), raw(9, 1))->usable());
  EXPECT_EQ(OpenRawSource(dir.file("missing.raw"), raw(kRawPcm16LE, 1))->status, kSourceCannotOpen);
  EXPECT_EQ(OpenRawSource(dir.file("missing.vox"), raw(kRawDialogic, 1))->status, kSourceCannotOpen);
  EXPECT_FALSE(CreateRawSink(dir.file("no/such/folder/x.raw"), raw(kRawPcm16LE, 1))->usable());
  // A rate of 0 in the settings makes the reader unusable rather than dividing by it later.
  tvtest::writeFileBytes(dir.file("z.raw"), {0, 0});
  EXPECT_EQ(OpenRawSource(dir.file("z.raw"), raw(kRawPcm16LE, 1, 0))->status, kSourceInvalidFormat);
}

TEST(RawSettings, SectionsDefaultsAndStoredValues) {
  MemorySettings s;
  // With nothing stored, raw audio defaults to 44100 Hz mono with codec 3, and Vox to 8000 Hz with
  // codec 0.
  RawSettings r = LoadRawAudioSettings(s);
  EXPECT_EQ(r.sampleRate, 44100);
  EXPECT_EQ(r.channels, 1);
  EXPECT_EQ(r.codec, 3);
  RawSettings v = LoadVoxSettings(s);
  EXPECT_EQ(v.sampleRate, 8000);
  EXPECT_EQ(v.codec, 0);

  // Values are stored as decimal text under the Vox section only.
  StoreRawSettings(s, raw(kRawALaw, 2, 11025), kVoxAudioSection);
  EXPECT_EQ(s.readUserString("VoxAudio", "SampleRate", ""), "11025");
  EXPECT_EQ(s.readUserString("VoxAudio", "Channels", ""), "2");
  EXPECT_EQ(s.readUserString("VoxAudio", "Codec", ""), "2");
  v = LoadVoxSettings(s);
  EXPECT_EQ(v.sampleRate, 11025);
  EXPECT_EQ(v.channels, 2);
  EXPECT_EQ(v.codec, kRawALaw);
  EXPECT_EQ(LoadRawAudioSettings(s).codec, 3);  // other section untouched

  // Zero, a count too large for a byte, a negative and unparsable text all fall back to one
  // channel.
  for (const char* stored : {"0", "256", "-1", "junk"}) {
    s.writeUserString("RawAudio", "Channels", stored);
    EXPECT_EQ(LoadRawAudioSettings(s).channels, 1) << stored;
  }
}

TEST(RawDialog, RateMustLieBetween6000And196000) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // Spaces around the number are accepted, but trailing text, a sign or an overflowing number is
  // rejected.
  const Case cases[] = {{"6000", true},  {"196000", true}, {" 8000 ", true}, {"5999", false}, {"196001", false},
                        {"", false},     {"abc", false},   {"8000x", false}, {"-8000", false}, {"99999999999", false}};
  for (const Case& c : cases) {
    // Channel index 1 stands for two channels, as rawDialogChoiceFor also shows below.
    RawDialogChoice choice{kRawALaw, c.text, 1};
    auto r = validateRawDialog(choice);
    EXPECT_EQ(r.has_value(), c.accepted) << c.text;
    if (r) {
      EXPECT_EQ(r->codec, kRawALaw);
      EXPECT_EQ(r->channels, 2);
    }
  }
  EXPECT_STREQ(kRawRateMessage, "Please select a sample rate between 6000 and 196000.");
  EXPECT_EQ(rawDialogRates().front(), "6000");
  EXPECT_EQ(rawDialogRates().back(), "196000");
  EXPECT_EQ(rawDialogChannels()[1], "2 - Stereo");
  // The codec index in the dialog equals the codec number: 16-bit big-endian PCM is 6, the last
  // named entry.
  RawDialogChoice shown = rawDialogChoiceFor(raw(kRawPcm16BE, 2, 48000));
  EXPECT_EQ(shown.codecIndex, 6);
  EXPECT_EQ(shown.rateText, "48000");
  EXPECT_EQ(shown.channelIndex, 1);
  EXPECT_STREQ(rawCodecName(0), "Dialogic ADPCM");
  EXPECT_STREQ(rawCodecName(6), "16 bit PCM (BE)");
  EXPECT_EQ(rawCodecName(7), nullptr);
}
