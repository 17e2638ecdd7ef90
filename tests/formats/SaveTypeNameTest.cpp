// The Save As dialog's name against its chosen type: the literal types below are the dialog's
// list, so a reordered table shows up here as well.
#include <gtest/gtest.h>

#include "formats/FormatTable.h"
#include "formats/SaveTypeName.h"

using namespace tv;

namespace {

// The dialog's positions of the types the cases use (checked against the table below).
constexpr int kWav = 1, kMp3 = 2, kOgg = 3, kFlac = 4, kAac = 5, kAiff = 7, kRaw = 11;

TEST(SaveTypeName, TheTypesSitWhereTheCasesExpectThem) {
  const auto& types = saveFileTypes();
  ASSERT_GT(types.size(), static_cast<size_t>(kRaw));
  const std::pair<int, const char*> where[] = {
      {kWav, "*.wav"}, {kMp3, "*.mp3"}, {kOgg, "*.ogg"}, {kFlac, "*.flac"}, {kAac, "*.m4a;*.aac"},
      {kAiff, "*.aif;*.aiff"}, {kRaw, "*.raw"}};
  for (const auto& [index, patterns] : where) EXPECT_EQ(types[index - 1].patterns, patterns) << index;
  EXPECT_EQ(types.back().patterns, "*.*");
}

TEST(SaveTypeName, TheNameFollowsTheChosenType) {
  const int everyFile = static_cast<int>(saveFileTypes().size());
  struct Case {
    const char* name;
    int type;
    const char* expected;
  };
  const Case cases[] = {
      // Another format's extension is replaced, whatever its case.
      {"chanson.wav", kMp3, "chanson.mp3"},
      {"chanson.WAV", kMp3, "chanson.mp3"},
      {"chanson.mp3", kWav, "chanson.wav"},
      {"chanson.mp3", kFlac, "chanson.flac"},
      {"C:\\Mes sons\\prise.flac", kOgg, "C:\\Mes sons\\prise.ogg"},
      {"prise.aiff", kAac, "prise.m4a"},
      // An extension the type lists stays, in the case it was typed in.
      {"chanson.MP3", kMp3, "chanson.MP3"},
      {"chanson.aac", kAac, "chanson.aac"},
      {"chanson.aiff", kAiff, "chanson.aiff"},
      {"chanson.aif", kAiff, "chanson.aif"},
      // No extension, or one no format knows: the type's extension is added.
      {"chanson", kMp3, "chanson.mp3"},
      {"prise.2", kWav, "prise.2.wav"},
      {"C:\\dossier.v2\\prise", kRaw, "C:\\dossier.v2\\prise.raw"},
      {"chanson.", kMp3, "chanson.mp3"},
      // Every file: the typed name decides. Nothing typed: nothing to change.
      {"chanson.wav", everyFile, "chanson.wav"},
      {"chanson", everyFile, "chanson"},
      {"", kMp3, ""},
      // A type the dialog does not have leaves the name alone.
      {"chanson.wav", 0, "chanson.wav"},
      {"chanson.wav", everyFile + 1, "chanson.wav"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nameForSaveType(c.name, c.type), c.expected) << c.name << " as type " << c.type;
}

TEST(SaveTypeName, ATypeLeftAsTheDialogOpenedLetsTheTypedExtensionDecide) {
  struct Case {
    const char* name;
    int type;
    const char* expected;
  };
  const Case cases[] = {
      {"chanson.mp3", kWav, "chanson.mp3"},  // typed over the WAV type the dialog opened with
      {"chanson.FLAC", kMp3, "chanson.FLAC"},
      {"chanson.wav", kWav, "chanson.wav"},
      {"chanson", kMp3, "chanson.mp3"},      // nothing typed after the name: the type's extension
      {"prise.2", kWav, "prise.2.wav"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(nameForSaveType(c.name, c.type, false), c.expected) << c.name << " as type " << c.type;
}

}  // namespace
