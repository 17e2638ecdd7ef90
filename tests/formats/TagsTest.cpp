// Tags in MP3 and WAV files: the ID3v1.1 block, ID3v2 text frames, RIFF INFO entries and the DISP
// title, read and written byte for byte, and hostile sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "core/File.h"
#include "formats/Id3Tags.h"
#include "formats/SaveDispatch.h"
#include "formats/TagDialog.h"
#include "formats/TagDialogIds.h"
#include "formats/Tags.h"
#include "formats/WavFormat.h"
#include "formats/WavTags.h"
#include "formats/WavWriter.h"
#include "support/TestSupport.h"

using namespace tv;
using namespace std::string_literals;
using tvtest::ScratchDir;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the whole file into bytes; a file that cannot be opened yields an empty vector, because
// the stream iterator starts at its end.
Bytes readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Creates or truncates the file and writes the bytes as they are, so each case starts from exactly
// the file it builds.
void writeAll(const std::string& path, const Bytes& b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
void append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
// Least significant byte first, as RIFF sizes are stored: 14 becomes 0E 00 00 00.
void appendLe32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The top byte is widened to uint32_t before the shift by 24, so a byte of 0x80 or more does not
// shift into an int's sign bit.
uint32_t le32At(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24; }
// Takes n raw bytes, zeros included, so a terminator or pad byte can be compared as part of the
// expected string.
std::string textAt(const Bytes& b, size_t at, size_t n) { return std::string(b.begin() + at, b.begin() + at + n); }

// A WAV file as the program saves it: 16-bit (or 8-bit) PCM of broadband noise.
std::string savedWav(const ScratchDir& dir, const std::string& name, int bits = 16, int32_t frames = 1001) {
  // With 8-bit mono samples, 1001 frames give 1001 data bytes, an odd count. The odd-data test
  // relies on this; at 16 bits the count doubles to 2002.
  const std::string path = dir.file(name);
  SinkRef sink = CreateWavSink(WavFormat::pcm(8000, 1, bits), path);
  const auto samples = tvtest::noise(frames, 1, 7);
  sink->write(samples.data(), frames);
  EXPECT_TRUE(sink->finish());
  return path;
}

// A RIFF WAVE file made of the given chunks after a minimal fmt and data chunk.
Bytes wavWith(const Bytes& chunks, uint32_t dataBytes = 4) {
  // The RIFF size is written as 0 here and patched once every chunk is in place.
  Bytes b;
  append(b, "RIFF");
  appendLe32(b, 0);
  append(b, "WAVEfmt ");
  appendLe32(b, 16);
  const uint8_t fmt[16] = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
  b.insert(b.end(), fmt, fmt + 16);
  append(b, "data");
  appendLe32(b, dataBytes);
  // The data bytes are not padded, so an odd dataBytes such as 5 puts the chunks that follow
  // directly after odd data, as in the unpadded case.
  b.insert(b.end(), dataBytes, 0x80);
  b.insert(b.end(), chunks.begin(), chunks.end());
  // The RIFF size counts everything after the "RIFF" identifier and the size field itself, hence
  // the 8.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}
// The size field holds the unpadded body length, and the pad byte follows only when it is asked
// for. A 3-byte body gives 8 + 3 + 1 = 12 bytes, with a size of 3.
Bytes chunk(const std::string& id, const Bytes& body, bool pad = true) {
  Bytes b;
  append(b, id);
  appendLe32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (pad && (body.size() & 1)) b.push_back(0);
  return b;
}
// The text is stored with its terminating zero. entry("IART", "A") has a body of 2 bytes and takes
// 10 bytes in all.
Bytes entry(const std::string& id, const std::string& text) {
  Bytes body(text.begin(), text.end());
  body.push_back(0);
  return chunk(id, body);
}
Bytes infoList(const std::vector<Bytes>& entries) {
  Bytes body;
  append(body, "INFO");
  for (const Bytes& e : entries) body.insert(body.end(), e.begin(), e.end());
  return chunk("LIST", body);
}
// The body is the 4-byte type followed by zero-terminated text. disp(1, "Hello") has a body of 4 +
// 6 = 10 bytes, the size the title test expects.
Bytes disp(uint32_t type, const std::string& text) {
  Bytes body;
  appendLe32(body, type);
  append(body, text);
  body.push_back(0);
  return chunk("DISP", body);
}

// The block is 128 bytes, all zero except what is set here. It holds "TAG", a title of up to 30
// bytes at offset 3, "Artist" at 33, "1999" at 93, and 28 'c' bytes from 97. The three trailing
// bytes at 125, 126 and 127 are chosen by the caller.
Bytes id3v1Block(const std::string& title, uint8_t b125, uint8_t b126, uint8_t genre) {
  Bytes b(128, 0);
  std::memcpy(b.data(), "TAG", 3);
  std::memcpy(b.data() + 3, title.data(), std::min<size_t>(30, title.size()));
  std::memcpy(b.data() + 33, "Artist", 6);
  std::memcpy(b.data() + 93, "1999", 4);
  std::memset(b.data() + 97, 'c', 28);
  b[125] = b125;
  b[126] = b126;
  b[127] = genre;
  return b;
}

}  // namespace

// Setting the same key twice keeps one entry with the later value. The 300 "é" characters are 600
// UTF-8 bytes, and they are cut to kTagValueLimit characters of two bytes each.
TEST(TagList, SetReplacesAndCutsToTheLimitOnCharacterBoundaries) {
  TagList tags;
  setTag(tags, kTagTitle, "a");
  setTag(tags, kTagTitle, "b");
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(getTag(tags, kTagTitle), "b");
  EXPECT_EQ(getTag(tags, kTagArtist), "");
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "é";
  setTag(tags, kTagComment, accents);
  EXPECT_EQ(getTag(tags, kTagComment).size(), 2 * kTagValueLimit);
  // "€" has no Latin-1 byte, so it becomes '?', while "é" maps to its single byte.
  EXPECT_EQ(utf8ToLatin1("é€x"), "\xE9?x");
  EXPECT_EQ(latin1ToUtf8("\xE9"), "é");
}

// Genre numbers 0 to 147 have names and 148 has none. Name lookup ignores case but not a trailing
// space. An assignment splits at its first '=' and upper-cases the key, and it is refused for a
// key it does not know or for text with no '='.
TEST(TagList, GenreNamesAndAssignments) {
  EXPECT_STREQ(genreName(0), "Blues");
  EXPECT_STREQ(genreName(8), "Jazz");
  EXPECT_STREQ(genreName(147), "Synthpop");
  EXPECT_EQ(genreName(148), nullptr);
  EXPECT_EQ(genreNumber("jazz"), 8);
  EXPECT_EQ(genreNumber("Polka "), -1);
  EXPECT_EQ(parseTagAssignment("artist=A=B")->second, "A=B");
  EXPECT_EQ(parseTagAssignment("artist=A=B")->first, "ARTIST");
  EXPECT_FALSE(parseTagAssignment("COMPOSER=x"));
  EXPECT_FALSE(parseTagAssignment("TITLE"));
}

TEST(Id3v1, ReadsFieldsTrackAndGenre) {
  struct Case {
    const char* what;
    Bytes block;
    std::string title, comment, track, genre;
  } cases[] = {
      {"v1.1 with a track", id3v1Block("Hello", 0, 7, 147), "Hello", std::string(28, 'c'), "7", "Synthpop"},
      {"v1.0: 29 comment characters", id3v1Block("Hello", 'c', 'c', 8), "Hello", std::string(29, 'c'), "", "Jazz"},
      {"zero track byte is no track", id3v1Block("Hello", 0, 0, 0), "Hello", std::string(28, 'c'), "", "Blues"},
      {"genre beyond the list as its number", id3v1Block("Hello", 0, 1, 200), "Hello", std::string(28, 'c'), "1", "200"},
      {"30-character title: 29 taken", id3v1Block(std::string(30, 'T'), 0, 1, 255), std::string(29, 'T'),
       std::string(28, 'c'), "1", "255"},
  };
  // Each case fills a fresh list, so tags from an earlier block cannot leak into the next one.
  for (const Case& c : cases) {
    TagList tags;
    ASSERT_TRUE(parseId3v1(c.block.data(), tags)) << c.what;
    EXPECT_EQ(getTag(tags, kTagTitle), c.title) << c.what;
    EXPECT_EQ(getTag(tags, kTagArtist), "Artist") << c.what;
    EXPECT_EQ(getTag(tags, kTagDate), "1999") << c.what;
    EXPECT_EQ(getTag(tags, kTagComment), c.comment) << c.what;
    EXPECT_EQ(getTag(tags, kTagTrack), c.track) << c.what;
    EXPECT_EQ(getTag(tags, kTagGenre), c.genre) << c.what;
  }
  // Changing the first identifier byte makes the block not a tag. The parse must then fail and
  // leave the list empty.
  Bytes notTag = id3v1Block("x", 0, 1, 1);
  notTag[0] = 'X';
  TagList none;
  EXPECT_FALSE(parseId3v1(notTag.data(), none));
  EXPECT_TRUE(none.empty());
}

// Fields hold 30 bytes, and the title keeps its last byte zero, so 40 'N' leave 29. The comment
// stops at 28 bytes plus a zero, which frees byte 126 for the track. Track 300 is clamped to 255,
// and "20245" keeps only its first four digits.
TEST(Id3v1, WritesFieldsKeepsWhatIsEmptyAndClampsNumbers) {
  Bytes block = id3v1Block("Old title", 0, 9, 17);
  TagList tags{{kTagTitle, std::string(40, 'N')}, {kTagArtist, ""}, {kTagGenre, "jazz"}, {kTagTrack, "300"},
               {kTagComment, std::string(40, 'k')}, {kTagDate, "20245"}};
  fillId3v1(tags, block.data());
  EXPECT_EQ(textAt(block, 3, 30), std::string(29, 'N') + '\0');
  EXPECT_EQ(textAt(block, 33, 7), std::string("Artist") + '\0');  // empty value: old bytes stay
  EXPECT_EQ(textAt(block, 93, 4), "2024");
  EXPECT_EQ(textAt(block, 97, 29), std::string(28, 'k') + '\0');
  EXPECT_EQ(block[126], 255);
  EXPECT_EQ(block[127], 8);
  // An unknown genre name keeps the previous genre byte (8). A track of "12/20" stores the number
  // before the slash.
  TagList unknown{{kTagGenre, "No such genre"}, {kTagTrack, "12/20"}};
  fillId3v1(unknown, block.data());
  EXPECT_EQ(block[127], 8);
  EXPECT_EQ(block[126], 12);
  // A numeric genre beyond the one-byte range is clamped to 255, as the track is.
  TagList numbered{{kTagGenre, "999"}};
  fillId3v1(numbered, block.data());
  EXPECT_EQ(block[127], 255);
}

TEST(Id3v1, FileGetsOneBlockAppendedThenRewrittenInPlace) {
  ScratchDir dir;
  // The sizes include an empty file and 127 bytes, one short of a block. Files shorter than 128
  // bytes must still get a block appended, not be taken for one.
  for (size_t size : {size_t{0}, size_t{5}, size_t{127}, size_t{4000}}) {
    const std::string path = dir.file("a" + std::to_string(size) + ".mp3");
    Bytes audio(size);
    for (size_t i = 0; i < size; ++i) audio[i] = static_cast<uint8_t>(i * 31 + 7);
    writeAll(path, audio);
    TagList tags{{kTagTitle, "Titre"}, {kTagArtist, "Émile"}};
    ASSERT_EQ(WriteFileTags(tags, path), TagWriteResult::Written);
    setTag(tags, kTagTitle, "Second");
    // The second write must find the block the first one appended and rewrite it, so the file
    // grows by 128 bytes only once.
    ASSERT_EQ(WriteFileTags(tags, path), TagWriteResult::Written);
    const Bytes out = readAll(path);
    ASSERT_EQ(out.size(), size + 128) << size;
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), out.begin())) << size;
    TagList back;
    ASSERT_TRUE(ReadFileTags(back, path));
    EXPECT_EQ(getTag(back, kTagTitle), "Second");
    EXPECT_EQ(getTag(back, kTagArtist), "Émile");
    EXPECT_EQ(out[size + 33], 0xC9);  // single-byte text in the file
  }
}

// Reading or writing a missing file fails without creating it, and the directory stays empty. An
// .ogg file is reported as not tagged and its bytes are left unchanged.
TEST(TagFiles, ReadingNeverCreatesAndOtherExtensionsAreLeftAlone) {
  ScratchDir dir;
  TagList tags;
  EXPECT_FALSE(ReadFileTags(tags, dir.file("missing.mp3")));
  EXPECT_FALSE(ReadFileTags(tags, dir.file("missing.wav")));
  EXPECT_EQ(WriteFileTags({{kTagTitle, "x"}}, dir.file("missing.wav")), TagWriteResult::Failed);
  EXPECT_EQ(WriteFileTags({{kTagTitle, "x"}}, dir.file("missing.mp3")), TagWriteResult::Failed);
  EXPECT_TRUE(dir.list().empty());
  writeAll(dir.file("x.ogg"), Bytes(200, 1));
  EXPECT_EQ(WriteFileTags({{kTagTitle, "x"}}, dir.file("x.ogg")), TagWriteResult::NotTagged);
  EXPECT_EQ(readAll(dir.file("x.ogg")), Bytes(200, 1));
}

TEST(WavTags, FiveLetterTitleAndOneLetterArtistEndTheFileAsExpected) {
  ScratchDir dir;
  const std::string path = savedWav(dir, "t.wav");
  const Bytes audio = readAll(path);
  ASSERT_EQ(WriteFileTags({{kTagTitle, "Hello"}, {kTagArtist, "A"}}, path), TagWriteResult::Written);
  const Bytes out = readAll(path);
  // The LIST takes 8 + 4 ("INFO") + 10 (IART entry) = 22 bytes and the DISP takes 8 + 10 = 18,
  // both appended after the audio.
  ASSERT_EQ(out.size(), audio.size() + 22 + 18);
  // Everything from byte 8 on is compared; only the RIFF size field before it may change.
  EXPECT_TRUE(std::equal(audio.begin() + 8, audio.end(), out.begin() + 8));
  const size_t at = audio.size();
  EXPECT_EQ(textAt(out, at, 4), "LIST");
  // The LIST size 14 is the 4 bytes of "INFO" plus the 10-byte entry.
  EXPECT_EQ(le32At(out, at + 4), 14u);
  EXPECT_EQ(textAt(out, at + 8, 8), "INFOIART");
  EXPECT_EQ(le32At(out, at + 16), 2u);
  EXPECT_EQ(textAt(out, at + 20, 2), std::string("A") + '\0');
  EXPECT_EQ(textAt(out, at + 22, 4), "DISP");
  EXPECT_EQ(le32At(out, at + 26), 10u);
  EXPECT_EQ(le32At(out, at + 30), 1u);
  EXPECT_EQ(textAt(out, at + 34, 6), std::string("Hello") + '\0');
  // The RIFF size must cover the appended chunks, or readers would stop at the old end.
  EXPECT_EQ(le32At(out, 4), out.size() - 8);

  // The same lengths again: both reused in place.
  ASSERT_EQ(WriteFileTags({{kTagTitle, "World"}, {kTagArtist, "B"}}, path), TagWriteResult::Written);
  Bytes again = readAll(path);
  ASSERT_EQ(again.size(), out.size());
  EXPECT_EQ(textAt(again, at + 12, 4), "IART");
  EXPECT_EQ(textAt(again, at + 20, 1), "B");
  EXPECT_EQ(textAt(again, at + 34, 5), "World");

  // A longer artist: a second list, the old entry left blank.
  ASSERT_EQ(WriteFileTags({{kTagArtist, "Bob"}}, path), TagWriteResult::Written);
  const Bytes longer = readAll(path);
  // The old entry's identifier is overwritten with spaces, so readers no longer map it to the
  // artist.
  EXPECT_EQ(textAt(longer, at + 12, 4), "    ");
  // The new LIST follows the old LIST and the DISP (22 + 18 bytes). Its size of 16 is 4 for "INFO"
  // plus 8 plus the 4 bytes of "Bob" and its zero.
  EXPECT_EQ(textAt(longer, at + 40, 16), "LIST\x10\0\0\0INFOIART"s);
  EXPECT_EQ(le32At(longer, 4), longer.size() - 8);
  TagList back;
  ASSERT_TRUE(ReadFileTags(back, path));
  EXPECT_EQ(getTag(back, kTagArtist), "Bob");
  EXPECT_EQ(getTag(back, kTagTitle), "World");  // the file's own title is kept
}

// The adtl list's label and the unmapped ISFT entry must not become tags, which is why exactly 7
// are expected.
TEST(WavTags, ReadsEveryMappedIdentifierAndSkipsOtherChunks) {
  Bytes labels;
  append(labels, "adtl");
  const Bytes label = entry("labl", "not a tag");
  labels.insert(labels.end(), label.begin(), label.end());
  // The lambda builds all the chunks in file order: the adtl LIST first, then the INFO LIST, then
  // the DISP.
  const Bytes file = wavWith([&] {
    Bytes c = chunk("LIST", labels);
    const Bytes info = infoList({entry("IART", "Artiste"), entry("INAM", "Album"), entry("IPRD", "Produit"),
                                 entry("ICOP", "2001"), entry("IGNR", "Rock"), entry("ITRK", "4"),
                                 entry("ICMT", "Remarque"), entry("ISFT", "x")});
    c.insert(c.end(), info.begin(), info.end());
    const Bytes d = disp(1, "Le titre");
    c.insert(c.end(), d.begin(), d.end());
    return c;
  }());
  ScratchDir dir;
  writeAll(dir.file("a.wav"), file);
  TagList tags;
  ASSERT_TRUE(ReadFileTags(tags, dir.file("a.wav")));
  EXPECT_EQ(getTag(tags, kTagArtist), "Artiste");
  EXPECT_EQ(getTag(tags, kTagAlbum), "Album");  // INAM holds the album
  EXPECT_EQ(getTag(tags, kTagTitle), "Le titre");  // DISP after IPRD wins on load
  EXPECT_EQ(getTag(tags, kTagDate), "2001");
  EXPECT_EQ(getTag(tags, kTagGenre), "Rock");
  EXPECT_EQ(getTag(tags, kTagTrack), "4");
  EXPECT_EQ(getTag(tags, kTagComment), "Remarque");
  EXPECT_EQ(tags.size(), 7u);
}

// Every case is both read and then written over, so a malformed size must neither crash the reader
// nor let a write damage the file.
TEST(WavTags, HostileSizesAndTypesAreBoundedByTheFile) {
  const std::string longText(600, 'L');
  struct Case {
    const char* what;
    Bytes chunks;
    std::string artist, title;
  } cases[] = {
      {"picture DISP is no title", disp(8, "\x28\0\0\0\x01\x02"s), "", ""},
      {"DISP of size 3", chunk("DISP", Bytes{1, 0, 0}), "", ""},
      {"text cut to the tag length", infoList({entry("IART", longText)}), std::string(259, 'L'), ""},
      {"entry running past the list ends the walk",
       [] {
         // INAM claims 1000 bytes but only 2 follow. The walk stops there and keeps the IART read
         // before it.
         Bytes body;
         append(body, "INFO");
         const Bytes good = entry("IART", "Ok");
         body.insert(body.end(), good.begin(), good.end());
         append(body, "INAM");
         appendLe32(body, 1000);
         append(body, "xx");
         return chunk("LIST", body);
       }(),
       "Ok", ""},
      {"odd entry at the end of the list",
       [] {
         // The entry is 3 bytes long with no pad of its own. chunk() pads the list body of 15
         // bytes, so the file stays well formed.
         Bytes body;
         append(body, "INFO");
         append(body, "IART");
         appendLe32(body, 3);
         append(body, "abc");
         return chunk("LIST", body);  // the list's pad is the entry's
       }(),
       "abc", ""},
      {"LIST larger than the file", [] {
         // The chunk is built by hand because its claimed size of 0x7FFFFFF0 runs far past the end
         // of the file. The entry that really is there must still be read.
         Bytes c;
         append(c, "LIST");
         appendLe32(c, 0x7FFFFFF0);
         append(c, "INFO");
         const Bytes e = entry("IART", "Seen");
         c.insert(c.end(), e.begin(), e.end());
         return c;
       }(), "Seen", ""},
      {"unterminated DISP text", chunk("DISP", Bytes{1, 0, 0, 0, 'a', 'b'}), "", "ab"},
      {"negative size ends the walk", [] {
         // A size with the top bit set reads as negative when taken as signed. The walk must stop,
         // so the DISP after it is never seen.
         Bytes c;
         append(c, "junk");
         appendLe32(c, 0x80000000u);
         const Bytes d = disp(1, "never");
         c.insert(c.end(), d.begin(), d.end());
         return c;
       }(), "", ""},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    // Each case reuses the same path; writeAll truncates it, so no earlier case's bytes remain.
    const std::string path = dir.file("h.wav");
    writeAll(path, wavWith(c.chunks));
    TagList tags;
    ReadFileTags(tags, path);
    EXPECT_EQ(getTag(tags, kTagArtist), c.artist) << c.what;
    EXPECT_EQ(getTag(tags, kTagTitle), c.title) << c.what;
    // Writing over the same file never breaks it: the tags read back.
    const TagList mine{{kTagArtist, "Moi"}, {kTagTitle, "Titre"}};
    // A write may be refused on a damaged file. The read-back is checked only when the write
    // reports Written.
    if (WriteFileTags(mine, path) == TagWriteResult::Written) {
      TagList back;
      ReadFileTags(back, path);
      EXPECT_EQ(getTag(back, kTagArtist), "Moi") << c.what;
    }
  }
  // A picture DISP is never overwritten by a title of matching size.
  const std::string path = dir.file("p.wav");
  // Type 8 marks a picture DISP. Its 5-byte text has the same length as the new title, which would
  // tempt a reuse in place.
  writeAll(path, wavWith(disp(8, "ABCDE")));
  const Bytes before = readAll(path);
  ASSERT_EQ(WriteFileTags({{kTagTitle, "Vwxyz"}}, path), TagWriteResult::Written);
  const Bytes after = readAll(path);
  // The old bytes must be unchanged; the title goes somewhere else in the file, and only the RIFF
  // size before byte 8 may differ.
  EXPECT_TRUE(std::equal(before.begin() + 8, before.end(), after.begin() + 8));
}

TEST(WavTags, OddDataIsPaddedBeforeTagsAndAMissingPadIsTolerated) {
  ScratchDir dir;
  // 1001 8-bit frames make the data chunk odd; the assertion below checks that the whole file is
  // odd too.
  const std::string path = savedWav(dir, "odd.wav", 8, 1001);
  const Bytes audio = readAll(path);
  ASSERT_EQ(audio.size() & 1, 1u);
  ASSERT_EQ(WriteFileTags({{kTagArtist, "A"}}, path), TagWriteResult::Written);
  const Bytes out = readAll(path);
  // A zero pad byte is written first, so the LIST starts on an even offset, one byte after the old
  // end.
  EXPECT_EQ(out[audio.size()], 0);
  EXPECT_EQ(textAt(out, audio.size() + 1, 4), "LIST");
  EXPECT_EQ(le32At(out, 4), out.size() - 8);
  TagList back;
  ASSERT_TRUE(ReadFileTags(back, path));
  EXPECT_EQ(getTag(back, kTagArtist), "A");

  // Another writer's file with the LIST right after odd data.
  Bytes unpadded = wavWith({}, 5);
  const Bytes list = infoList({entry("IART", "Sans pad")});
  unpadded.insert(unpadded.end(), list.begin(), list.end());
  writeAll(dir.file("u.wav"), unpadded);
  TagList u;
  ASSERT_TRUE(ReadFileTags(u, dir.file("u.wav")));
  EXPECT_EQ(getTag(u, kTagArtist), "Sans pad");
}

namespace {
// The header is "ID3", the major version, revision 0, the flags, and the frames' length as four
// 7-bit groups. For example 200 becomes 00 00 01 48.
Bytes id3v2(int major, uint8_t flags, const Bytes& frames) {
  Bytes b;
  append(b, "ID3");
  b.push_back(static_cast<uint8_t>(major));
  b.push_back(0);
  b.push_back(flags);
  const uint32_t n = static_cast<uint32_t>(frames.size());
  for (int shift : {21, 14, 7, 0}) b.push_back(static_cast<uint8_t>((n >> shift) & 0x7F));
  b.insert(b.end(), frames.begin(), frames.end());
  return b;
}
// In v2.2 the identifier takes 3 bytes and the size 3 big-endian bytes, with no flags. v2.3 uses 4
// big-endian size bytes and two flag bytes, and `format` is the second flag byte. v2.4 writes the
// size as 7-bit groups: shift/8*7 turns 24, 16, 8, 0 into 21, 14, 7, 0.
Bytes frame(int major, const std::string& id, const Bytes& body, uint8_t format = 0) {
  Bytes b;
  append(b, id);
  const uint32_t n = static_cast<uint32_t>(body.size());
  if (major == 2) {
    for (int shift : {16, 8, 0}) b.push_back(static_cast<uint8_t>(n >> shift));
  } else {
    for (int shift : {24, 16, 8, 0})
      b.push_back(static_cast<uint8_t>(major == 4 ? (n >> (shift / 8 * 7)) & 0x7F : n >> shift));
    b.push_back(0);
    b.push_back(format);
  }
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
// The first body byte selects the text encoding, as ID3v2 text frames do: 0 is Latin-1, 1 is
// UTF-16 with a BOM, 2 is UTF-16BE and 3 is UTF-8.
Bytes text(uint8_t encoding, const Bytes& payload) {
  Bytes b{encoding};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
}  // namespace

// The little-endian text ends in a surrogate pair, so the decoder must join two 16-bit units into
// one character. The v2.2 genre "(8)" is a number in parentheses and reads as Jazz. The track
// "3/9" keeps only 3.
TEST(Id3v2, ReadsTextFramesInEachVersionAndEncoding) {
  const Bytes utf16le{0xFF, 0xFE, 'R', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE};  // "Ré😀"
  const Bytes utf16be{0, 'R', 0, 0xE9};
  struct Case {
    const char* what;
    Bytes tag;
    std::string title, artist, genre, track;
  } cases[] = {
      {"v2.2", id3v2(2, 0, [&] {
         Bytes f = frame(2, "TT2", text(0, {'T', 0xE9}));
         const Bytes g = frame(2, "TCO", text(0, {'(', '8', ')'}));
         f.insert(f.end(), g.begin(), g.end());
         return f;
       }()), "Té", "", "Jazz", ""},
      {"v2.3 UTF-16 with BOM", id3v2(3, 0, [&] {
         Bytes f = frame(3, "TIT2", text(1, utf16le));
         const Bytes t = frame(3, "TRCK", text(0, {'3', '/', '9'}));
         f.insert(f.end(), t.begin(), t.end());
         return f;
       }()), "Ré😀", "", "", "3"},
      {"v2.4 UTF-16BE and UTF-8", id3v2(4, 0, [&] {
         Bytes f = frame(4, "TIT2", text(2, utf16be));
         // The 0xFF is not valid UTF-8 and must come out as '?'.
         const Bytes a = frame(4, "TPE1", text(3, {'A', 0xC3, 0xA9, 0xFF}));
         f.insert(f.end(), a.begin(), a.end());
         return f;
       }()), "Ré", "Aé?", "", ""},
      {"v2.3 unsynchronised", [] {
         // Frame sizes count the bytes before unsynchronisation inserted its zero.
         Bytes f = frame(3, "TIT2", text(0, {'a', 0xFF, 'b'}));
         // The frame header is 10 bytes and the encoding byte sits at 10, so offset 13 is right
         // after the 0xFF. Flag 0x80 marks the whole tag as unsynchronised.
         f.insert(f.begin() + 13, 0x00);
         return id3v2(3, 0x80, f);
       }(), "a\xC3\xBF" "b", "", "", ""},
      {"v2.4 frame unsynchronised", id3v2(4, 0, frame(4, "TIT2", text(0, {'a', 0xFF, 0x00, 'b'}), 0x02)),
       "a\xC3\xBF" "b", "", "", ""},
      {"frame past the tag", id3v2(3, 0, [&] {
         Bytes f = frame(3, "TPE1", text(0, {'O', 'k'}));
         Bytes bad = frame(3, "TIT2", text(0, {'x'}));
         // Byte 7 is the lowest byte of the v2.3 frame's big-endian size. 200 runs past the tag,
         // so this frame is dropped and the TPE1 before it is kept.
         bad[7] = 200;
         f.insert(f.end(), bad.begin(), bad.end());
         return f;
       }()), "", "Ok", "", ""},
  };
  for (const Case& c : cases) {
    TagList tags;
    parseId3v2(c.tag.data(), c.tag.size(), tags);
    EXPECT_EQ(getTag(tags, kTagTitle), c.title) << c.what;
    EXPECT_EQ(getTag(tags, kTagArtist), c.artist) << c.what;
    EXPECT_EQ(getTag(tags, kTagGenre), c.genre) << c.what;
    EXPECT_EQ(getTag(tags, kTagTrack), c.track) << c.what;
  }
  // A declared size beyond the file: what is there is read, nothing past it.
  Bytes cut = id3v2(3, 0, frame(3, "TPE1", text(0, {'O', 'k'})));
  // Byte 8 is the second-lowest 7-bit group of the tag size. 0x7F adds 127 × 128 = 16256 bytes the
  // buffer does not have.
  cut[8] = 0x7F;
  TagList tags;
  EXPECT_TRUE(parseId3v2(cut.data(), cut.size(), tags));
  EXPECT_EQ(getTag(tags, kTagArtist), "Ok");
}

TEST(SaveTags, WavAndMp3SavesCarryTheDocumentTags) {
  ScratchDir dir;
  const std::string target = dir.file("saved.wav");
  // An existing file at the target must be replaced by the save, tags included.
  writeAll(target, Bytes(64, 9));  // an older file of that name
  SaveRequest request;
  request.source = makeSource<tvtest::VectorSource>(8000, 2, tvtest::noise(4000, 2, 3), kPeakCeiling);
  request.target = target;
  const TagList tags{{kTagTitle, "Enregistré"}, {kTagAlbum, "Disque"}, {kTagTrack, "5"}};
  request.tags = &tags;
  HeadlessProgress progress;
  std::string error;
  ASSERT_EQ(SaveAudioFile(request, progress, &error), TaskResult::Done) << error;
  TagList back;
  ASSERT_TRUE(ReadFileTags(back, target));
  EXPECT_EQ(getTag(back, kTagTitle), "Enregistré");
  EXPECT_EQ(getTag(back, kTagAlbum), "Disque");
  EXPECT_EQ(getTag(back, kTagTrack), "5");
  // Only the target remains, so the save leaves no extra file next to it.
  EXPECT_EQ(dir.list(), std::vector<std::string>{"saved.wav"});  // no temporary left behind
}

TEST(TagDialog, ShowsRefusesAndStoresTheSevenFields) {
  TagList tags{{kTagGenre, "jAzZ"}, {kTagTitle, "T"}, {kTagDate, "(c) 2020"}};
  TagDialogFields f = tagDialogFieldsFor(tags);
  EXPECT_EQ(f.genre, "Jazz");
  EXPECT_EQ(f.copyright, "(c) 2020");
  EXPECT_EQ(tagDialogFieldsFor({{kTagGenre, "Inconnu"}}).genre, "Blues");
  EXPECT_EQ(tagDialogFieldsFor({}).genre, "Blues");

  struct Refused {
    const char* track;
    const char* genre;
    int item;
  } refused[] = {{"256", "Jazz", IDC_TAG_TRACK}, {"-1", "Jazz", IDC_TAG_TRACK}, {"3a", "Jazz", IDC_TAG_TRACK},
                 {"3", "Jazzz", IDC_TAG_GENRE},  {"3", "", IDC_TAG_GENRE},     {"3", "200", IDC_TAG_GENRE}};
  // Each refusal names the control to return to and gives a reason. Tracks outside 0–255 or not
  // numeric are refused, as is a genre that is empty, misspelled or given as a number.
  for (const Refused& r : refused) {
    f.track = r.track;
    f.genre = r.genre;
    const auto refusal = checkTagDialog(f);
    ASSERT_TRUE(refusal) << r.track << " " << r.genre;
    EXPECT_EQ(refusal->item, r.item) << r.track << " " << r.genre;
    EXPECT_FALSE(refusal->reason.empty());
  }
  f.track = "255";
  f.genre = "synthpop";
  // 255 is the highest accepted track, and a genre typed in lower case is accepted.
  EXPECT_FALSE(checkTagDialog(f));
  // applyTagDialog reports whether the list changed. The second call changes nothing, so it
  // returns false.
  EXPECT_TRUE(applyTagDialog(f, tags));
  EXPECT_EQ(getTag(tags, kTagGenre), "Synthpop");
  EXPECT_EQ(getTag(tags, kTagTrack), "255");
  EXPECT_FALSE(applyTagDialog(f, tags));  // nothing changed: the document stays as it was
  f.comment = std::string(300, 'x');
  EXPECT_TRUE(applyTagDialog(f, tags));
  // 300 ASCII characters are cut to kTagValueLimit, which is also the byte count here.
  EXPECT_EQ(getTag(tags, kTagComment).size(), kTagValueLimit);
}
