// "WavCodec.wff", the folder it lives in, and the WAV format chooser's loop.
#include <gtest/gtest.h>

#include "formats/WavFormatStore.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

// An IMA ADPCM record with its two extra bytes, and junk after them as a chooser leaves it.
WavFormat imaAdpcm() {
  WavFormat f;
  for (size_t i = 0; i < f.bytes.size(); ++i) f.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  f.setTag(0x11);
  f.setChannels(1);
  f.setRate(8000);
  f.setAvgBytesPerSecond(4055);
  f.setBlockAlign(256);
  f.setBitsPerSample(4);
  f.setCbSize(2);
  putLe16(&f.bytes[18], 505);
  return f;
}

}  // namespace

TEST(WavFormatFile, TheWholeBufferRoundTripsAndShortFilesAreRefused) {
  ScratchDir dir;
  WavFormat mine = WavFormat::pcm(44100, 2, 16);
  EXPECT_FALSE(loadWavFormatFrom(dir.path(), mine));  // none stored: the buffer stays
  EXPECT_EQ(mine.rate(), 44100u);

  const WavFormat stored = imaAdpcm();
  ASSERT_TRUE(storeWavFormatIn(dir.path(), stored));
  const auto bytes = tvtest::readFileBytes(dir.file("WavCodec.wff"));
  ASSERT_EQ(bytes.size(), 1024u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), stored.bytes.begin()));  // the rest of the buffer too
  WavFormat back;
  ASSERT_TRUE(loadWavFormatFrom(dir.path(), back));
  EXPECT_EQ(back.bytes, stored.bytes);

  // A file of 1023 bytes (or one longer than the buffer's first 1024) is not a stored format.
  tvtest::writeFileBytes(dir.file("WavCodec.wff"), std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
  WavFormat untouched = WavFormat::pcm(22050, 1, 8);
  EXPECT_FALSE(loadWavFormatFrom(dir.path(), untouched));
  EXPECT_EQ(untouched.bytes, WavFormat::pcm(22050, 1, 8).bytes);
  tvtest::writeFileBytes(dir.file("WavCodec.wff"), {});
  EXPECT_FALSE(loadWavFormatFrom(dir.path(), untouched));

  // A folder that does not exist yet is made when the format is stored.
  EXPECT_TRUE(storeWavFormatIn(dir.file("new/deeper"), stored));
  EXPECT_TRUE(loadWavFormatFrom(dir.file("new/deeper"), back));
}

TEST(WavFormatFile, TheFolderComesFromTheShellFoldersKey) {
  MemorySettings s;
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  EXPECT_EQ(appDataBase(s), "C:\\");
  s.setValue(SettingsRoot::Machine, key, "Common AppData", "D:\\All Users\\Application Data");
  EXPECT_EQ(appDataBase(s), "D:\\All Users\\Application Data");
  s.setValue(SettingsRoot::User, key, "AppData", "E:\\Me\\Application Data");
  EXPECT_EQ(appDataBase(s), "E:\\Me\\Application Data");
  // A folder given explicitly wins (the tests and the command-line tool).
  setUserDataFolder("/somewhere/else");
  EXPECT_EQ(userDataFolder(s), "/somewhere/else");
  setUserDataFolder("");
}

TEST(WavFormatFile, SaveFormatAndChooserStart) {
  ScratchDir dir;
  setUserDataFolder(dir.path());
  // Nothing stored: PCM 16 bits at the document's rate and channels.
  WavFormat f = wavSaveFormat(32000, 2);
  EXPECT_EQ(f.tag(), kWaveFormatPcm);
  EXPECT_EQ(f.rate(), 32000u);
  EXPECT_EQ(f.channels(), 2);
  EXPECT_EQ(f.bitsPerSample(), 16);
  EXPECT_EQ(f.blockAlign(), 4);
  EXPECT_EQ(f.avgBytesPerSecond(), 128000u);
  EXPECT_EQ(f.cbSize(), 0);

  // A stored PCM format keeps its bits; the save and the chooser take the document's rate and
  // channels (an 8 kHz mono choice never resamples a later 44.1 kHz stereo save).
  ASSERT_TRUE(StoreWavFormat(WavFormat::pcm(8000, 1, 8)));
  EXPECT_EQ(wavSaveFormat(44100, 2).bytes, wavChooserStart(44100, 2).bytes);
  f = wavSaveFormat(44100, 2);
  EXPECT_EQ(f.rate(), 44100u);
  EXPECT_EQ(f.channels(), 2);
  EXPECT_EQ(f.bitsPerSample(), 8);
  EXPECT_EQ(f.blockAlign(), 2);
  EXPECT_EQ(f.avgBytesPerSecond(), 88200u);

  // A compressed format is written and shown as it was chosen: its rate and channels are the codec's.
  ASSERT_TRUE(StoreWavFormat(imaAdpcm()));
  EXPECT_EQ(wavSaveFormat(44100, 2).bytes, imaAdpcm().bytes);
  EXPECT_EQ(wavChooserStart(44100, 2).bytes, imaAdpcm().bytes);
  setUserDataFolder("");
}

TEST(WavFormatChooser, RefusedFormatsAskAgainAndOnlyAcceptedOnesAreStored) {
  ScratchDir dir;
  setUserDataFolder(dir.path());
  WavFormat format = WavFormat::pcm(44100, 2, 16);
  int shown = 0, refused = 0;
  // The user first picks a format nothing encodes, then IMA ADPCM.
  auto choose = [&](WavFormat& f) {
    if (++shown == 1) {
      EXPECT_EQ(f.bytes, WavFormat::pcm(44100, 2, 16).bytes);  // starts from the record given
      f.setTag(0x1234);
    } else {
      f = imaAdpcm();
    }
    return true;
  };
  auto canEncode = [](const WavFormat& f) { return f.tag() != 0x1234; };
  EXPECT_TRUE(chooseWavFormatWith(format, choose, canEncode, [&] { ++refused; }));
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(format.bytes, imaAdpcm().bytes);
  WavFormat stored;
  ASSERT_TRUE(LoadStoredWavFormat(stored));
  EXPECT_EQ(stored.bytes, imaAdpcm().bytes);

  // Cancel keeps the record and the stored file as they were.
  WavFormat other = WavFormat::pcm(8000, 1, 16);
  EXPECT_FALSE(chooseWavFormatWith(other, [](WavFormat&) { return false; }, canEncode, [] {}));
  EXPECT_EQ(other.bytes, WavFormat::pcm(8000, 1, 16).bytes);
  ASSERT_TRUE(LoadStoredWavFormat(stored));
  EXPECT_EQ(stored.bytes, imaAdpcm().bytes);
  EXPECT_STREQ(kFormatUnavailableTitle, "Format Non Disponible");
  EXPECT_STREQ(kFormatUnavailableMessage,
               "Le format requis n’est pas disponible car le CODEC nécessaire n’est pas installé sur cet ordinateur.");
  setUserDataFolder("");
}

TEST(WavFormatChooser, NativelyOnlyTheProgramsOwnCodingsEncode) {
#ifndef _WIN32
  EXPECT_TRUE(CanEncodeFromPcm16(WavFormat::pcm(44100, 2, 16)));
  EXPECT_TRUE(CanEncodeFromPcm16(WavFormat::pcm(44100, 2, 32, kWaveFormatFloat)));
  EXPECT_FALSE(CanEncodeFromPcm16(imaAdpcm()));
#else
  // Wine's ACM drivers: IMA ADPCM, µ-law, GSM 6.10 encode; an unknown tag does not.
  EXPECT_TRUE(CanEncodeFromPcm16(WavFormat::pcm(44100, 2, 16)));
  EXPECT_TRUE(CanEncodeFromPcm16(imaAdpcm()));
  WavFormat unknown = imaAdpcm();
  unknown.setTag(0x1234);
  EXPECT_FALSE(CanEncodeFromPcm16(unknown));
#endif
}
