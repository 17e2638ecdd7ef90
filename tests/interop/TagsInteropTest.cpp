// Tags against the reference tools: ID3v1.1 we write read by eyeD3, id3v2, mutagen and ffprobe;
// ID3v1 and ID3v2 written by id3v2, eyeD3, mutagen and lame read by us; RIFF INFO we write read by
// exiftool, ffprobe and libsndfile, and INFO written by ffmpeg read by us; the command line's tags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "formats/Tags.h"
#include "interop/InteropTools.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

// Appends 2>&1, so the returned text holds stderr as well as stdout. A tool's warning therefore
// breaks the checks below that expect exact output, such as an empty string from xmllint --noout.
std::string run(const std::string& command) {
  const auto out = tvtest::captureOutput(command + " 2>&1");
  return std::string(out.begin(), out.end());
}
// Uses the shell's command -v, whose exit status is 0 only when the tool is found on PATH.
bool have(const std::string& tool) { return tvtest::runCommand("command -v " + tool + " >/dev/null 2>&1") == 0; }
// Debian's interpreter, which has python3-mutagen and python3-feedparser.
std::string python() { return tvtest::runCommand("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3"; }
// Tries the import in the same interpreter that runPython uses, so a module seen here is also the
// one the scripts get; a non-zero exit means it is not installed there.
bool haveModule(const std::string& m) { return tvtest::runCommand(python() + " -c 'import " + m + "' 2>/dev/null") == 0; }
// Wraps the text in single quotes for the shell and replaces each embedded quote with '\'' (close,
// escaped quote, reopen). For example, l'été becomes 'l'\''été'. Names like "R&B l'été #1" then
// pass through as one argument.
std::string q(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A second of broadband noise encoded by lame (no tag).
std::string noiseMp3(const ScratchDir& dir, const std::string& name, const std::string& lameOptions = "") {
  // The source WAV is named after the MP3 with .wav appended, for example t.mp3.wav, and stays in
  // the scratch directory next to it.
  const std::string wav = dir.file(name + ".wav"), mp3 = dir.file(name);
  // -n gives sox a null input; synth makes one second of stereo white noise at 0.9 volume.
  tvtest::runCommand("sox -n -r 44100 -c 2 -b 16 " + q(wav) + " synth 1 whitenoise vol 0.9 2>/dev/null");
  // lameOptions is inserted without quoting, so callers can pass several flags and quote their own
  // values.
  tvtest::runCommand("lame --quiet " + lameOptions + " " + q(wav) + " " + q(mp3));
  return mp3;
}

// Runs a Python script (written beside the file it works on) with arguments.
std::string runPython(const std::string& path, const std::string& script, const std::string& args) {
  // The script goes to path.py, so repeated calls with the same path overwrite one file.
  const std::string file = path + ".py";
  // The temporary stream is flushed and closed at the end of this statement, before the
  // interpreter runs.
  std::ofstream(file) << script;
  return run(python() + " " + q(file) + " " + args);
}

// mutagen's view of an MP3's tags as NAME=value lines (easy names).
std::string mutagenTags(const std::string& path) {
  // EasyID3 maps frames to easy keys such as title and tracknumber. Only the first value of each
  // key is printed, in sorted key order.
  return runPython(path, std::string("import sys, mutagen.easyid3 as e\n"
               "t = e.EasyID3(sys.argv[1])\n"
               "for k in sorted(t.keys()): print(k + '=' + t[k][0])\n"),
                   q(path));
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// Writes tags with WriteFileTags into an untagged lame MP3, then checks them in id3v2, eyeD3,
// mutagen and ffprobe, once for each genre case.
TEST(TagsInterop, Id3v1WeWriteIsReadByTheTools) {
  for (const char* tool : {"lame", "sox", "id3v2", "eyeD3", "ffprobe"})
    if (!have(tool)) GTEST_SKIP() << tool << " missing";
  if (!haveModule("mutagen")) GTEST_SKIP() << "python3-mutagen missing";
  ScratchDir dir;
  struct Case {
    const char* genre;
    const char* genreShown;  // by id3v2 -l
    const char* genreNumber;
  } cases[] = {{"Synthpop", "Synthpop (147)", "147"}, {"jazz", "Jazz (8)", "8"}, {"200", "(200)", "200"}};
  for (const Case& c : cases) {
    // File names follow the genre number, for example g147.mp3.
    const std::string mp3 = noiseMp3(dir, std::string("g") + c.genreNumber + ".mp3");
    // The title is longer than the field. mutagen's line ends right after "lettre", so only its
    // first 29 characters are expected to be stored.
    const TagList tags{{kTagTitle, "Un titre de vingt-neuf lettres et plus"}, {kTagArtist, "Artiste"},
                       {kTagAlbum, "Album"}, {kTagDate, "1999"}, {kTagComment, "Remarque"},
                       {kTagTrack, "12"}, {kTagGenre, c.genre}};
    // ASSERT stops this test here, so the readers never run on a file that was not tagged.
    ASSERT_EQ(WriteFileTags(tags, mp3), TagWriteResult::Written);

    const std::string id3v2 = run("id3v2 -l " + q(mp3));
    EXPECT_TRUE(contains(id3v2, "Title  : Un titre de vingt-neuf lettre ")) << id3v2;  // 29 characters
    EXPECT_TRUE(contains(id3v2, "Artist: Artiste")) << id3v2;
    EXPECT_TRUE(contains(id3v2, "Year: 1999")) << id3v2;
    EXPECT_TRUE(contains(id3v2, "Track: 12")) << id3v2;
    // Genre 200 has no name for id3v2 to show, so its display is not checked.
    if (std::string(c.genreNumber) != "200") EXPECT_TRUE(contains(id3v2, c.genreShown)) << id3v2;

    // -1 makes eyeD3 read only the ID3v1 tag.
    const std::string eyed3 = run("eyeD3 --no-color -1 " + q(mp3));
    EXPECT_TRUE(contains(eyed3, "album: Album")) << eyed3;
    EXPECT_TRUE(contains(eyed3, "track: 12")) << eyed3;
    EXPECT_TRUE(contains(eyed3, "Remarque")) << eyed3;

    const std::string mutagen = mutagenTags(mp3);
    EXPECT_TRUE(contains(mutagen, "title=Un titre de vingt-neuf lettre\n")) << mutagen;
    EXPECT_TRUE(contains(mutagen, "tracknumber=12\n")) << mutagen;
    EXPECT_TRUE(contains(mutagen, "date=1999\n")) << mutagen;

    // nw=1 drops the section wrappers, leaving TAG:key=value lines.
    const std::string ffprobe = run("ffprobe -v error -show_entries format_tags -of default=nw=1 " + q(mp3));
    EXPECT_TRUE(contains(ffprobe, "TAG:comment=Remarque")) << ffprobe;
    EXPECT_TRUE(contains(ffprobe, "TAG:album=Album")) << ffprobe;
    // The audio is still there and whole: ffprobe reads a second of it.
    EXPECT_TRUE(contains(run("ffprobe -v error -show_entries format=duration -of default=nw=1 " + q(mp3)),
                         "duration=1.0"));
  }
}

// Lets the tools write ID3 tags, then checks what ReadFileTags and getTag return.
TEST(TagsInterop, Id3TagsWrittenByTheToolsAreRead) {
  for (const char* tool : {"lame", "sox", "id3v2", "eyeD3"})
    if (!have(tool)) GTEST_SKIP() << tool << " missing";
  if (!haveModule("mutagen")) GTEST_SKIP() << "python3-mutagen missing";
  ScratchDir dir;
  // Builds an ID3v2 tag of the given version (3 or 4) and text encoding number, and saves it with
  // v1=0 so no ID3v1 tag is present. TCON "(17)" is expected back as Rock and TRCK "4/10" as 4.
  auto mutagenWrite = [&](const std::string& path, int version, int encoding) {
    return runPython(path, std::string("import sys\n"
                 "from mutagen.id3 import ID3, TIT2, TPE1, TALB, TCON, TRCK, TDRC, COMM\n"
                 "e = int(sys.argv[3]); t = ID3()\n"
                 "t.add(TIT2(encoding=e, text='Titre \\u00e9t\\u00e9'))\n"
                 "t.add(TPE1(encoding=e, text='Artiste \\u00c9'))\n"
                 "t.add(TALB(encoding=e, text='Album'))\n"
                 "t.add(TCON(encoding=e, text='(17)'))\n"
                 "t.add(TRCK(encoding=e, text='4/10'))\n"
                 "t.add(TDRC(encoding=e, text='2003'))\n"
                 "t.add(COMM(encoding=e, lang='fra', desc='', text='Remarque'))\n"
                 "t.save(sys.argv[1], v2_version=int(sys.argv[2]), v1=0)\n"),
                     q(path) + " " + std::to_string(version) + " " + std::to_string(encoding));
  };
  struct Case {
    std::string what;
    // The returned output is not checked.
    std::function<std::string(const std::string&)> tag;  // returns the tool's output
    std::string title, artist, genre, track, date, comment;
  };
  const std::vector<Case> cases = {
      {"id3v2 -1", [](const std::string& p) { return run("id3v2 -1 -t Titre -a Artiste -A Album -y 2001 -c Remarque -T 7 -g 147 " + q(p)); },
       "Titre", "Artiste", "Synthpop", "7", "2001", "Remarque"},
      {"eyeD3 --v1", [](const std::string& p) {
         // The eyeD3 case has an empty expected comment, so the comment check is skipped for it.
         return run("eyeD3 --no-color --v1 -t Titre -a Artiste -A Album -Y 2001 -n 7 -G Jazz " + q(p));
       }, "Titre", "Artiste", "Jazz", "7", "2001", ""},
      {"mutagen v2.3 latin-1", [&](const std::string& p) { return mutagenWrite(p, 3, 0); },
       "Titre été", "Artiste É", "Rock", "4", "2003", "Remarque"},
      {"mutagen v2.3 UTF-16", [&](const std::string& p) { return mutagenWrite(p, 3, 1); },
       "Titre été", "Artiste É", "Rock", "4", "2003", "Remarque"},
      {"mutagen v2.4 UTF-16BE", [&](const std::string& p) { return mutagenWrite(p, 4, 2); },
       "Titre été", "Artiste É", "Rock", "4", "2003", "Remarque"},
      {"mutagen v2.4 UTF-8", [&](const std::string& p) { return mutagenWrite(p, 4, 3); },
       "Titre été", "Artiste É", "Rock", "4", "2003", "Remarque"},
  };
  for (const Case& c : cases) {
    // Each case re-encodes t.mp3 from new noise, replacing the previous case's tagged file.
    const std::string mp3 = noiseMp3(dir, "t.mp3");
    c.tag(mp3);
    TagList tags;
    // EXPECT rather than ASSERT, so a failed read still reports every field.
    EXPECT_TRUE(ReadFileTags(tags, mp3)) << c.what;
    EXPECT_EQ(getTag(tags, kTagTitle), c.title) << c.what;
    EXPECT_EQ(getTag(tags, kTagArtist), c.artist) << c.what;
    EXPECT_EQ(getTag(tags, kTagAlbum), "Album") << c.what;
    EXPECT_EQ(getTag(tags, kTagGenre), c.genre) << c.what;
    EXPECT_EQ(getTag(tags, kTagTrack), c.track) << c.what;
    EXPECT_EQ(getTag(tags, kTagDate), c.date) << c.what;
    // An empty expected comment means "not checked".
    if (!c.comment.empty()) EXPECT_EQ(getTag(tags, kTagComment), c.comment) << c.what;
  }
  // lame's own ID3v2 tag, in Latin-1 and in UTF-16.
  for (const char* encoding : {"--id3v2-latin1", "--id3v2-utf16"}) {
    // The file name starts with l followed by the flag, for example l--id3v2-latin1.mp3. The tag
    // flags reach lame through noiseMp3's unquoted option text.
    const std::string mp3 = noiseMp3(dir, std::string("l") + encoding + ".mp3",
                                     std::string("--id3v2-only ") + encoding +
                                         " --tt 'Titre été' --ta Artiste --tl Album --ty 1998 --tn 3/9 --tg Jazz");
    TagList tags;
    EXPECT_TRUE(ReadFileTags(tags, mp3)) << encoding;
    EXPECT_EQ(getTag(tags, kTagTitle), "Titre été") << encoding;
    EXPECT_EQ(getTag(tags, kTagArtist), "Artiste") << encoding;
    EXPECT_EQ(getTag(tags, kTagAlbum), "Album") << encoding;
    EXPECT_EQ(getTag(tags, kTagDate), "1998") << encoding;
    // lame's "3/9" is expected back as the track number alone.
    EXPECT_EQ(getTag(tags, kTagTrack), "3") << encoding;
    EXPECT_EQ(getTag(tags, kTagGenre), "Jazz") << encoding;
  }
}

// Writes INFO tags into WAVs made by sox and checks them in exiftool, ffprobe and libsndfile. It
// then reads INFO that ffmpeg wrote.
TEST(TagsInterop, WavInfoIsSharedWithTheTools) {
  for (const char* tool : {"sox", "ffmpeg", "ffprobe", "exiftool", "sndfile-metadata-get"})
    if (!have(tool)) GTEST_SKIP() << tool << " missing";
  ScratchDir dir;
  // 8-bit mono with an odd number of frames: an odd data chunk before the tags.
  for (const char* format : {"-b 16 -c 2", "-b 8 -c 1"}) {
    // Both formats reuse w.wav; sox recreates it before each pass writes tags.
    const std::string wav = dir.file("w.wav");
    tvtest::runCommand(std::string("sox -n -r 8000 ") + format + " " + q(wav) + " synth 0.0125 whitenoise 2>/dev/null");
    const TagList tags{{kTagTitle, "Hello"}, {kTagArtist, "Artiste"}, {kTagAlbum, "Album"}, {kTagDate, "2024"},
                       {kTagComment, "Remarque"}, {kTagTrack, "5"}, {kTagGenre, "Rock"}};
    ASSERT_EQ(WriteFileTags(tags, wav), TagWriteResult::Written) << format;
    const std::string exif = run("exiftool -RIFF:all " + q(wav));
    EXPECT_TRUE(contains(exif, "Artist                          : Artiste")) << exif;
    EXPECT_TRUE(contains(exif, "Title                           : Album")) << exif;  // INAM holds the album
    EXPECT_TRUE(contains(exif, "Comment                         : Remarque")) << exif;
    const std::string ffprobe = run("ffprobe -v error -show_entries format_tags -of default=nw=1 " + q(wav));
    EXPECT_TRUE(contains(ffprobe, "TAG:artist=Artiste")) << format << ffprobe;
    EXPECT_TRUE(contains(ffprobe, "TAG:copyright=2024")) << ffprobe;
    EXPECT_TRUE(contains(ffprobe, "TAG:genre=Rock")) << ffprobe;
    const std::string sndfile = run("sndfile-metadata-get --str-artist --str-comment " + q(wav));
    EXPECT_TRUE(contains(sndfile, "Artiste")) << sndfile;
    EXPECT_TRUE(contains(sndfile, "Remarque")) << sndfile;
    // The audio is intact for a reader that checks sizes.
    EXPECT_EQ(run("sox " + q(wav) + " -n stat 2>&1 | grep -c 'Samples read'"), "1\n");
  }
  // INFO written by ffmpeg.
  const std::string f = dir.file("f.wav");
  // Writes 0.2 seconds of noise at 8000 Hz with ffmpeg metadata keys. ffmpeg stores these as INFO.
  tvtest::runCommand("ffmpeg -v error -y -f lavfi -i anoisesrc=d=0.2:r=8000 -metadata artist='FF Artiste' "
                     "-metadata comment=Remarque -metadata copyright=1990 -metadata genre=Rock " + q(f));
  TagList tags;
  ASSERT_TRUE(ReadFileTags(tags, f));
  EXPECT_EQ(getTag(tags, kTagArtist), "FF Artiste");
  EXPECT_EQ(getTag(tags, kTagComment), "Remarque");
  EXPECT_EQ(getTag(tags, kTagDate), "1990");
  EXPECT_EQ(getTag(tags, kTagGenre), "Rock");
}

TEST(TagsInterop, CommandLineShowsWritesAndCarriesTags) {
  // TV_CLI gives the path of the command-line program; without it the test is skipped.
  const char* cli = std::getenv("TV_CLI");
  if (!cli || !have("lame") || !have("id3v2")) GTEST_SKIP() << "trelvox-cli or lame missing";
  ScratchDir dir;
  const std::string mp3 = noiseMp3(dir, "c.mp3");
  const std::string tags = std::string(cli) + " tags " + q(mp3);
  // Keys are given in mixed case and the genre as number 8. The listing that follows expects
  // upper-case keys and the genre name Jazz.
  ASSERT_EQ(tvtest::runCommand(tags + " TITLE='Été' artist=Moi GENRE=8 TRACKNUMBER=3"), 0);
  EXPECT_EQ(run(tags), "TITLE=Été\nARTIST=Moi\nGENRE=Jazz\nTRACKNUMBER=3\n");
  // id3v2 must see the same genre byte the program wrote.
  EXPECT_TRUE(contains(run("id3v2 -l " + q(mp3)), "Genre: Jazz (8)"));
  // Refused values change nothing.
  const std::string before = run("md5sum < " + q(mp3));
  // The refused inputs are a track beyond 255, a genre name not in the list, a key not accepted,
  // and an argument with no '='. Each must exit non-zero.
  for (const char* bad : {"TRACKNUMBER=256", "GENRE=Inconnu", "COMPOSER=x", "TITLE"})
    EXPECT_NE(tvtest::runCommand(tags + " " + bad + " 2>/dev/null"), 0) << bad;
  EXPECT_EQ(run("md5sum < " + q(mp3)), before);
  // A missing input must fail rather than be created.
  EXPECT_NE(tvtest::runCommand(std::string(cli) + " tags " + q(dir.file("absent.mp3")) + " 2>/dev/null"), 0);
  EXPECT_TRUE(dir.list().size() == 2u);  // no file created for the missing one (c.mp3 and its source)
  // convert carries the tags into WAV and back into MP3.
  const std::string wav = dir.file("c2.wav");
  // Converts the tagged MP3 to WAV; the tags must come through the format change.
  ASSERT_EQ(tvtest::runCommand(std::string(cli) + " convert " + q(mp3) + " " + q(wav) + " 2>/dev/null"), 0);
  EXPECT_EQ(run(std::string(cli) + " tags " + q(wav)), "TITLE=Été\nARTIST=Moi\nGENRE=Jazz\nTRACKNUMBER=3\n");
}

// Uses the program's convert to write M3U, PLS, WPL and RSS for a name full of special characters,
// then parses each with an outside reader.
TEST(PlaylistInterop, PlaylistsAndFeedsParseInTheirReaders) {
  const char* cli = std::getenv("TV_CLI");
  if (!cli || !have("lame") || !have("sox") || !have("xmllint") || !have("ffprobe")) GTEST_SKIP() << "tools missing";
  if (!haveModule("feedparser")) GTEST_SKIP() << "python3-feedparser missing";
  ScratchDir dir;
  const std::string wav = dir.file("in.wav");
  tvtest::runCommand("sox -n -r 44100 -c 2 -b 16 " + q(wav) + " synth 2.5 whitenoise vol 0.9 2>/dev/null");
  // Converts the WAV; the output extension chooses the playlist type and --root-url gives the base
  // for entries. The checks below expect an MP3 with the same base name next to the playlist.
  auto save = [&](const std::string& name, const std::string& root) {
    return tvtest::runCommand(std::string(cli) + " convert " + q(wav) + " " + q(dir.file(name)) +
                              " --component mp3el=/usr/bin/lame --root-url " + q(root) + " 2>/dev/null");
  };
  // Characters a Windows file name may hold that XML and URLs may not take as they are.
  const std::string name = "R&B l'été #1";

  // An empty root is used, so the M3U entry is checked as a path next to the playlist.
  ASSERT_EQ(save(name + ".m3u", ""), 0);
  std::ifstream m3u(dir.file(name + ".m3u"), std::ios::binary);
  std::string line, entry;
  // Reads up to three lines and keeps the last one read; the test treats the third line as the
  // media entry.
  for (int i = 0; i < 3 && std::getline(m3u, line); ++i) entry = line;
  ASSERT_FALSE(entry.empty());
  // getline removes only the \n of a CRLF ending.
  entry.pop_back();  // "\r"
  // Probes the entry as a path in the scratch directory. A 2.5-second duration shows the MP3 it
  // names exists and is whole.
  EXPECT_TRUE(contains(run("ffprobe -v error -show_entries format=duration -of default=nw=1 " + q(dir.file(entry))),
                       "duration=2.5"));

  ASSERT_EQ(save(name + ".pls", "http://example.org/podcast"), 0);
  // interpolation=None stops configparser from treating '%' in values as a reference.
  const std::string pls = runPython(dir.file("pls"), std::string("import sys, configparser\n"
                                                                 "c = configparser.ConfigParser(interpolation=None)\n"
                                                                 "c.read(sys.argv[1], encoding='utf-8')\n"
                                                                 "p = c['playlist']\n"
                                                                 "print(p['File1']); print(p['Title1']); print(p['Length1']); print(p['NumberOfEntries'])\n"),
                                    q(dir.file(name + ".pls")));
  // File1 is the root, a slash and the raw name. Title1 is the name, Length1 is the 2.5 seconds
  // shown as 2, and there is one entry.
  EXPECT_EQ(pls, "http://example.org/podcast/" + name + ".mp3\n" + name + "\n2\n1\n");

  ASSERT_EQ(save(name + ".wpl", "http://example.org/a?b=1&c=2"), 0);
  // --noout prints nothing for a well-formed file, and any error goes through run's merged stderr.
  // The & in this root therefore has to be escaped in the XML.
  EXPECT_EQ(run("xmllint --noout " + q(dir.file(name + ".wpl"))), "");
  // string() returns the attribute unescaped, so the & comes back as typed, followed by a slash
  // and the raw name.
  EXPECT_EQ(run("xmllint --xpath 'string(//media/@src)' " + q(dir.file(name + ".wpl"))),
            "http://example.org/a?b=1&c=2/" + name + ".mp3\n");

  ASSERT_EQ(save(name + ".rss", "http://example.org/pod"), 0);
  EXPECT_EQ(run("xmllint --noout " + q(dir.file(name + ".rss"))), "");
  // Prints the feed title and the first enclosure's href, length and type, one per line.
  const std::string feed = runPython(dir.file("rss"), std::string("import sys, feedparser\n"
                                                                  "f = feedparser.parse(sys.argv[1])\n"
                                                                  "e = f.entries[0].enclosures[0]\n"
                                                                  "print(f.feed.title); print(e.href); print(e.length); print(e.type)\n"),
                                     q(dir.file(name + ".rss")));
  const auto mp3Size = std::to_string(tvtest::readFileBytes(dir.file(name + ".mp3")).size());
  // The href percent-encodes the name as UTF-8: & is %26, a space %20, ' %27, é %C3%A9 and # %23.
  // The length must equal the MP3's size in bytes.
  EXPECT_EQ(feed, name + "\nhttp://example.org/pod/R%26B%20l%27%C3%A9t%C3%A9%20%231.mp3\n" + mp3Size +
                      "\naudio/mpeg\n");
}
