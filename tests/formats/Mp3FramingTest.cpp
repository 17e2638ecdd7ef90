// The MP3 reader's framing rules: which headers are frames, where the first frame is, the length a
// stream announces (Xing, VBRI or the average bit rate), the last 128 bytes, and the statuses.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/AudioFile.h"
#include "formats/mp3/Mp3Framing.h"
#include "formats/mp3/Mp3Header.h"
#include "formats/mp3/Mp3Reader.h"
#include "Mp3TestFrames.h"
#include "support/TestSupport.h"

using namespace tv;
using namespace mp3test;

namespace {

Bytes stream(const Bytes& first, const Bytes& rest, int restCount, bool tag = true) {
  Bytes out = first;
  for (int i = 0; i < restCount; ++i) append(out, rest);
  if (tag) append(out, id3v1Tag());
  return out;
}

// The length rule without a frame count: int(bytes / frame length + 0.9) frames.
int32_t averagedLength(int64_t audioBytes, double kbps, int rate, bool mpeg1) {
  const double frameLength = (mpeg1 ? 144.0 : 72.0) * kbps * 1000.0 / rate;
  return int32_t(std::floor(double(audioBytes) / frameLength + 0.9)) * (mpeg1 ? 1152 : 576);
}

}  // namespace

TEST(Mp3Header, ValidHeadersGiveRateChannelsAndFrameLength) {
  struct Case {
    FrameSpec spec;
    int rate, channels, bytes, samples;
  } cases[] = {
      {{Mpeg1, 9, 0, false, false}, 44100, 2, 417, 1152},
      {{Mpeg1, 9, 0, false, true}, 44100, 2, 418, 1152},
      {{Mpeg1, 14, 1, true, false}, 48000, 1, 960, 1152},
      {{Mpeg1, 1, 2, false, false}, 32000, 2, 144, 1152},
      {{Mpeg2, 8, 0, false, false}, 22050, 2, 208, 576},
      {{Mpeg2, 14, 1, true, false}, 24000, 1, 480, 576},
      {{Mpeg25, 1, 2, true, false}, 8000, 1, 72, 576},
      {{Mpeg25, 4, 0, false, true}, 11025, 2, 209, 576},
  };
  for (const Case& c : cases) {
    mp3::FrameHeader h;
    ASSERT_TRUE(mp3::parseFrameHeader(headerWord(c.spec), h)) << std::hex << headerWord(c.spec);
    EXPECT_EQ(h.sampleRate, c.rate);
    EXPECT_EQ(h.channels, c.channels);
    EXPECT_EQ(h.frameBytes, c.bytes);
    EXPECT_EQ(h.samplesPerFrame, c.samples);
  }
}

TEST(Mp3Header, InvalidAndFreeFormatHeadersAreNotFrames) {
  const uint32_t good = headerWord(FrameSpec{});
  const struct {
    const char* what;
    uint32_t word;
  } cases[] = {
      {"free format (bit-rate index 0)", good & ~0xF000u},
      {"bit-rate index 15", good | 0xF000u},
      {"sampling-rate index 3", good | 0x0C00u},
      {"reserved version", (good & ~0x180000u) | 0x080000u},
      {"layer II", (good & ~0x60000u) | 0x40000u},
      {"layer I", good | 0x60000u},
      {"no sync", good & ~0x00E00000u},
  };
  mp3::FrameHeader h;
  EXPECT_TRUE(mp3::parseFrameHeader(good, h));
  for (const auto& c : cases) EXPECT_FALSE(mp3::parseFrameHeader(c.word, h)) << c.what;
}

TEST(Mp3Length, AveragedBitRateWithoutFrameCount) {
  const FrameSpec f;  // 128 kbit/s, 417 bytes
  for (int frames : {1, 2, 10, 200}) {
    auto src = OpenMp3SourceFromMemory(stream(silentFrame(f), silentFrame(f), frames - 1));
    ASSERT_EQ(src->status, kSourceReady) << frames;
    EXPECT_EQ(src->length(), averagedLength(int64_t(frames) * 417, 128, 44100, true)) << frames;
  }
}

TEST(Mp3Length, AverageTakesTheFirstEightFrames) {
  FrameSpec low;  // 32 kbit/s
  low.bitrateIndex = 1;
  FrameSpec high;  // 320 kbit/s
  high.bitrateIndex = 14;
  Bytes bytes;
  for (int i = 0; i < 4; ++i) append(bytes, silentFrame(low));
  for (int i = 0; i < 20; ++i) append(bytes, silentFrame(high));
  const int64_t audio = int64_t(bytes.size());
  append(bytes, id3v1Tag());
  auto src = OpenMp3SourceFromMemory(bytes);
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->length(), averagedLength(audio, (4 * 32 + 4 * 320) / 8.0, 44100, true));
}

TEST(Mp3Length, XingAndVbriFrameCounts) {
  FrameSpec f;
  FrameSpec lsf{Mpeg2, 8, 0, true, false};
  struct Case {
    const char* what;
    Bytes first;
    FrameSpec rest;
    int32_t expected;
  } cases[] = {
      {"Xing", xingFrame(f, 30), f, 30 * 1152},
      // The header frame is never audio, with or without a count.
      {"Xing without the count flag", xingFrame(f, 30, false), f, averagedLength(40 * 417, 128, 44100, true)},
      {"VBRI", vbriFrame(f, 25), f, 25 * 1152},
      {"Xing, MPEG-2 mono", xingFrame(lsf, 33), lsf, 33 * 576},
      {"count 0 tells nothing", xingFrame(f, 0), f, averagedLength(40 * 417, 128, 44100, true)},
  };
  for (const Case& c : cases) {
    auto src = OpenMp3SourceFromMemory(stream(c.first, silentFrame(c.rest), 40));
    ASSERT_EQ(src->status, kSourceReady) << c.what;
    EXPECT_EQ(src->length(), c.expected) << c.what;
  }
  // "Xing" after side information that is not all zero is audio, not a header.
  Bytes notXing = xingFrame(f, 30);
  notXing[10] = 1;
  auto src = OpenMp3SourceFromMemory(stream(notXing, silentFrame(f), 40));
  EXPECT_EQ(src->length(), averagedLength(41 * 417, 128, 44100, true));
}

TEST(Mp3Length, FrameCountsAreCappedByWhatTheFileHolds) {
  const FrameSpec f;
  for (const Bytes& first : {xingFrame(f, 0xFFFFFFFFu), vbriFrame(f, 0x7FFFFFFFu)}) {
    auto src = OpenMp3SourceFromMemory(stream(first, silentFrame(f), 9));
    ASSERT_EQ(src->status, kSourceReady);
    // Ten frames of 417 bytes hold at most 4170 / 104 + 1 frames of the lowest bit rate.
    EXPECT_LE(src->length(), (4170 / 104 + 1) * 1152);
    EXPECT_GE(src->length(), 10 * 1152);
    // Reading it all delivers silence and stops.
    auto all = tvtest::readAll(*src);
    EXPECT_EQ(all.size(), size_t(src->length()) * 2);
  }
}

TEST(Mp3Framing, Id3v2IsSkippedEvenWhenItHoldsSomethingLikeAHeader) {
  // The tag's payload holds a valid 48 kHz stereo header followed, one frame later, by another: a
  // reader that searched inside the tag would take 48 kHz stereo.
  FrameSpec fake{Mpeg1, 9, 1, false, false};
  Bytes payload(2000, 0x55);
  const Bytes fakeFrame = silentFrame(fake);
  std::copy(fakeFrame.begin(), fakeFrame.begin() + 4, payload.begin() + 10);
  std::copy(fakeFrame.begin(), fakeFrame.begin() + 4, payload.begin() + 10 + fakeFrame.size());
  const FrameSpec real{Mpeg2, 6, 2, true, false};  // 16 kHz mono
  for (bool footer : {false, true}) {
    Bytes bytes = id3v2Tag(payload, footer);
    append(bytes, id3v2Tag(Bytes(50, 0)));  // a second tag right after the first
    append(bytes, stream(silentFrame(real), silentFrame(real), 5));
    auto src = OpenMp3SourceFromMemory(bytes);
    ASSERT_EQ(src->status, kSourceReady) << footer;
    EXPECT_EQ(src->sampleRate, 16000);
    EXPECT_EQ(src->channels, 1);
    EXPECT_EQ(src->peakBound, 2097152);
    EXPECT_EQ(src->length(), averagedLength(6 * frameBytes(real), 48, 16000, false));
  }
}

TEST(Mp3Framing, ALoneHeaderInGarbageIsNotTheFirstFrame) {
  // Garbage holding a 48 kHz header that no second header follows, then 32 kHz frames.
  Bytes bytes(3000, 0x11);
  const Bytes fake = silentFrame(FrameSpec{Mpeg1, 9, 1, false, false});
  std::copy(fake.begin(), fake.begin() + 4, bytes.begin() + 100);
  const FrameSpec real{Mpeg1, 9, 2, false, false};
  append(bytes, stream(silentFrame(real), silentFrame(real), 3));
  auto src = OpenMp3SourceFromMemory(bytes);
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->sampleRate, 32000);
}

TEST(Mp3Framing, Mpeg25FilesOpen) {
  for (int rateIndex : {0, 1, 2}) {
    const FrameSpec f{Mpeg25, 2, rateIndex, false, false};
    auto src = OpenMp3SourceFromMemory(stream(silentFrame(f), silentFrame(f), 7));
    ASSERT_EQ(src->status, kSourceReady) << rateIndex;
    EXPECT_EQ(src->sampleRate, sampleRate(f));
    EXPECT_EQ(src->channels, 2);
    EXPECT_EQ(src->length() % 576, 0);
    EXPECT_EQ(src->length(), averagedLength(8 * frameBytes(f), 16, sampleRate(f), false));
  }
}

TEST(Mp3Framing, TagsAtTheEndAreSkippedAndEverythingElseIsAudio) {
  // Six sounding frames, then what may end a file. The frames decode the same whatever follows, and
  // the length rule counts the bytes before the tags.
  Bytes audio;
  for (int i = 0; i < 6; ++i) append(audio, toneFrame(200 + i));
  const auto decode = [](const Bytes& bytes) {
    auto src = OpenMp3SourceFromMemory(bytes);
    EXPECT_EQ(src->status, kSourceReady);
    return tvtest::readFrames(*src, 6 * 1152);
  };
  const std::vector<int32_t> expected = decode(audio);
  const auto tail = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) append(out, p);
    return out;
  };
  const struct {
    const char* what;
    Bytes ending;
    int64_t audioBytes;  // audio as the length rule counts it
  } cases[] = {
      {"nothing", {}, 6 * 417},
      {"ID3v1", id3v1Tag(), 6 * 417},
      {"APEv2 with header", apeTag(true), 6 * 417},
      {"APEv2 without header, then ID3v1", tail({apeTag(false), id3v1Tag()}), 6 * 417},
      {"Lyrics3 v2, then ID3v1", tail({lyrics3(true), id3v1Tag()}), 6 * 417},
      {"Lyrics3 v1, APEv2, then ID3v1", tail({lyrics3(false), apeTag(true), id3v1Tag()}), 6 * 417},
      {"128 bytes that are not a tag", Bytes(128, 0x20), 6 * 417 + 128},
  };
  for (const auto& c : cases) {
    const Bytes bytes = tail({audio, c.ending});
    auto src = OpenMp3SourceFromMemory(bytes);
    ASSERT_EQ(src->status, kSourceReady) << c.what;
    EXPECT_EQ(src->length(), averagedLength(c.audioBytes, 128, 44100, true)) << c.what;
    EXPECT_EQ(decode(bytes), expected) << c.what;
  }
  // One 72-byte frame, alone in the file or before a tag, is found and decoded.
  const FrameSpec tiny{Mpeg25, 1, 2, true, false};
  EXPECT_EQ(OpenMp3SourceFromMemory(silentFrame(tiny))->length(), 576);
  EXPECT_EQ(OpenMp3SourceFromMemory(tail({silentFrame(tiny), id3v1Tag()}))->length(), 576);
  // An APE footer whose size reaches before the file's start is not a tag: its bytes count as audio.
  Bytes broken = apeTag(false);
  broken[broken.size() - 20] = 0xFF;  // size field, low byte … third byte
  broken[broken.size() - 18] = 0xFF;
  auto src = OpenMp3SourceFromMemory(tail({audio, broken}));
  ASSERT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->length(), averagedLength(6 * 417 + int64_t(broken.size()), 128, 44100, true));
}

TEST(Mp3Framing, StatusForMissingAndForeignFiles) {
  tvtest::ScratchDir dir;
  EXPECT_EQ(OpenMp3Source(dir.file("missing.mp3"))->status, kSourceCannotOpen);
  tvtest::writeFileBytes(dir.file("text.mp3"), Bytes(5000, 'a'));
  EXPECT_EQ(OpenMp3Source(dir.file("text.mp3"))->status, kSourceInvalidFormat);
  tvtest::writeFileBytes(dir.file("empty.mp3"), Bytes());
  EXPECT_EQ(OpenMp3Source(dir.file("empty.mp3"))->status, kSourceInvalidFormat);
  const FrameSpec f;
  tvtest::writeFileBytes(dir.file("ok.mp3"), stream(silentFrame(f), silentFrame(f), 3));
  auto src = OpenMp3Source(dir.file("ok.mp3"));
  EXPECT_EQ(src->status, kSourceReady);
  EXPECT_EQ(src->sampleRate, 44100);
  EXPECT_EQ(src->channels, 2);
  // The extension chooses this reader whatever its case.
  tvtest::writeFileBytes(dir.file("SONG.MP3"), stream(silentFrame(f), silentFrame(f), 3));
  auto byName = openAudioSource(dir.file("SONG.MP3"));
  EXPECT_EQ(byName->status, kSourceReady);
  EXPECT_EQ(byName->length(), src->length());
}
