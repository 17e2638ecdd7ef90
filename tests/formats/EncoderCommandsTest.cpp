// The encoders' settings and the command lines built from them. Expected lines are written out by
// hand from the encoders' option lists, whole, so a stray blank or a missing option shows.
#include <gtest/gtest.h>

#include "formats/EncoderCommands.h"
#include "formats/EncoderSettings.h"

using namespace tv;

namespace {

// Constant-rate settings at `rate` kbit/s, with high quality on unless asked otherwise.
Mp3Settings cbr(int rate, bool hq = true) {
  Mp3Settings s;
  s.constantBitRate = true;
  s.cbrBitRate = rate;
  s.highQuality = hq;
  return s;
}

// Variable-rate settings from `lo` to `hi` kbit/s at the given quality.
Mp3Settings vbr(int lo, int hi, int quality) {
  Mp3Settings s;
  s.constantBitRate = false;
  s.vbrMinBitRate = lo;
  s.vbrMaxBitRate = hi;
  s.vbrQuality = quality;
  return s;
}

}  // namespace

// Each document rate falls in a band that picks one MPEG rate, rounding either way: 47999 goes
// down to 44100, but 44099 goes up to 44100 and 31999 up to 32000; exact MPEG rates such as 24000
// and 16000 are kept, and 8000 is the floor.
TEST(Mp3OutputRate, MapsEveryDocumentRateToAnMpegRate) {
  struct Case {
    int32_t document, expected;
  };
  // 128 kbit/s CBR: neither the low- nor the high-rate rule applies.
  const Case plain[] = {{96000, 48000}, {48000, 48000}, {47999, 44100}, {44101, 44100}, {44100, 44100},
                        {44099, 44100}, {32001, 44100}, {32000, 32000}, {31999, 32000}, {24001, 32000},
                        {24000, 24000}, {23999, 22050}, {22051, 22050}, {22050, 22050}, {22049, 22050},
                        {16001, 22050}, {16000, 16000}, {15999, 11025}, {12000, 11025}, {11026, 11025},
                        {11025, 11025}, {11024, 11025}, {8001, 11025},  {8000, 8000},   {7999, 8000},
                        {1, 8000}};
  for (const Case& c : plain) EXPECT_EQ(mp3OutputRate(cbr(128), c.document), c.expected) << c.document;
  // Below 32 kbit/s only the half rates and below exist.
  const Case low[] = {{48000, 22050}, {44100, 22050}, {32000, 22050}, {22051, 22050}, {22050, 22050}, {16000, 16000}};
  // At 16 kbit/s every rate above 22050 comes down to 22050, while 16000 is kept.
  for (const Case& c : low) EXPECT_EQ(mp3OutputRate(cbr(16), c.document), c.expected) << c.document;
  // Above 160 kbit/s only the full rates.
  const Case high[] = {{31999, 44100}, {22050, 44100}, {8000, 44100}, {32000, 32000}, {48000, 48000}};
  // At 192 kbit/s, rates under 32000 go up to 44100, while 32000 and 48000 are kept.
  for (const Case& c : high) EXPECT_EQ(mp3OutputRate(cbr(192), c.document), c.expected) << c.document;
  // Variable rate: the maximum decides the high rule, the minimum the low one.
  EXPECT_EQ(mp3OutputRate(vbr(32, 224, 4), 22050), 44100);
  // The minimum of 24 is below 32, so 44100 comes down to 22050.
  EXPECT_EQ(mp3OutputRate(vbr(24, 128, 4), 44100), 22050);
  // A minimum of 32 and a maximum of 128 trigger neither rule.
  EXPECT_EQ(mp3OutputRate(vbr(32, 128, 4), 44100), 44100);
}

TEST(EncoderCommand, Mp3Lines) {
  Mp3Settings monoMode = cbr(128);
  // The stored mono mode writes -m m, and on a stereo document it also adds -a while the reported
  // channel count stays two.
  monoMode.channelMode = kMp3Mono;
  Mp3Settings odd = cbr(128, false);
  odd.channelMode = 7;  // not a mode: joint stereo
  // Error protection adds -p, and with high quality off the -h option is left out.
  odd.errorProtection = true;
  Mp3Settings stereo = vbr(40, 160, 0);
  stereo.channelMode = kMp3Stereo;
  Mp3Settings forced = cbr(320);
  // Forced joint stereo writes -m f.
  forced.channelMode = kMp3ForcedJoint;
  struct Case {
    Mp3Settings settings;
    int32_t rate;
    int channels;
    const char* line;
    int32_t outRate;
    int outChannels;
  } cases[] = {
      {cbr(128), 44100, 2, R"("C:\lame.exe" -m j -b 128 -h -r -s 44.100 -S - "C:\out\a b.mp3")", 44100, 2},
      // 16 kbit/s of a 44.1 kHz stereo document: mono at 22050 Hz.
      {cbr(16), 44100, 2, R"("C:\lame.exe" -m m -b 16 -h -r -s 22.050 -S - "C:\out\a b.mp3")", 22050, 1},
      {cbr(128), 12000, 1, R"("C:\lame.exe" -m m -b 128 -h -r -s 11.025 -S - "C:\out\a b.mp3")", 11025, 1},
      {cbr(128), 24000, 2, R"("C:\lame.exe" -m j -b 128 -h -r -s 24.000 -S - "C:\out\a b.mp3")", 24000, 2},
      {cbr(8), 8000, 1, R"("C:\lame.exe" -m m -b 8 -h -r -s 8.000 -S - "C:\out\a b.mp3")", 8000, 1},
      // The stored mono mode on a stereo document: the encoder mixes down.
      {monoMode, 44100, 2, R"("C:\lame.exe" -a -m m -b 128 -h -r -s 44.100 -S - "C:\out\a b.mp3")", 44100, 2},
      {monoMode, 44100, 1, R"("C:\lame.exe" -m m -b 128 -h -r -s 44.100 -S - "C:\out\a b.mp3")", 44100, 1},
      {odd, 48000, 2, R"("C:\lame.exe" -m j -p -b 128 -r -s 48.000 -S - "C:\out\a b.mp3")", 48000, 2},
      {forced, 44100, 2, R"("C:\lame.exe" -m f -b 320 -h -r -s 44.100 -S - "C:\out\a b.mp3")", 44100, 2},
      {stereo, 32000, 2, R"("C:\lame.exe" -m s -v -b 40 -B 160 -V 0 -r -s 32.000 -S - "C:\out\a b.mp3")", 32000, 2},
      // A maximum above 160 raises the minimum to 32, and keeps the full rates.
      {vbr(8, 192, 2), 22050, 2, R"("C:\lame.exe" -m j -v -b 32 -B 192 -V 2 -r -s 44.100 -S - "C:\out\a b.mp3")", 44100,
       2},
      // A minimum below 24 makes the output mono; below 32 it halves the rate.
      {vbr(16, 96, 9), 44100, 2, R"("C:\lame.exe" -m m -v -b 16 -B 96 -V 9 -r -s 22.050 -S - "C:\out\a b.mp3")", 22050,
       1},
      // A maximum below 24 asks for mono mode even where the minimum leaves two channels.
      {vbr(24, 16, 4), 22050, 2, R"("C:\lame.exe" -a -m m -v -b 24 -B 16 -V 4 -r -s 22.050 -S - "C:\out\a b.mp3")",
       22050, 2},
  };
  // Every line quotes both paths and gives the rate after -s in kHz with three decimals, so 22050
  // is written as 22.050.
  for (const Case& c : cases) {
    const EncoderCommand got = buildMp3Command(c.settings, c.rate, c.channels, R"(C:\lame.exe)", R"(C:\out\a b.mp3)");
    EXPECT_EQ(got.line, c.line);
    // The rate and channel count returned are the ones the line was built for, for example 22050
    // and 1 for 16 kbit/s of a 44.1 kHz stereo document.
    EXPECT_EQ(got.rate, c.outRate) << c.line;
    EXPECT_EQ(got.channels, c.outChannels) << c.line;
    // No line may contain the -x option.
    EXPECT_EQ(got.line.find(" -x"), std::string::npos);
  }
}

// -C and -R always carry the document's channels and rate; with one channel set and a stereo
// document, --downmix is added.
TEST(EncoderCommand, OggLines) {
  OggSettings quality;  // defaults: quality 4, one channel
  OggSettings range;
  range.qualityMode = false;
  range.minBitRate = 96;
  range.maxBitRate = 224;
  OggSettings stereoRange = range;
  // With two channels the cap is 2 × 44100 × 0.0045 = 396.9, so the 224 maximum is kept.
  stereoRange.channels = 2;
  stereoRange.stripComments = true;
  OggSettings narrow = range;
  narrow.minBitRate = 128;
  narrow.channels = 0;  // limited to 1
  OggSettings best;
  best.channels = 2;
  // Quality 10 is written as it is.
  best.quality = 10;
  struct Case {
    OggSettings settings;
    int32_t rate;
    int channels;
    const char* line;
  } cases[] = {
      {quality, 44100, 2, R"("oggenc" -C 2 -R 44100 --downmix -q 4 -Q - -o "o.ogg")"},
      {quality, 44100, 1, R"("oggenc" -C 1 -R 44100 -q 4 -Q - -o "o.ogg")"},
      // 96 … 224 kbit/s of a 22050 Hz mono document: the maximum is 99.
      {range, 22050, 1, R"("oggenc" -C 1 -R 22050 -m 96 -M 99 -Q - -o "o.ogg")"},
      {stereoRange, 44100, 2, R"("oggenc" -C 2 -R 44100 -m 96 -M 224 --discard-comments -Q - -o "o.ogg")"},
      // Downmixed: the cap counts one channel (1 × 44100 × 0.0045 = 198).
      {range, 44100, 2, R"("oggenc" -C 2 -R 44100 --downmix -m 96 -M 198 -Q - -o "o.ogg")"},
      // The minimum never exceeds the capped maximum.
      {narrow, 8000, 1, R"("oggenc" -C 1 -R 8000 -m 36 -M 36 -Q - -o "o.ogg")"},
      {best, 48000, 2, R"("oggenc" -C 2 -R 48000 -q 10 -Q - -o "o.ogg")"},
  };
  for (const Case& c : cases) {
    const EncoderCommand got = buildOggCommand(c.settings, c.rate, c.channels, "oggenc", "o.ogg");
    EXPECT_EQ(got.line, c.line);
    // Unlike the MP3 command, the Ogg command never changes the rate or the channel count.
    EXPECT_EQ(got.rate, c.rate);
    EXPECT_EQ(got.channels, c.channels);
  }
}

// FLAC ignores the document: rate and channels come from the settings, and the raw input is
// described as little-endian, signed and 16-bit.
TEST(EncoderCommand, FlacTakesTheStoredRateAndChannels) {
  FlacSettings defaults;
  EncoderCommand got = buildFlacCommand(defaults, "/usr/bin/flac", "/tmp/x.flac");
  EXPECT_EQ(got.line,
            R"("/usr/bin/flac" --channels=1 --sample-rate=44100 --compression-level-4 --endian=little --bps=16 )"
            R"(--sign=signed -f - -o "/tmp/x.flac")");
  EXPECT_EQ(got.rate, 44100);
  EXPECT_EQ(got.channels, 1);
  FlacSettings s;
  s.sampleRate = 48000;
  s.channels = 5;  // limited to 2
  s.compression = 8;
  got = buildFlacCommand(s, "flac", "x.flac");
  EXPECT_EQ(got.line,
            R"("flac" --channels=2 --sample-rate=48000 --compression-level-8 --endian=little --bps=16 --sign=signed )"
            R"(-f - -o "x.flac")");
  EXPECT_EQ(got.rate, 48000);  // a 44.1 kHz document is converted to 48 kHz first
  EXPECT_EQ(got.channels, 2);
}

// Quality mode is the default; average-rate mode caps the bit rate at channels × rate × 0.0045.
TEST(EncoderCommand, AacLines) {
  AacSettings defaults;
  EXPECT_EQ(buildAacCommand(defaults, 44100, 2, "aacenc", "o.m4a").line,
            R"("aacenc" -C 2 -R 44100 -q 100 -X - -o "o.m4a")");
  AacSettings abr;
  abr.averageBitRate = true;
  abr.abrBitRate = 320;
  // Forced MPEG-2 adds --mpeg-vers 2, and disabled TNS adds --no-tns.
  abr.forceMpeg2 = true;
  abr.disableTns = true;
  // 1 × 22050 × 0.0045 = 99.225: at most 99 kbit/s.
  EXPECT_EQ(buildAacCommand(abr, 22050, 1, "aacenc", "o.aac").line,
            R"("aacenc" -C 1 -R 22050 -b 99 --mpeg-vers 2 --no-tns -X - -o "o.aac")");
  // Two channels at 44100 Hz allow up to 396 kbit/s, so 128 is kept.
  abr.abrBitRate = 128;
  abr.forceMpeg2 = abr.disableTns = false;
  EXPECT_EQ(buildAacCommand(abr, 44100, 2, "aacenc", "o.aac").line, R"("aacenc" -C 2 -R 44100 -b 128 -X - -o "o.aac")");
  AacSettings zero;
  // A quality of 0 is written as the default 100.
  zero.quality = 0;
  EXPECT_EQ(buildAacCommand(zero, 8000, 1, "aacenc", "o.aac").line, R"("aacenc" -C 1 -R 8000 -q 100 -X - -o "o.aac")");
}

// The eight AMR modes in order, each with its command word and its kbit/s label.
TEST(EncoderCommand, AmrLinesAndModes) {
  const char* words[] = {"MR475", "MR515", "MR59", "MR67", "MR74", "MR795", "MR102", "MR122"};
  const char* labels[] = {"4.75", "5.15", "5.9", "6.7", "7.4", "7.95", "10.2", "12.2"};
  for (int i = 0; i < kAmrModeCount; ++i) {
    EXPECT_STREQ(amrMode(i).word, words[i]);
    EXPECT_STREQ(amrMode(i).label, labels[i]);
  }
  AmrSettings s;
  // The default mode 4 writes MR74; the line holds the encoder, the WAV and the target, each
  // quoted.
  EXPECT_EQ(buildAmrCommand(s, "C:\\amrenc.exe", "C:\\tmp\\v.wav", "D:\\v.amr"),
            R"("C:\amrenc.exe" MR74 "C:\tmp\v.wav" "D:\v.amr")");
  s.mode = 0;
  EXPECT_EQ(buildAmrCommand(s, "a", "w", "t"), R"("a" MR475 "w" "t")");
  // An index outside 0 to kAmrModeCount − 1 falls back to MR74.
  s.mode = 99;
  EXPECT_EQ(buildAmrCommand(s, "a", "w", "t"), R"("a" MR74 "w" "t")");
}

// An empty store yields these defaults for all five encoders.
TEST(EncoderSettings, DefaultsWhenNothingIsStored) {
  MemorySettings store;
  const Mp3Settings mp3 = LoadMp3Settings(store);
  EXPECT_TRUE(mp3.constantBitRate);
  EXPECT_EQ(mp3.cbrBitRate, 128);
  EXPECT_TRUE(mp3.highQuality);
  EXPECT_EQ(mp3.vbrMinBitRate, 32);
  EXPECT_EQ(mp3.vbrMaxBitRate, 128);
  EXPECT_EQ(mp3.vbrQuality, 4);
  EXPECT_FALSE(mp3.errorProtection);
  EXPECT_EQ(mp3.channelMode, 1);
  const OggSettings ogg = LoadOggSettings(store);
  EXPECT_TRUE(ogg.qualityMode);
  EXPECT_EQ(ogg.quality, 4);
  EXPECT_EQ(ogg.minBitRate, 96);
  EXPECT_EQ(ogg.maxBitRate, 128);
  EXPECT_EQ(ogg.channels, 1);
  EXPECT_FALSE(ogg.stripComments);
  const FlacSettings flac = LoadFlacSettings(store);
  EXPECT_EQ(flac.compression, 4);
  EXPECT_EQ(flac.channels, 1);
  EXPECT_EQ(flac.sampleRate, 44100);
  const AacSettings aac = LoadAacSettings(store);
  EXPECT_FALSE(aac.averageBitRate);
  EXPECT_EQ(aac.abrBitRate, 128);
  EXPECT_EQ(aac.quality, 100);
  EXPECT_FALSE(aac.forceMpeg2);
  EXPECT_FALSE(aac.disableTns);
  EXPECT_EQ(LoadAmrSettings(store).mode, 4);
}

// Each field is stored as text under its encoder's section; Ogg's qualityMode goes to the Quality
// key and its quality figure to VBRQuality.
TEST(EncoderSettings, StoredUnderTheirSectionsAndKeys) {
  MemorySettings store;
  Mp3Settings mp3 = vbr(40, 256, 7);
  mp3.errorProtection = true;
  mp3.channelMode = 2;
  StoreMp3Settings(store, mp3);
  OggSettings ogg;
  ogg.qualityMode = false;
  ogg.stripComments = true;
  ogg.channels = 2;
  StoreOggSettings(store, ogg);
  FlacSettings flac;
  flac.sampleRate = 48000;
  StoreFlacSettings(store, flac);
  AacSettings aac;
  aac.averageBitRate = true;
  // This is written to the store as 100, the same value a stored 0 loads as.
  aac.quality = 0;
  StoreAacSettings(store, aac);
  // Mode 7 is in range and stored as it is.
  StoreAmrSettings(store, AmrSettings{7});
  struct Case {
    const char* section;
    const char* key;
    const char* text;
  } cases[] = {
      {"MP3Encoder", "ConstantBitRate", "0"}, {"MP3Encoder", "CBRBitRate", "128"},    {"MP3Encoder", "HighQuality", "1"},
      {"MP3Encoder", "VBRMinBitRate", "40"},  {"MP3Encoder", "VBRMaxBitRate", "256"}, {"MP3Encoder", "VBRQuality", "7"},
      {"MP3Encoder", "ErrorProtection", "1"}, {"MP3Encoder", "ChannelMode", "2"},     {"OggEncoder", "Quality", "0"},
      {"OggEncoder", "VBRQuality", "4"},      {"OggEncoder", "VBRMinBitRate", "96"},  {"OggEncoder", "VBRMaxBitRate", "128"},
      {"OggEncoder", "Channels", "2"},        {"OggEncoder", "StripComments", "1"},   {"FlacEncoder", "Compression", "4"},
      {"FlacEncoder", "Channels", "1"},       {"FlacEncoder", "SampleRate", "48000"}, {"AACEncoder", "AverageBitRate", "1"},
      {"AACEncoder", "ABRBitRate", "128"},    {"AACEncoder", "VBRQuality", "100"},    {"AACEncoder", "ForceMPEG2", "0"},
      {"AACEncoder", "DisableTNS", "0"},      {"AMREncoder", "ModeRateSelection", "7"},
  };
  for (const Case& c : cases) {
    auto v = store.getValue(SettingsRoot::User, settingsKeyPath(c.section), c.key);
    ASSERT_TRUE(v) << c.section << " " << c.key;
    EXPECT_EQ(*v, c.text) << c.section << " " << c.key;
  }
  // Loading reads the stored maximum back unchanged.
  EXPECT_EQ(LoadMp3Settings(store).vbrMaxBitRate, 256);
  EXPECT_EQ(LoadAmrSettings(store).mode, 7);
}

// Out-of-range stored values come back into range on load: AMR mode 8 becomes the default 4, a
// FLAC rate of 0 becomes 44100, compression −3 is raised to 0, and an Ogg quality too large even
// for a 32-bit int is capped at 10.
TEST(EncoderSettings, OddStoredValuesReadAsUsableOnes) {
  MemorySettings store;
  store.writeUserInt("MP3Encoder", "VBRMinBitRate", 16);
  store.writeUserInt("MP3Encoder", "VBRMaxBitRate", 192);
  store.writeUserInt("AACEncoder", "VBRQuality", 0);
  store.writeUserInt("AMREncoder", "ModeRateSelection", 8);
  store.writeUserInt("FlacEncoder", "SampleRate", 0);
  store.writeUserString("FlacEncoder", "Compression", "-3");
  store.writeUserString("OggEncoder", "VBRQuality", "99999999999");
  EXPECT_EQ(LoadMp3Settings(store).vbrMinBitRate, 32);  // raised: the maximum exceeds 160
  EXPECT_EQ(LoadAacSettings(store).quality, 100);
  EXPECT_EQ(LoadAmrSettings(store).mode, 4);
  EXPECT_EQ(LoadFlacSettings(store).sampleRate, 44100);
  EXPECT_EQ(LoadFlacSettings(store).compression, 0);
  EXPECT_EQ(LoadOggSettings(store).quality, 10);
}
