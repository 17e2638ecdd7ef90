// The names of both trees of an ISO image, numbered names in a folder, labels and ISO 9660 order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cd/IsoNames.h"

namespace {

using tv::FolderNames;

struct NameCase {
  const char* source;
  bool folder;
  const char* primary;
  const char16_t* joliet;
};

// Each row is named in a folder of its own.
const NameCase kSingleNames[] = {
    {"readme.txt", false, "README.TXT;1", u"readme.txt"},
    {"README", false, "README;1", u"README"},
    {"Long File Name.wave", false, "LONGFILE.WAV;1", u"Long File Name.wave"},
    {"\xE6\x97\xA5\xE6\x9C\xAC.wav", false, "_.WAV;1", u"\u65E5\u672C.wav"},       // nothing of the base is kept
    {"\xC3\xA9t\xC3\xA9.mp3", false, "T.MP3;1", u"\u00E9t\u00E9.mp3"},              // accents dropped, not widened bytes
    {".profile", false, "PROFILE;1", u".profile"},
    {"archive.tar.gz", false, "ARCHIVET.GZ;1", u"archive.tar.gz"},
    {"a;b.txt", false, "AB.TXT;1", u"a_b.txt"},                                     // ';' separates the version
    {"why?*:\\.txt", false, "WHY.TXT;1", u"why____.txt"},
    {"file.\xE2\x82\xAC", false, "FILE;1", u"file.\u20AC"},                         // no extension left: no dot
    {"\xE2\x82\xAC" "uro\xE2\x80\x99s.txt", false, "UROS.TXT;1", u"\u20ACuro\u2019s.txt"},
    {"\xF0\x9D\x84\x9E.txt", false, "_.TXT;1", u"_.txt"},                          // outside UCS-2
    {"\xFF\xFE.txt", false, "_.TXT;1", u"__.txt"},                                  // not UTF-8
    {"name.longextension", false, "NAME.LON;1", u"name.long"},
    {"My.Folder", true, "MY.FOL", u"My.Fold"},  // folders take the same treatment of a dot
    {"Sons", true, "SONS", u"Sons"},
};

TEST(IsoNames, EachNameInBothTrees) {
  for (const NameCase& c : kSingleNames) {
    FolderNames names;
    std::string primary;
    std::u16string joliet;
    ASSERT_TRUE(names.primary(c.source, c.folder, primary)) << c.source;
    ASSERT_TRUE(names.joliet(c.source, joliet)) << c.source;
    EXPECT_EQ(primary, c.primary) << c.source;
    EXPECT_EQ(joliet, std::u16string(c.joliet)) << c.source;
  }
}

TEST(IsoNames, LongJolietNamesFitTheirField) {
  const std::string base(70, 'b');
  FolderNames names;
  std::u16string first, second, third;
  ASSERT_TRUE(names.joliet(base + "x.flac", first));
  ASSERT_TRUE(names.joliet(base + "y.flac", second));  // the same first 58 characters
  ASSERT_TRUE(names.joliet(base + "z.flac", third));
  EXPECT_EQ(first, std::u16string(58, u'b') + u".flac");
  EXPECT_EQ(second, std::u16string(56, u'b') + u"~2.flac");
  EXPECT_EQ(third, std::u16string(56, u'b') + u"~3.flac");
  for (const auto& n : {first, second, third}) EXPECT_LE(n.size(), 64u);
}

struct SequenceCase {
  const char* source;
  bool folder;
  const char* primary;
  const char16_t* joliet;
};

// Rows named one after the other in the same folder: a name taken gets the next free number.
const SequenceCase kOneFolder[] = {
    {"LongFileNameOne.txt", false, "LONGFILE.TXT;1", u"LongFileNameOne.txt"},
    {"LongFileNameTwo.txt", false, "LONGFIL2.TXT;1", u"LongFileNameTwo.txt"},
    {"LongFileNameThree.txt", false, "LONGFIL3.TXT;1", u"LongFileNameThree.txt"},
    {"Case.txt", false, "CASE.TXT;1", u"Case.txt"},
    {"case.txt", false, "CASE2.TXT;1", u"case~2.txt"},  // Windows tells no case apart
    {"CASE.TXT", false, "CASE3.TXT;1", u"CASE~3.TXT"},
    {"x", true, "X", u"x"},
    {"X", false, "X2;1", u"X~2"},                       // a folder "X" and a file "X;1" read alike
    {"a;1", false, "A1;1", u"a_1"},
    {"a_1", false, "A_1;1", u"a_1~2"},
};

TEST(IsoNames, NamesTakenInAFolderAreNumbered) {
  FolderNames names;
  for (const SequenceCase& c : kOneFolder) {
    std::string primary;
    std::u16string joliet;
    ASSERT_TRUE(names.primary(c.source, c.folder, primary)) << c.source;
    ASSERT_TRUE(names.joliet(c.source, joliet)) << c.source;
    EXPECT_EQ(primary, c.primary) << c.source;
    EXPECT_EQ(joliet, std::u16string(c.joliet)) << c.source;
  }
}

TEST(IsoNames, NumberingStopsAt1999WithinEightCharacters) {
  FolderNames names;
  std::string name;
  for (int i = 1; i <= 1999; ++i) {
    ASSERT_TRUE(names.primary("Recording.wav", false, name)) << i;
    ASSERT_LE(name.find('.'), 8u) << name;
  }
  EXPECT_EQ(name, "RECO1999.WAV;1");
  EXPECT_FALSE(names.primary("recording.wav", false, name));  // refused, never a duplicate
  EXPECT_TRUE(names.primary("other.wav", false, name));
}

TEST(IsoNames, VolumeLabels) {
  EXPECT_EQ(tv::primaryVolumeLabel("ma compil-2 sons"), "MA COMPIL2 SONS                 ");
  EXPECT_EQ(tv::primaryVolumeLabel("abcdefghijklmnopqrstuvwxyz0123456789"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  EXPECT_EQ(tv::primaryVolumeLabel(""), std::string(32, ' '));
  EXPECT_EQ(tv::jolietVolumeLabel("Trelvox Test Label 0123456789 AB"), u"Trelvox Test Lab");  // 16 characters
  EXPECT_EQ(tv::jolietVolumeLabel("\xC3\x89t\xC3\xA9;2"), u"\u00C9t\u00E9_2");
}

TEST(IsoNames, Iso9660Order) {
  const std::vector<std::string> sorted = {"A;1", "A.B;1", "A.TXT;1", "AB.TXT;1", "A_", "B", "B1", "B_.X;1", "README;1", "README.TXT;1"};
  for (size_t i = 0; i < sorted.size(); ++i)
    for (size_t j = 0; j < sorted.size(); ++j)
      EXPECT_EQ(tv::isoNameLess(sorted[i], sorted[j]), i < j) << sorted[i] << " / " << sorted[j];
}

}  // namespace
