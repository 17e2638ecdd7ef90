// Bookmarks: their order, names, going to them, renaming, and the side file beside the audio.
#include <gtest/gtest.h>

#include "core/File.h"
#include "document/BookmarkFile.h"
#include "document/Bookmarks.h"
#include "document/MarkBytes.h"
#include "document/Time.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

Bookmark mark(const std::string& name, int32_t ms, uint8_t visits = 1, int32_t last = 0) {
  Bookmark b;
  b.name = name;
  b.documentName = "doc.wav";
  b.positionMs = ms;
  b.visits = visits;
  b.lastVisit = last;
  return b;
}

std::vector<std::string> names(const std::vector<Bookmark>& list) {
  std::vector<std::string> out;
  for (const Bookmark& b : list) out.push_back(b.name);
  return out;
}

AudioDocument docAt(const std::string& name, int32_t rate, int32_t cursor) {
  AudioDocument d;
  d.name = name;
  d.sound.sampleRate = rate;
  d.cursor = cursor;
  return d;
}

}  // namespace

TEST(Bookmarks, InsertedByTimeAndEqualTimesKeepCreationOrder) {
  AudioDocument d = docAt("C:\\son\\voix.wav", 44100, 44100);
  addBookmark(d, "b1", 1000);
  d.cursor = 0;
  addBookmark(d, "b0", 1000);
  d.cursor = 44100;
  addBookmark(d, "b1-second", 1000);
  d.cursor = 88200;
  addBookmark(d, "b2", 1000);
  d.cursor = 44100;
  addBookmark(d, "b1-third", 1000);
  EXPECT_EQ(names(d.bookmarks), (std::vector<std::string>{"b0", "b1", "b1-second", "b1-third", "b2"}));
  EXPECT_EQ(d.bookmarks[1].positionMs, 1000);
  EXPECT_EQ(d.bookmarks[1].documentName, "voix.wav");
  EXPECT_EQ(d.bookmarks[1].visits, 1);
  EXPECT_EQ(d.bookmarks[1].lastVisit, 1000);
  EXPECT_EQ(d.modified, 1);

  d.modified = 0;
  EXPECT_TRUE(hasBookmark(d, "B1-SECOND"));
  EXPECT_FALSE(removeBookmarks(d, "absent"));
  EXPECT_EQ(d.modified, 0);
  EXPECT_TRUE(removeBookmarks(d, "B1"));
  EXPECT_EQ(d.modified, 1);
  EXPECT_EQ(bookmarkCount(d), 4);
}

TEST(Bookmarks, DefaultNamesCutWholeCharacters) {
  // 59 ASCII letters then "é" (two bytes) then more: the cut at 60 characters keeps the whole "é".
  const std::string stem = std::string(59, 'a') + "\xC3\xA9" + "zzz";
  AudioDocument d = docAt("C:\\x\\" + stem + ".wav", 44100, 44100 * 61 + 22050);
  EXPECT_EQ(defaultBookmarkName(d), std::string(59, 'a') + "\xC3\xA9@0:01:01.50");
  EXPECT_TRUE(isValidUtf8(defaultBookmarkName(d)));
  EXPECT_EQ(cutCharacters("\xE2\x82\xAC\xE2\x82\xAC", 1), "\xE2\x82\xAC");
}

TEST(Bookmarks, NameFilterAndDeviceNames) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a:\xC3\xA9", "a"},
      {"***", ""},
      {"x\x01y\x1Fz", "xyz"},
      {"a\"*./:<>?\\|b", "ab"},
      {"Intro 2 (fin)", "Intro 2 (fin)"},
      {std::string(300, 'k'), std::string(259, 'k')},
      {std::string(258, 'k') + "\xC3\xA9" + "mn", std::string(258, 'k') + "m"},
  };
  for (const Case& c : cases) EXPECT_EQ(filterMarkName(c.in), c.out) << c.in;

  for (const char* reserved : {"CON", "prn", "Aux", "nul", "NUL.wav", "com1", "COM9.mp3", "lpt5", "nul .txt"})
    EXPECT_TRUE(isReservedDeviceName(reserved)) << reserved;
  for (const char* fine : {"console", "com10", "com0", "lpt", "null.wav", "nulx", "x.nul", "con1"})
    EXPECT_FALSE(isReservedDeviceName(fine)) << fine;
}

TEST(Bookmarks, NamesCompareWithoutRegardToCaseAsFileNamesDo) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Intro", "INTRO", true},
      {"PREMI\xC3\x88RE.WAV", "premi\xC3\xA8re.wav", true},       // È / è
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", true},        // ÉTÉ / été
      {"\xC5\x92uvre", "\xC5\x93uvre", true},                      // Œ / œ
      {"\xC5\xBD", "\xC5\xBE", true},                              // Ž / ž
      {"\xC5\xB8", "\xC3\xBF", true},                              // Ÿ / ÿ
      {"\xC3\x97", "\xC3\xB7", false},                             // × is not ÷
      {"e", "\xC3\xA9", false},
      {"a\xE2\x82\xAC", "A\xE2\x82\xAC", true},
  };
  for (const Case& c : cases) EXPECT_EQ(sameMarkName(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(Bookmarks, GoingToOneCountsVisitsAndSelectingBetweenTwo) {
  AudioDocument a = docAt("C:\\a.wav", 44100, 0), b = docAt("C:\\b.wav", 8000, 0);
  a.bookmarks = {mark("intro", 500)};
  b.bookmarks = {mark("x", 250), mark("fin", 2000, 7)};
  DocumentList docs{&a, &b};
  b.modified = 0;
  for (int i = 0; i < 2; ++i) {
    BookmarkHit hit = goToBookmark(docs, "X", 5000 + i);
    ASSERT_EQ(hit.doc, &b);
  }
  EXPECT_EQ(b.bookmarks[0].visits, 3);
  EXPECT_EQ(b.bookmarks[0].lastVisit, 5001);
  EXPECT_EQ(b.cursor, 2000);
  EXPECT_EQ(b.selectionStart, 2000);
  EXPECT_EQ(b.selectionEnd, 2000);
  EXPECT_EQ(b.modified, 0);  // a visit is not an edit
  EXPECT_EQ(bookmarkRows(docs)[1].visits, "3");

  ASSERT_TRUE(selectToBookmark(b, "fin", 6000));
  EXPECT_EQ(b.selectionStart, 2000);
  EXPECT_EQ(b.selectionEnd, 16000);
  EXPECT_EQ(b.cursor, 16000);
  EXPECT_EQ(b.bookmarks[1].visits, 8);
  // From a later bookmark back to an earlier one: the range is ordered, the cursor at its end.
  goToBookmark(docs, "fin", 7000);
  ASSERT_TRUE(selectToBookmark(b, "x", 7000));
  EXPECT_EQ(b.selectionStart, 2000);
  EXPECT_EQ(b.selectionEnd, 16000);
  EXPECT_EQ(b.cursor, 16000);
  EXPECT_FALSE(selectToBookmark(b, "intro", 7000));  // another document's
  EXPECT_EQ(goToBookmark(docs, "absent", 1).doc, nullptr);

  // 255 visits and one more wraps to 0.
  a.bookmarks[0].visits = 255;
  goToBookmark(docs, "intro", 1);
  EXPECT_EQ(a.bookmarks[0].visits, 0);
}

TEST(Bookmarks, RenamingFiltersRefusesEmptyAndTakenNames) {
  AudioDocument a = docAt("C:\\a.wav", 44100, 0), b = docAt("C:\\b.wav", 44100, 0);
  a.bookmarks = {mark("un", 1)};
  b.bookmarks = {mark("deux", 2)};
  DocumentList docs{&a, &b};
  std::string got;
  EXPECT_EQ(renameBookmark(docs, "un", "***", &got), BookmarkRename::EmptyName);
  EXPECT_EQ(renameBookmark(docs, "un", "DEUX", &got), BookmarkRename::NameTaken);
  EXPECT_EQ(a.bookmarks[0].name, "un");
  EXPECT_EQ(a.modified, 0);
  EXPECT_EQ(renameBookmark(docs, "un", "r\xC3\xA9:sum\xC3\xA9", &got), BookmarkRename::Renamed);
  EXPECT_EQ(got, "rsum");
  EXPECT_EQ(a.bookmarks[0].name, "rsum");
  EXPECT_EQ(a.modified, 1);
  EXPECT_EQ(b.modified, 0);
  EXPECT_EQ(renameBookmark(docs, "gone", "autre", &got), BookmarkRename::NotFound);
}

TEST(Bookmarks, LastVisitColumn) {
  EXPECT_EQ(lastVisitText(0), "");
  const std::string t = lastVisitText(1700000000);
  ASSERT_EQ(t.size(), 19u) << t;
  for (size_t i : {4u, 7u}) EXPECT_EQ(t[i], '-');
  EXPECT_EQ(t[10], ' ');
  for (size_t i : {13u, 16u}) EXPECT_EQ(t[i], ':');
  EXPECT_TRUE(t.starts_with("2023-11-1")) << t;
}

// ---- the side file ----

TEST(BookmarkFile, SidePathNeverTheDocumentItself) {
  struct Case {
    const char* doc;
    const char* side;
  } cases[] = {
      {"C:\\son\\voix.wav", "C:\\son\\voix.tbm"},
      {"C:\\son\\voix.MP3", "C:\\son\\voix.tbm"},
      {"C:\\son\\voix", "C:\\son\\voix.tbm"},
      {"C:\\son.d\\voix", "C:\\son.d\\voix.tbm"},
      {"C:\\son\\voix.tbm", "C:\\son\\voix.tbm.tbm"},
      {"C:\\son\\voix.TBM", "C:\\son\\voix.TBM.tbm"},
      {"/tmp/a.b.wav", "/tmp/a.b.tbm"},
  };
  for (const Case& c : cases) EXPECT_EQ(bookmarkFilePath(c.doc), c.side) << c.doc;
}

TEST(BookmarkFile, BytesAreTheDocumentedLayout) {
  std::vector<Bookmark> list{mark("A", 0x01020304, 3, -2), mark(std::string(300, 'n'), 7)};
  list[1].documentName = "d\xC3\xA9";
  const std::string bytes = encodeBookmarkFile(list);
  std::string expected = std::string("\x02\x02", 2);
  expected += std::string("\x01" "A" "\x07" "doc.wav", 10);
  expected += std::string("\x04\x03\x02\x01" "\x03" "\xFE\xFF\xFF\xFF", 9);
  expected += std::string("\xFF\x2C\x01\x00\x00", 5) + std::string(300, 'n');
  expected += std::string("\x03" "d\xC3\xA9", 4);
  expected += std::string("\x07\x00\x00\x00" "\x01" "\x00\x00\x00\x00", 9);
  EXPECT_EQ(bytes, expected);
  auto back = decodeBookmarkFile(bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[1].name, std::string(300, 'n'));
  EXPECT_EQ((*back)[1].documentName, "d\xC3\xA9");
  EXPECT_EQ((*back)[0].positionMs, 0x01020304);
  EXPECT_EQ((*back)[0].visits, 3);
  EXPECT_EQ((*back)[0].lastVisit, -2);
}

TEST(BookmarkFile, DamagedOrForeignFilesAreRefusedWhole) {
  const std::string good = encodeBookmarkFile({mark("un", 10), mark("deux", 20)});
  // Every truncation, and one byte too many.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(decodeBookmarkFile(good.substr(0, n))) << n;
  EXPECT_FALSE(decodeBookmarkFile(good + "x"));
  struct Case {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"version 1", std::string("\x01\x00", 2)},
      {"version 3", std::string("\x03\x00", 2)},
      {"version 255", std::string("\xFF\x00", 2)},
      {"count beyond the data", std::string("\x02\x05", 2) + good.substr(2)},
      {"negative long length", std::string("\x02\x01\xFF\xFF\xFF\xFF\xFF", 7)},
      {"huge long length", std::string("\x02\x01\xFF\x00\x00\x00\x40", 7) + std::string(64, 'x')},
      {"invalid UTF-8", std::string("\x02\x01\x02\xC3\x28\x00", 6) + std::string(9, '\0')},
      {"cut character", std::string("\x02\x01\x01\xC3\x00", 5) + std::string(9, '\0')},
  };
  for (const Case& c : cases) EXPECT_FALSE(decodeBookmarkFile(c.bytes)) << c.why;
  auto empty = decodeBookmarkFile(std::string("\x02\x00", 2));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

class BookmarkFileOnDisk : public tvtest::StoreTest {
 protected:
  tvtest::ScratchDir files;  // the user's folder, apart from the block store's
};

TEST_F(BookmarkFileOnDisk, WrittenAfterASaveRemovedWhenNoneAndReadBack) {
  AudioDocument d = docAt(files.file("voix.wav"), 44100, 0);
  tvtest::writeFileBytes(d.name, {1, 2, 3});
  d.bookmarks = {mark("un", 10, 2, 77), mark("deux", 20)};
  EXPECT_EQ(writeBookmarkFile(d), BookmarkFileResult::Written);
  EXPECT_EQ(files.list(), (std::vector<std::string>{"voix.tbm", "voix.wav"}));

  AudioDocument again = docAt(d.name, 44100, 0);
  again.bookmarks = {mark("avant", 1)};
  ASSERT_TRUE(readBookmarkFile(again));  // appended after what is there, in file order
  EXPECT_EQ(names(again.bookmarks), (std::vector<std::string>{"avant", "un", "deux"}));
  EXPECT_EQ(again.bookmarks[1].visits, 2);
  EXPECT_EQ(again.bookmarks[1].lastVisit, 77);

  d.bookmarks.clear();
  EXPECT_EQ(writeBookmarkFile(d), BookmarkFileResult::Removed);
  EXPECT_EQ(files.list(), (std::vector<std::string>{"voix.wav"}));
  EXPECT_EQ(writeBookmarkFile(d), BookmarkFileResult::NothingToDo);
}

TEST_F(BookmarkFileOnDisk, ADocumentNamedLikeASideFileKeepsItsAudio) {
  for (const char* name : {"son.tbm", "son"}) {
    AudioDocument d = docAt(files.file(name), 44100, 0);
    tvtest::writeFileBytes(d.name, {9, 9, 9, 9});
    d.bookmarks = {mark("un", 1)};
    EXPECT_EQ(writeBookmarkFile(d), BookmarkFileResult::Written);
    d.bookmarks.clear();
    EXPECT_EQ(writeBookmarkFile(d), BookmarkFileResult::Removed);
    EXPECT_EQ(tvtest::readFileBytes(d.name), (std::vector<uint8_t>{9, 9, 9, 9})) << name;
    AudioDocument reader = docAt(d.name, 44100, 0);
    EXPECT_FALSE(readBookmarkFile(reader));
    removeFile(d.name);
  }
}

TEST_F(BookmarkFileOnDisk, TooManyOrUnreadableFiles) {
  AudioDocument d = docAt(files.file("v.wav"), 44100, 0);
  tvtest::writeFileBytes(files.file("v.tbm"), {2, 1, 0});  // truncated: ignored, the old file stays
  d.bookmarks.resize(256, mark("m", 1));
  EXPECT_EQ(writeBookmarkFile(d), BookmarkFileResult::TooMany);
  EXPECT_EQ(tvtest::readFileBytes(files.file("v.tbm")), (std::vector<uint8_t>{2, 1, 0}));
  AudioDocument r = docAt(d.name, 44100, 0);
  EXPECT_FALSE(readBookmarkFile(r));
  EXPECT_TRUE(r.bookmarks.empty());
  EXPECT_NE(bookmarkFileMessage(BookmarkFileResult::TooMany, "v.tbm").find("255"), std::string::npos);
}
