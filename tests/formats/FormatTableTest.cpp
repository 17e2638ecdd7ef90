// The format table and what is derived from it: the file dialogs' types, the rows' agreement with
// the decoder programs and the options steps, and the command-line tool's own writers.
#include <gtest/gtest.h>

#include <set>

#include "core/Path.h"
#include "formats/AudioFile.h"
#include "formats/FormatTable.h"
#include "formats/LoadDispatch.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

std::set<std::string> splitPatterns(const std::string& patterns) {
  std::set<std::string> out;
  size_t start = 0;
  for (size_t semi; (semi = patterns.find(';', start)) != std::string::npos; start = semi + 1)
    out.insert(patterns.substr(start, semi - start));
  out.insert(patterns.substr(start));
  return out;
}

TEST(FormatTable, SaveAsTypesInTheirOrder) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Fichiers WAV (*.wav)", "*.wav"},
      {"Fichiers MP3 (*.mp3)", "*.mp3"},
      {"Fichiers Ogg Vorbis (*.ogg)", "*.ogg"},
      {"Fichiers FLAC (*.flac)", "*.flac"},
      {"Fichiers AAC (*.m4a;*.aac)", "*.m4a;*.aac"},
      {"Fichiers AMR (*.amr)", "*.amr"},
      {"Fichiers AIFF (*.aif;*.aiff)", "*.aif;*.aiff"},
      {"Fichiers AU (*.au)", "*.au"},
      {"Fichiers GSM 6.10 (*.gsm)", "*.gsm"},
      {"Fichiers VOX (*.vox)", "*.vox"},
      {"Fichiers RAW (*.raw)", "*.raw"},
      {"Listes d'écoute (*.m3u;*.pls;*.wpl)", "*.m3u;*.pls;*.wpl"},
      {"Fichiers Balado RSS (*.rss)", "*.rss"},
      {"Tous les fichiers (*.*)", "*.*"},
  };
  std::vector<std::pair<std::string, std::string>> types;
  for (const FileDialogType& t : saveFileTypes()) types.emplace_back(t.label, t.patterns);
  EXPECT_EQ(types, expected);
}

TEST(FormatTable, OpenDialogListsEveryReadFormatButAifc) {
  const auto& types = openFileTypes();
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0].label, "Fichiers audio");
  EXPECT_EQ(types[1].label, "Tous les fichiers (*.*)");
  EXPECT_EQ(types[1].patterns, "*.*");
  const std::set<std::string> expected = {"*.wav", "*.mp3", "*.aif", "*.aiff", "*.au",  "*.snd", "*.gsm",
                                          "*.vox", "*.raw", "*.ogg", "*.flac", "*.aac", "*.m4a", "*.amr",
                                          "*.wma", "*.dct", "*.dss", "*.sri",  "*.ra",  "*.ram", "*.rm",
                                          "*.rmj", "*.act", "*.rec", "*.rcd",  "*.shn"};
  EXPECT_EQ(splitPatterns(types[0].patterns), expected);
  EXPECT_EQ(types[0].patterns.find(";;"), std::string::npos);
}

TEST(FormatTable, DialogFilterKeepsItsNulSeparators) {
  const std::string filter = fileDialogFilter({{"Fichiers A", "*.a;*.b"}, {"Tous", "*.*"}});
  EXPECT_EQ(filter, std::string("Fichiers A\0*.a;*.b\0Tous\0*.*\0\0", 29));
}

// What every row must agree with, so that a new row cannot be half made.
TEST(FormatTable, RowsAgreeWithTheirUsers) {
  std::set<std::string> seen;
  for (const FormatRow& row : formatTable()) {
    const std::string ext = row.extension;
    EXPECT_TRUE(seen.insert(ext).second) << ext << " has two rows";
    EXPECT_EQ(ext, asciiLower(ext)) << ext;
    // The editor saves exactly what the Save As dialog offers.
    EXPECT_EQ(row.options != SaveOptionsKind::NotSaved, row.saveType != nullptr) << ext;
    // Something the editor saves has a way to be written.
    if (row.options != SaveOptionsKind::NotSaved) EXPECT_NE(row.writer, FileWriter::None) << ext;
    // Encoders, AMR and playlists name their program; the built-in writers none.
    const bool programWriter =
        row.writer == FileWriter::Encoder || row.writer == FileWriter::Amr || row.writer == FileWriter::Playlist;
    EXPECT_EQ(programWriter, row.encoder != nullptr) << ext;
    // Every decoder a row names has its command line.
    if (row.load.way == LoadWay::Program || row.load.way == LoadWay::Amr)
      EXPECT_TRUE(decoderCommandLine(row.load.component, "p", "s", "o").has_value()) << ext;
    else
      EXPECT_STREQ(row.load.component, "") << ext;
    // The built-in readers show no progress title; every decoding step does.
    EXPECT_EQ(isBuiltInReader(row.load.way) || row.load.way == LoadWay::NotRead, *row.load.caption == '\0') << ext;
    // The Open dialog offers only what is read.
    if (row.inOpenDialog) EXPECT_NE(row.load.way, LoadWay::NotRead) << ext;
    // `trelvox-cli info` names every format the program reads itself.
    EXPECT_EQ(isBuiltInReader(row.load.way), *row.name != '\0') << ext;
  }
}

TEST(FormatTable, LookupIgnoresCaseAndNeedsAnExtension) {
  struct Case {
    const char* text;
    const char* extension;  // of the row found, nullptr: none
  } byExtension[] = {{".MP3", ".mp3"}, {".Aiff", ".aiff"}, {".m3u", ".m3u"}, {"mp3", nullptr}, {"", nullptr}, {".", nullptr}},
    byPath[] = {{"C:\\Son\\A.WAV", ".wav"}, {"/a/b.tar.ogg", ".ogg"}, {"/a.mp3/b", nullptr}, {"/a/.wav", nullptr},
                {"x.mkv", nullptr}};
  auto check = [](const FormatRow* row, const Case& c) {
    if (c.extension)
      EXPECT_STREQ(row ? row->extension : "(none)", c.extension) << c.text;
    else
      EXPECT_EQ(row, nullptr) << c.text;
  };
  for (const Case& c : byExtension) check(formatForExtension(c.text), c);
  for (const Case& c : byPath) check(formatForPath(c.text), c);
}

// The command-line tool writes with the program's own writers; the rest goes to encoders.
TEST(FormatTable, ProgramsOwnWriterByExtension) {
  MemorySettings settings;
  setSettingsStore(&settings);
  tvtest::ScratchDir dir;
  struct Case {
    const char* name;
    bool usable;
  } cases[] = {
      {"a.wav", true},  {"b.AIF", true},  {"c.aiff", true}, {"d.au", true},    {"e.gsm", true},  {"f.vox", true},
      {"g.raw", true},  {"h.snd", true},  {"i.aifc", false}, {"j.mp3", false}, {"k.ogg", false}, {"l.m3u", false},
      {"m.amr", false}, {"n.wma", false}, {"o.xyz", false},  {"noext", false},
  };
  for (const Case& c : cases) EXPECT_EQ(createAudioSink(dir.file(c.name), 8000, 1)->usable(), c.usable) << c.name;
  setSettingsStore(nullptr);
}

TEST(FormatTable, ReadByProgramAndNamed) {
  struct Case {
    const char* path;
    bool builtIn;
  } cases[] = {{"a.wav", true}, {"a.MP3", true}, {"a.aifc", true}, {"a.snd", true}, {"a.vox", true},
               {"a.ogg", false}, {"a.amr", false}, {"a.m3u", false}, {"a", false}};
  for (const Case& c : cases) EXPECT_EQ(isReadByProgram(c.path), c.builtIn) << c.path;
  // A file the program reads itself but cannot look into is named by its row.
  EXPECT_EQ(describeAudioFormat("/nowhere/a.gsm"), "GSM 6.10");
  EXPECT_EQ(describeAudioFormat("/nowhere/a.snd"), "RAW");
  EXPECT_EQ(describeAudioFormat("/nowhere/a.ogg"), "?");
}

}  // namespace
