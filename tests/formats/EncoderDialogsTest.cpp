// The encoder dialogs' decisions: their lists, what they show for stored settings, the defaults
// buttons and what OK stores.
#include <gtest/gtest.h>

#include "formats/EncoderDialogs.h"

using namespace tv;
using Strings = std::vector<std::string>;

// Each dialog's fixed choice lists are checked entry by entry. The FLAC rate list is checked only
// at its two ends, 6000 and 196000, the same bounds a typed FLAC rate must fall within further
// down.
TEST(EncoderDialogs, ListsAndTitles) {
  EXPECT_EQ(mp3BitRateList(), (Strings{"8", "16", "24", "32", "40", "48", "56", "64", "80", "96", "112", "128", "144",
                                       "160", "192", "224", "256", "320"}));
  EXPECT_EQ(mp3QualityList(), (Strings{"0 (Highest)", "1", "2", "3", "4", "5", "6", "7", "8", "9 (Lowest)"}));
  EXPECT_EQ(mp3ChannelModeList(), (Strings{"Stereo", "Joint", "Force", "Mono"}));
  EXPECT_EQ(oggQualityList(),
            (Strings{"0 (Lowest)", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10 (Highest)"}));
  EXPECT_EQ(oggBitRateList(),
            (Strings{"32", "40", "48", "56", "64", "80", "96", "112", "128", "144", "160", "192", "224"}));
  EXPECT_EQ(channelList(), (Strings{"Mono", "Stereo"}));
  EXPECT_EQ(flacCompressionList(), (Strings{"0 (fastest)", "1", "2", "3", "4", "5", "6", "7", "8 (best)"}));
  EXPECT_EQ(flacRateList().front(), "6000");
  EXPECT_EQ(flacRateList().back(), "196000");
  EXPECT_EQ(amrModeList(), (Strings{"4.75", "5.15", "5.9", "6.7", "7.4", "7.95", "10.2", "12.2"}));
  // EXPECT_STREQ compares the titles byte for byte, so accents and spelling must match exactly.
  EXPECT_STREQ(kMp3DialogTitle, "Pamètres de l'Encodeur MP3");
  EXPECT_STREQ(kOggDialogTitle, "Paramètres de l'Encodeur Ogg");
  EXPECT_STREQ(kFlacDialogTitle, "Paramètres de l'Encodeur Flac");
  EXPECT_STREQ(kAacDialogTitle, "Réglage automatique d'amplitude / Paramètres de l'Encodeur M4A");
  EXPECT_STREQ(kAmrDialogTitle, "AMR Encoder Settings");
}

TEST(EncoderDialogs, Mp3ShowsTheStoredSettingsAndStoresTheChoice) {
  // Default-constructed settings must show constant bit rate at 128, a VBR range of 32 to 128,
  // quality index 4 and channel mode index 1 ("Joint").
  const Mp3DialogState shown = mp3DialogStateFor(Mp3Settings{});
  EXPECT_TRUE(shown.constantBitRate);
  EXPECT_EQ(mp3BitRateList()[shown.cbrIndex], "128");
  EXPECT_EQ(mp3BitRateList()[shown.vbrMinIndex], "32");
  EXPECT_EQ(mp3BitRateList()[shown.vbrMaxIndex], "128");
  EXPECT_EQ(shown.qualityIndex, 4);
  EXPECT_EQ(shown.channelModeIndex, 1);
  // A stored rate not in the list shows the nearest one.
  Mp3Settings odd;
  // 100 lies between 96 and 112. It is 4 from 96 and 12 from 112, so the nearer entry, 96, is
  // expected.
  odd.cbrBitRate = 100;
  EXPECT_EQ(mp3BitRateList()[mp3DialogStateFor(odd).cbrIndex], "96");

  Mp3DialogState chosen;
  chosen.constantBitRate = false;
  chosen.vbrMinIndex = 0;   // 8
  chosen.vbrMaxIndex = 15;  // 224: the minimum is raised to 32
  // Index 17 is the last entry, "320". The CBR rate is still stored even though VBR is chosen.
  chosen.cbrIndex = 17;
  chosen.highQuality = false;
  // Quality index 9 is stored unchanged as vbrQuality 9, and channel mode index 3 ("Mono") as
  // channelMode 3: these indexes map straight through.
  chosen.qualityIndex = 9;
  chosen.errorProtection = true;
  chosen.channelModeIndex = 3;
  const Mp3Settings s = mp3SettingsFrom(chosen);
  EXPECT_FALSE(s.constantBitRate);
  EXPECT_EQ(s.cbrBitRate, 320);
  EXPECT_EQ(s.vbrMinBitRate, 32);
  EXPECT_EQ(s.vbrMaxBitRate, 224);
  EXPECT_FALSE(s.highQuality);
  EXPECT_EQ(s.vbrQuality, 9);
  EXPECT_TRUE(s.errorProtection);
  EXPECT_EQ(s.channelMode, 3);
  // Controls with nothing selected (index −1) store the defaults.
  Mp3DialogState empty;
  // The chained assignment sets all five indexes to -1.
  empty.cbrIndex = empty.vbrMinIndex = empty.vbrMaxIndex = empty.qualityIndex = empty.channelModeIndex = -1;
  const Mp3Settings d = mp3SettingsFrom(empty);
  // The fallbacks are the same values that default-constructed settings show: 128, 32, quality 4
  // and mode 1.
  EXPECT_EQ(d.cbrBitRate, 128);
  EXPECT_EQ(d.vbrMinBitRate, 32);
  EXPECT_EQ(d.vbrQuality, 4);
  EXPECT_EQ(d.channelMode, 1);
}

TEST(EncoderDialogs, OggDefaultsButtonAndChoice) {
  const OggDialogState d = oggDefaultState();
  EXPECT_TRUE(d.qualityMode);
  EXPECT_EQ(d.qualityIndex, 4);
  EXPECT_EQ(oggBitRateList()[d.minIndex], "96");
  EXPECT_EQ(oggBitRateList()[d.maxIndex], "128");
  EXPECT_EQ(channelList()[d.channelIndex], "Stereo");
  EXPECT_FALSE(d.stripComments);
  OggDialogState chosen = d;
  chosen.qualityMode = false;
  chosen.minIndex = 6;   // 96
  chosen.maxIndex = 12;  // 224
  // Index 0 of channelList is "Mono", stored as 1 channel. The reverse mapping is checked at the
  // end, where 2 channels show index 1.
  chosen.channelIndex = 0;
  chosen.stripComments = true;
  const OggSettings s = oggSettingsFrom(chosen);
  EXPECT_FALSE(s.qualityMode);
  EXPECT_EQ(s.minBitRate, 96);
  EXPECT_EQ(s.maxBitRate, 224);
  EXPECT_EQ(s.channels, 1);
  EXPECT_TRUE(s.stripComments);
  OggSettings stereo;
  stereo.channels = 2;
  EXPECT_EQ(oggDialogStateFor(stereo).channelIndex, 1);
}

TEST(EncoderDialogs, FlacRateIsTypedOrChosen) {
  FlacSettings stored;
  // The stored rate is shown as text because the user may type any rate. Channels 2 shows index 1,
  // and compression 8 shows index 8 ("8 (best)").
  stored.sampleRate = 48000;
  stored.channels = 2;
  stored.compression = 8;
  const FlacDialogState shown = flacDialogStateFor(stored);
  EXPECT_EQ(shown.rateText, "48000");
  EXPECT_EQ(shown.channelIndex, 1);
  EXPECT_EQ(shown.compressionIndex, 8);
  struct Case {
    const char* text;
    int32_t rate;  // 0: refused
  } cases[] = {{"48000", 48000}, {"0", 44100}, {" 22050 ", 22050}, {"6000", 6000},  {"196000", 196000},
               {"5999", 0},      {"196001", 0}, {"abc", 0},        {"", 0},         {"44100Hz", 0},
               {"-8000", 0},     {"99999999999999", 0}};
  // Each case starts from the shown state, so only the text differs. "0" becomes 44100,
  // surrounding spaces are ignored, and both bounds are inclusive. A value one beyond either bound
  // is refused, as are letters, empty text, a unit suffix, a sign and a number too long for 32
  // bits.
  for (const Case& c : cases) {
    FlacDialogState st = shown;
    st.rateText = c.text;
    const auto s = flacSettingsFrom(st);
    if (c.rate == 0) {
      EXPECT_FALSE(s) << c.text;
    } else {
      // ASSERT ends the test before an empty result would be dereferenced.
      ASSERT_TRUE(s) << c.text;
      EXPECT_EQ(s->sampleRate, c.rate);
      EXPECT_EQ(s->channels, 2);
      EXPECT_EQ(s->compression, 8);
    }
  }
}

TEST(EncoderDialogs, AacQualityZeroMeansOneHundredAndBadNumbersAreRefused) {
  AacDialogState st = aacDialogStateFor(AacSettings{});
  EXPECT_EQ(st.bitRateText, "128");
  EXPECT_EQ(st.qualityText, "100");
  st.qualityText = "0";
  st.averageBitRate = true;
  st.bitRateText = "192";
  st.forceMpeg2 = st.disableTns = true;
  std::string reason;
  int field = -1;
  // The reason and field outputs say which text was refused. Field 0 is the bit rate text and
  // field 1 the quality text, as the two refused cases below show.
  auto s = aacSettingsFrom(st, &reason, &field);
  ASSERT_TRUE(s);
  // A typed quality of 0 is stored as 100.
  EXPECT_EQ(s->quality, 100);
  EXPECT_EQ(s->abrBitRate, 192);
  EXPECT_TRUE(s->averageBitRate && s->forceMpeg2 && s->disableTns);
  st.bitRateText = "0";
  EXPECT_FALSE(aacSettingsFrom(st, &reason, &field));
  EXPECT_EQ(field, 0);
  st.bitRateText = "128";
  st.qualityText = "best";
  EXPECT_FALSE(aacSettingsFrom(st, &reason, &field));
  EXPECT_EQ(field, 1);
}

TEST(EncoderDialogs, AmrOpensOnSevenPointFourAndStoresTheIndex) {
  EXPECT_EQ(amrModeList()[kAmrDialogInitialIndex], "7.4");
  EXPECT_EQ(amrSettingsFrom(7).mode, 7);
  // With nothing selected (-1), the mode falls back to 4, the same index the dialog opens on.
  EXPECT_EQ(amrSettingsFrom(-1).mode, 4);
}

TEST(EncoderDialogs, OptionsStepByExtension) {
  struct Case {
    const char* ext;
    SaveOptionsKind kind;
  } cases[] = {{".wav", SaveOptionsKind::WavFormat}, {".MP3", SaveOptionsKind::Mp3},     {".ogg", SaveOptionsKind::Ogg},
               {".flac", SaveOptionsKind::Flac},     {".aac", SaveOptionsKind::Aac},     {".m4a", SaveOptionsKind::Aac},
               {".amr", SaveOptionsKind::Amr},       {".vox", SaveOptionsKind::Vox},     {".raw", SaveOptionsKind::Raw},
               {".rss", SaveOptionsKind::Podcast},   {".m3u", SaveOptionsKind::Playlist}, {".pls", SaveOptionsKind::Playlist},
               {".wpl", SaveOptionsKind::Playlist},  {".au", SaveOptionsKind::None},     {".aif", SaveOptionsKind::None},
               {".aiff", SaveOptionsKind::None},     {".gsm", SaveOptionsKind::None},    {".wma", SaveOptionsKind::NotSaved},
               {"", SaveOptionsKind::NotSaved}};
  // Matching ignores case (".MP3"). ".aac" and ".m4a" share the AAC options, and three playlist
  // types share one kind. Some written formats have no options (None), while unknown or empty
  // extensions are NotSaved.
  for (const Case& c : cases) EXPECT_EQ(saveOptionsKindFor(c.ext), c.kind) << c.ext;
}

TEST(EncoderDialogs, SaveFileTypesCoverEveryFormatWritten) {
  // ".wav" gets 1, and so does an unmatched extension. ".aif" and ".aiff" share entry 7.
  EXPECT_EQ(saveFileTypeIndex(".wav"), 1);
  EXPECT_EQ(saveFileTypeIndex(".MP3"), 2);
  EXPECT_EQ(saveFileTypeIndex(".aac"), 5);
  EXPECT_EQ(saveFileTypeIndex(".aiff"), 7);
  EXPECT_EQ(saveFileTypeIndex(".aif"), 7);
  EXPECT_EQ(saveFileTypeIndex(".a"), 1);  // no pattern merely starts with it
  EXPECT_EQ(saveFileTypeIndex(".xyz"), 1);
  // Every extension that can be saved needs its own file-type entry. Apart from ".wav", each must
  // get an index above 1, since 1 is also what an unmatched extension gets.
  for (const char* ext : {".wav", ".mp3", ".ogg", ".flac", ".aac", ".m4a", ".amr", ".aif", ".aiff", ".au", ".gsm", ".vox",
                          ".raw", ".m3u", ".pls", ".wpl", ".rss"}) {
    EXPECT_NE(saveOptionsKindFor(ext), SaveOptionsKind::NotSaved) << ext;
    EXPECT_TRUE(std::string(ext) == ".wav" || saveFileTypeIndex(ext) > 1) << ext;
  }
  // The last file type is the catch-all "*.*".
  EXPECT_EQ(saveFileTypes().back().patterns, "*.*");
}
