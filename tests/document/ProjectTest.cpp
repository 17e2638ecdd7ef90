// Regions and project files: making, moving, assembling and exporting regions; writing a workspace
// as a ".tvp" and reading it back, old versions, damaged files and interrupted saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/File.h"
#include "document/Bookmarks.h"
#include "document/MarkBytes.h"
#include "document/ProjectFile.h"
#include "document/Regions.h"
#include "document/Time.h"
#include "document/Workspace.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::noise;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

// Each test gets a block store from StoreTest and, in files, a separate folder for the project
// files it writes and lists.
class ProjectTest : public tvtest::StoreTest {
 protected:
  tvtest::ScratchDir files;  // the user's folder, apart from the block store's
};

// Broadband noise over the whole int32 range the store keeps, with the extremes in it.
std::vector<int32_t> wideNoise(int32_t frames, int channels, uint32_t seed) {
  // Noise from the shared helper, with its first four samples replaced; vectors shorter than four
  // come back unchanged.
  std::vector<int32_t> v = noise(frames, channels, seed);
  if (v.size() >= 4) {
    v[0] = -524288;
    v[1] = 524272;
    v[2] = INT32_MIN;
    v[3] = INT32_MAX;
  }
  return v;
}

DocumentRef makeDoc(const std::string& name, int32_t rate, int channels, int32_t frames, uint32_t seed) {
  DocumentRef d = DocumentRef::create();
  d->name = name;
  d->sound = soundFrom(rate, channels, wideNoise(frames, channels, seed));
  // Marked modified so tests can see a successful write clear the flag and a failed one keep it.
  d->modified = 1;
  return d;
}

// The whole file as a byte string, for size checks and searching with find.
std::string bytesOf(const std::string& path) {
  auto b = tvtest::readFileBytes(path);
  return std::string(b.begin(), b.end());
}

void writeBytes(const std::string& path, const std::string& s) {
  tvtest::writeFileBytes(path, std::vector<uint8_t>(s.begin(), s.end()));
}

// Little-endian, low byte first: le32(256) is 00 01 00 00, the bytes that follow the FF marker of
// the 256-byte bookmark name below.
std::string le32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// A fixed 260-byte text field padded with NULs; longer input is cut at 260.
std::string v1Text(const std::string& s) {
  std::string f = s;
  f.resize(260, '\0');
  return f;
}

// Rate as int32, channel count as one byte, frame count as int32 (samples divided by channels),
// then every sample as int32; 100 mono samples give 9 + 400 bytes.
std::string soundBlock(int32_t rate, int channels, const std::vector<int32_t>& samples) {
  std::string s = le32(rate) + std::string(1, static_cast<char>(channels)) +
                  le32(static_cast<int32_t>(samples.size() / static_cast<size_t>(channels)));
  for (int32_t v : samples) s += le32(v);
  return s;
}

}  // namespace

// ---- regions ----

TEST_F(ProjectTest, ARegionKeepsItsAudioAfterItsDocumentGoes) {
  Region region;
  std::vector<int32_t> expected;
  {
    DocumentRef d = makeDoc("C:\\son\\voix.wav", 44100, 2, 44100 * 3, 7);
    // At 44100 Hz the selection runs from 0.5 s to 2.0 s; samples are interleaved, so the expected
    // slice starts at sample 2 × 22050.
    d->selectionStart = 22050;
    d->selectionEnd = 22050 + 66150;
    const std::vector<int32_t> all = samplesOf(d->sound);
    expected.assign(all.begin() + 2 * 22050, all.begin() + 2 * (22050 + 66150));
    EXPECT_EQ(defaultRegionName(*d), "voix.wav@0:00:00.50-0:00:02.00");
    // The document is destroyed at the end of this block, so the checks below show that the region
    // holds its own samples.
    region = createRegion(*d, "r");
  }
  EXPECT_EQ(region.endMs - region.startMs, 1500);
  EXPECT_EQ(region.sourceName, "voix.wav");
  EXPECT_EQ(soundLength(region.sound), 66150);
  EXPECT_EQ(samplesOf(region.sound), expected);

  // A document without sound still yields a region, with zero frames.
  AudioDocument empty;
  empty.name = "Sans Titre 1";
  Region none = createRegion(empty, "vide");
  EXPECT_EQ(soundLength(none.sound), 0);
}

TEST(Regions, MovingRowsAndTheirTexts) {
  struct Case {
    size_t from, to;
    const char* order;
  } cases[] = {
      {0, 2, "bac"}, {0, 3, "bca"}, {2, 0, "cab"}, {1, 1, "abc"}, {1, 2, "abc"}, {5, 0, "abc"}, {0, 9, "abc"},
  };
  for (const Case& c : cases) {
    std::vector<Region> list(3);
    list[0].name = "a";
    list[1].name = "b";
    list[2].name = "c";
    moveRegion(list, c.from, c.to);
    std::string order;
    for (const Region& r : list) order += r.name;
    EXPECT_EQ(order, c.order) << c.from << "→" << c.to;
  }
  Region r;
  r.name = "x";
  r.sourceName = "f.wav";
  r.startMs = 1500;
  r.endMs = 61000;
  const RegionRow row = regionRow(r);
  // 1500 ms is 0:00:01.50 and 61000 ms is 0:01:01.00: hours, minutes, seconds and hundredths.
  EXPECT_EQ(row.time, "0:00:01.50-0:01:01.00");
  EXPECT_EQ(row.source, "f.wav");
  std::vector<Region> list(1);
  list[0].name = "Zone";
  // Case-insensitive lookup, giving the index or -1.
  EXPECT_EQ(findRegion(list, "zONE"), 0);
  EXPECT_EQ(findRegion(list, "autre"), -1);
}

TEST_F(ProjectTest, AssemblingThreeOneSecondRegionsWithTheDefaultGap) {
  const auto a = wideNoise(44100, 2, 1), b = wideNoise(44100, 2, 2);
  const auto m = wideNoise(22050, 1, 3);  // mono at another rate: converted first
  Sound sa = soundFrom(44100, 2, a), sb = soundFrom(44100, 2, b), sm = soundFrom(22050, 1, m);
  tv::HeadlessProgress progress;
  Sound out;
  ASSERT_EQ(assembleSounds({&sa, &sb, &sa}, true, 300, out, progress), TaskResult::Done);
  // Three one-second stereo sounds with a 300 ms gap between each pair: 300 ms at 44100 Hz is
  // 13230 frames, so 3 × 44100 + 2 × 13230 = 158760.
  EXPECT_EQ(soundLength(out), 158760);
  const auto got = samplesOf(out);
  // Both measures are in samples, two per stereo frame.
  const size_t gap = 2 * 13230, one = 2 * 44100;
  EXPECT_TRUE(std::equal(a.begin(), a.end(), got.begin()));
  EXPECT_TRUE(std::all_of(got.begin() + one, got.begin() + one + gap, [](int32_t v) { return v == 0; }));
  EXPECT_TRUE(std::equal(b.begin(), b.end(), got.begin() + one + gap));
  EXPECT_TRUE(std::equal(a.begin(), a.end(), got.begin() + 2 * one + 2 * gap));

  // Without gaps: sa's 44100 frames plus the mono 22050 Hz second converted to 44100 frames gives
  // 88200, in sa's format of two channels at 44100 Hz.
  ASSERT_EQ(assembleSounds({&sa, &sm}, false, 300, out, progress), TaskResult::Done);
  EXPECT_EQ(out.channels, 2);
  EXPECT_EQ(out.sampleRate, 44100);
  EXPECT_EQ(soundLength(out), 88200);

  // The stored gap is input: negative is none, huge is an hour.
  struct Gap {
    int64_t stored;
    int32_t ms;
  } gaps[] = {{-5000, 0}, {0, 0}, {300, 300}, {3600000, 3600000}, {int64_t{1} << 40, 3600000}};
  for (const Gap& g : gaps) EXPECT_EQ(clampGapMs(g.stored), g.ms) << g.stored;
  // A negative gap clamps to zero, so two seconds assemble to 88200 frames with nothing between
  // them.
  ASSERT_EQ(assembleSounds({&sa, &sb}, true, -5000, out, progress), TaskResult::Done);
  EXPECT_EQ(soundLength(out), 88200);

  // A cancelled conversion abandons the assembly and leaves the target alone.
  tv::HeadlessProgress cancel;
  // Cancels at the first progress pump.
  cancel.cancelWhen = [](int) { return true; };
  Sound untouched = soundFrom(8000, 1, {1, 2, 3});
  EXPECT_EQ(assembleSounds({&sa, &sm}, true, 300, untouched, cancel), TaskResult::Cancelled);
  EXPECT_EQ(samplesOf(untouched), (std::vector<int32_t>{1, 2, 3}));
}

TEST(Regions, ExportTargets) {
  struct Case {
    std::string folder, name, ext;
    ExportTarget result;
    std::string target;
  } cases[] = {
      {"C:\\out", "Intro: é", ".wav", ExportTarget::Ready, "C:\\out\\Intro "},
      {"C:\\out\\", "a/b", ".mp3", ExportTarget::Ready, "C:\\out\\ab.mp3"},
      {"C:\\out", "***", ".wav", ExportTarget::InvalidName, ""},
      {"C:\\out", "NUL", ".wav", ExportTarget::InvalidName, ""},
      {"C:\\out", "com3", ".flac", ExportTarget::InvalidName, ""},
      {"C:\\out", std::string(250, 'x'), ".wav", ExportTarget::TooLong, ""},
  };
  // Completes the first expected path to "C:\out\Intro .wav".
  cases[0].target += ".wav";
  for (const Case& c : cases) {
    std::string target;
    EXPECT_EQ(regionExportTarget(c.folder, c.name, c.ext, &target), c.result) << c.name;
    if (c.result == ExportTarget::Ready) {
      EXPECT_EQ(target, c.target);
    }
  }
}

TEST(Workspace, FrameTitles) {
  EXPECT_EQ(frameTitle("Trelvox", ""), "Trelvox");
  // The title is the file name without its extension; a dot in a folder name is not taken as one.
  EXPECT_EQ(frameTitle("Trelvox", "C:\\p\\Mon projet.tvp"), "Trelvox - Mon projet");
  EXPECT_EQ(frameTitle("Trelvox", "C:\\p.d\\sans"), "Trelvox - sans");
}

// ---- project files ----

TEST_F(ProjectTest, TenSecondsOfStereoHaveTheDocumentedSizeAndComeBackExactly) {
  Workspace ws;
  const std::string name = "C:\\Musique\\essai.wav";
  ws.documents.push_back(makeDoc(name, 44100, 2, 441000, 11));
  ws.documents[0]->cursor = 1000;
  ws.documents[0]->selectionStart = 500;
  ws.documents[0]->selectionEnd = 90000;
  ws.documents[0]->viewStart = 10;
  ws.documents[0]->viewEnd = 441000;
  const std::string path = files.file("p.tvp");
  tv::HeadlessProgress progress;
  std::string error;
  ASSERT_EQ(writeProject(path, ws, progress, &error), TaskResult::Done) << error;
  EXPECT_EQ(ws.documents[0]->modified, 0);
  const std::string bytes = bytesOf(path);
  // Version byte, document count, length byte plus 20 name bytes, five int32 fields, bookmark
  // count, 9-byte sound header, 441000 × 2 × 4 sample bytes and the region count: 3528054 bytes in
  // all.
  EXPECT_EQ(bytes.size(), 1 + 1 + (1 + name.size()) + 20 + 1 + 9 + 441000u * 2 * 4 + 1);
  // Only the project file remains in the folder after the write.
  EXPECT_EQ(files.list(), (std::vector<std::string>{"p.tvp"}));

  Workspace back;
  ASSERT_EQ(readProject(path, back, progress, &error), TaskResult::Done) << error;
  EXPECT_EQ(back.projectPath, path);
  ASSERT_EQ(back.documents.size(), 1u);
  const AudioDocument& d = *back.documents[0];
  EXPECT_EQ(d.name, name);
  EXPECT_EQ(d.cursor, 1000);
  EXPECT_EQ(d.selectionStart, 500);
  EXPECT_EQ(d.selectionEnd, 90000);
  EXPECT_EQ(d.viewStart, 10);
  EXPECT_EQ(d.viewEnd, 441000);
  EXPECT_EQ(d.modified, 0);
  EXPECT_EQ(d.sound.sampleRate, 44100);
  EXPECT_EQ(d.sound.channels, 2);
  EXPECT_EQ(samplesOf(d.sound), samplesOf(ws.documents[0]->sound));
}

TEST_F(ProjectTest, BookmarksRegionsAndLongTextsRoundTrip) {
  Workspace ws;
  ws.documents.push_back(makeDoc("Sans Titre 1", 8000, 1, 3000, 1));
  ws.documents.push_back(makeDoc("C:\\a\\" + std::string(200, 'e') + "\xE2\x82\xAC.wav", 48000, 2, 9000, 2));
  // 254, 255 and 256 straddle the point where the one-byte length prefix gives way to 0xFF
  // followed by an int32.
  for (size_t n : {254u, 255u, 256u}) {
    Bookmark b;
    b.name = std::string(n, 'b');
    b.documentName = "x";
    b.positionMs = static_cast<int32_t>(n);
    b.visits = 200;
    b.lastVisit = 1700000000;
    ws.documents[1]->bookmarks.push_back(b);
  }
  // Made before any selection is set, so this region has no frames, as the check after reading
  // confirms.
  ws.regions.push_back(createRegion(*ws.documents[1], "zone \xC3\xA9"));
  ws.documents[1]->selectionStart = 100;
  ws.documents[1]->selectionEnd = 5000;
  ws.regions.push_back(createRegion(*ws.documents[1], "deux"));
  const std::string path = files.file("p.tvp");
  tv::HeadlessProgress progress;
  std::string error;
  ASSERT_EQ(writeProject(path, ws, progress, &error), TaskResult::Done) << error;
  const std::string bytes = bytesOf(path);
  // The texts' prefixes: one byte below 255, 255 and an int32 from 255 on.
  EXPECT_NE(bytes.find(std::string("\xFE") + std::string(254, 'b')), std::string::npos);
  EXPECT_NE(bytes.find(std::string("\xFF\xFF\x00\x00\x00", 5) + std::string(255, 'b')), std::string::npos);
  EXPECT_NE(bytes.find(std::string("\xFF\x00\x01\x00\x00", 5) + std::string(256, 'b')), std::string::npos);

  Workspace back;
  // A read appends to what is open, so the two loaded documents sit at indices 1 and 2 and are
  // compared with i - 1.
  back.documents.push_back(makeDoc("C:\\deja.wav", 8000, 1, 10, 3));  // what is open stays open
  ASSERT_EQ(readProject(path, back, progress, &error), TaskResult::Done) << error;
  ASSERT_EQ(back.documents.size(), 3u);
  EXPECT_EQ(back.documents[1]->name, "Sans Titre 1");
  EXPECT_EQ(back.documents[2]->name, ws.documents[1]->name);
  ASSERT_EQ(back.documents[2]->bookmarks.size(), 3u);
  EXPECT_EQ(back.documents[2]->bookmarks[2].name, std::string(256, 'b'));
  EXPECT_EQ(back.documents[2]->bookmarks[2].visits, 200);
  EXPECT_EQ(back.documents[2]->bookmarks[2].lastVisit, 1700000000);
  for (size_t i = 1; i < 3; ++i) EXPECT_EQ(samplesOf(back.documents[i]->sound), samplesOf(ws.documents[i - 1]->sound));
  ASSERT_EQ(back.regions.size(), 2u);
  EXPECT_EQ(back.regions[0].name, "zone \xC3\xA9");
  EXPECT_EQ(soundLength(back.regions[0].sound), 0);
  // A region's source is the display name of the document it came from, not the full path.
  EXPECT_EQ(back.regions[1].sourceName, displayName(*ws.documents[1]));
  EXPECT_EQ(back.regions[1].startMs, ws.regions[1].startMs);
  EXPECT_EQ(back.regions[1].endMs, ws.regions[1].endMs);
  EXPECT_EQ(back.regions[1].sound.sampleRate, 48000);
  EXPECT_EQ(samplesOf(back.regions[1].sound), samplesOf(ws.regions[1].sound));
}

TEST_F(ProjectTest, ANameThatCannotBeAPathLoadsAsUntitled) {
  // 300 characters, many of them two or three bytes: written whole, never cut inside a character.
  std::string longName = "C:\\";
  // Each round adds six bytes, so the name is 603 bytes long.
  for (int i = 0; i < 100; ++i) longName += "a\xC3\xA9\xE2\x82\xAC";
  Workspace ws;
  ws.documents.push_back(makeDoc(longName, 8000, 1, 10, 1));
  ws.documents.push_back(makeDoc("C:\\court.wav", 8000, 1, 10, 2));
  const std::string path = files.file("p.tvp");
  tv::HeadlessProgress progress;
  std::string error;
  ASSERT_EQ(writeProject(path, ws, progress, &error), TaskResult::Done) << error;
  EXPECT_NE(bytesOf(path).find(longName), std::string::npos);
  Workspace back;
  back.documents.push_back(makeDoc("Sans Titre 1", 8000, 1, 1, 3));
  ASSERT_EQ(readProject(path, back, progress, &error), TaskResult::Done) << error;
  ASSERT_EQ(back.documents.size(), 3u);
  // The name can't serve as a path, so the document takes the next untitled number after the
  // already open "Sans Titre 1".
  EXPECT_EQ(back.documents[1]->name, "Sans Titre 2");
  EXPECT_EQ(back.documents[2]->name, "C:\\court.wav");
}

TEST_F(ProjectTest, AnInterruptedOrRefusedSaveLeavesThePreviousProject) {
  Workspace ws;
  ws.documents.push_back(makeDoc("C:\\a.wav", 44100, 2, 44100, 4));
  const std::string path = files.file("p.tvp");
  writeBytes(path, "old project");
  tv::HeadlessProgress cancel;
  // The write is cancelled at the third pump, part way through.
  cancel.cancelWhen = [](int pumps) { return pumps == 3; };
  std::string error;
  EXPECT_EQ(writeProject(path, ws, cancel, &error), TaskResult::Cancelled);
  EXPECT_EQ(bytesOf(path), "old project");
  EXPECT_EQ(files.list(), (std::vector<std::string>{"p.tvp"}));  // no temporary left
  EXPECT_EQ(ws.documents[0]->modified, 1);

  // Counts are bytes: 256 documents, regions or bookmarks are refused before anything is written.
  tv::HeadlessProgress progress;
  // Kind 0 tries 256 documents, kind 1 256 regions, kind 2 256 bookmarks in one document; each
  // write fails with a message naming 255 and the old file stays as it was.
  for (int kind = 0; kind < 3; ++kind) {
    Workspace big;
    if (kind == 0)
      for (int i = 0; i < 256; ++i) big.documents.push_back(makeDoc("d" + std::to_string(i), 8000, 1, 1, 1));
    if (kind == 1) big.regions.resize(256);
    if (kind == 2) {
      big.documents.push_back(makeDoc("d", 8000, 1, 1, 1));
      big.documents[0]->bookmarks.resize(256);
    }
    error.clear();
    EXPECT_EQ(writeProject(path, big, progress, &error), TaskResult::Failed) << kind;
    EXPECT_NE(error.find("255"), std::string::npos) << error;
    EXPECT_EQ(bytesOf(path), "old project");
  }
  // A missing folder: a message, nothing marked saved.
  EXPECT_EQ(writeProject(files.file("absent/p.tvp"), ws, progress, &error), TaskResult::Failed);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ws.documents[0]->modified, 1);
}

TEST_F(ProjectTest, VersionOneProjectsAttachBookmarksByDisplayName) {
  const auto s1 = wideNoise(100, 1, 5), s2 = wideNoise(50, 2, 6), sr = wideNoise(20, 1, 7);
  std::string f = "\x01\x02";
  // Version 1, two documents; each has a 260-byte name, a 260-byte field of 'z', five int32 fields
  // and a sound block.
  f += v1Text("C:\\sons\\Un.wav") + std::string(260, 'z') + le32(10) + le32(5) + le32(20) + le32(0) + le32(100);
  f += soundBlock(8000, 1, s1);
  f += std::string(259, 'D') + "Q" + std::string(260, 'z') + le32(1) + le32(0) + le32(0) + le32(0) + le32(50);  // no NUL
  f += soundBlock(11025, 2, s2);
  f += "\x07";  // skipped
  // Bookmark count 3; each bookmark has a 260-byte name, a 260-byte document name, an int32
  // position, a one-byte visit count and an int32.
  f += "\x03";
  // "UN.WAV" matches the display name "Un.wav" regardless of case, like "un.wav" below;
  // "absent.wav" matches no document.
  f += v1Text("premier") + v1Text("UN.WAV") + le32(300) + "\x04" + le32(99);
  f += v1Text("perdu") + v1Text("absent.wav") + le32(1) + "\x01" + le32(0);
  f += v1Text("caf\xE9") + v1Text("un.wav") + le32(200) + "\x02" + le32(0);
  // Region count 1, then name, source path, two int32 fields and the region's sound.
  f += "\x01" + v1Text("zone") + v1Text("C:\\ailleurs\\source.wav") + le32(0) + le32(2);
  f += soundBlock(8000, 1, sr);
  const std::string path = files.file("old.tvp");
  writeBytes(path, f);

  Workspace ws;
  tv::HeadlessProgress progress;
  std::string error;
  ASSERT_EQ(readProject(path, ws, progress, &error), TaskResult::Done) << error;
  ASSERT_EQ(ws.documents.size(), 2u);
  const AudioDocument& un = *ws.documents[0];
  EXPECT_EQ(un.name, "C:\\sons\\Un.wav");
  EXPECT_EQ(un.cursor, 10);
  EXPECT_EQ(samplesOf(un.sound), s1);
  ASSERT_EQ(un.bookmarks.size(), 2u);  // appended in file order, the unmatched one dropped
  EXPECT_EQ(un.bookmarks[0].name, "premier");
  EXPECT_EQ(un.bookmarks[0].visits, 4);
  EXPECT_EQ(un.bookmarks[1].name, "caf\xC3\xA9");  // Windows-1252 text read as UTF-8
  EXPECT_EQ(ws.documents[1]->name, std::string(259, 'D'));  // the unterminated field ends at 259
  EXPECT_TRUE(ws.documents[1]->bookmarks.empty());
  EXPECT_EQ(samplesOf(ws.documents[1]->sound), s2);
  ASSERT_EQ(ws.regions.size(), 1u);
  // The region's source path is reduced to its file name.
  EXPECT_EQ(ws.regions[0].sourceName, "source.wav");
  EXPECT_EQ(samplesOf(ws.regions[0].sound), sr);
}

TEST_F(ProjectTest, DamagedFilesFailCleanly) {
  Workspace ws;
  ws.documents.push_back(makeDoc("C:\\a.wav", 8000, 2, 40, 8));
  ws.documents[0]->bookmarks.resize(1);
  ws.regions.push_back(createRegion(*ws.documents[0], "r"));
  ws.documents[0]->selectionEnd = 30;
  ws.regions.push_back(createRegion(*ws.documents[0], "s"));
  const std::string good = files.file("good.tvp");
  tv::HeadlessProgress progress;
  std::string error, caption;
  ASSERT_EQ(writeProject(good, ws, progress, &error), TaskResult::Done);
  const std::string bytes = bytesOf(good);

  // Every truncation fails, keeping only the entries read completely before the cut.
  const std::string cut = files.file("cut.tvp");
  // Every prefix of a good file, from zero bytes up to one byte short of the end, must fail to
  // load.
  for (size_t n = 0; n < bytes.size(); ++n) {
    writeBytes(cut, bytes.substr(0, n));
    Workspace w;
    ASSERT_EQ(readProject(cut, w, progress, &error), TaskResult::Failed) << n;
    // A failed read never names the workspace.
    EXPECT_TRUE(w.projectPath.empty());
    EXPECT_LE(w.documents.size(), 1u);
    EXPECT_LE(w.regions.size(), 2u);
  }

  // Offsets in the good file: version, count, name "C:\a.wav" (1 + 8), 5 int32, bookmark count,
  // one empty bookmark (1 + 1 + 4 + 1 + 4), then the sound block.
  const size_t rate = 2 + 9 + 20 + 1 + 11, channels = rate + 4, frames = channels + 1;
  struct Case {
    const char* why;
    size_t at;
    std::string bytes;
  } cases[] = {
      {"rate 0", rate, le32(0)},
      {"negative rate", rate, le32(-44100)},
      {"no channels", channels, std::string(1, '\0')},
      {"three channels", channels, "\x03"},
      {"negative frame count", frames, le32(-1)},
      {"frame count beyond the file", frames, le32(0x10000000)},
      {"huge name length", 2, std::string("\xFF\xFF\xFF\xFF\x7F", 5)},
      {"negative name length", 2, std::string("\xFF\x00\x00\x00\x80", 5)},
      {"invalid UTF-8 name", 3, "\xC3\x28"},
  };
  for (const Case& c : cases) {
    std::string bad = bytes;
    // Overwrites as many bytes as the case supplies, at its offset, so the file keeps its length.
    bad.replace(c.at, c.bytes.size(), c.bytes);
    writeBytes(cut, bad);
    Workspace w;
    error.clear();
    EXPECT_EQ(readProject(cut, w, progress, &error), TaskResult::Failed) << c.why;
    EXPECT_EQ(error, kProjectDamagedText) << c.why;
    EXPECT_TRUE(w.documents.empty()) << c.why;
  }

  struct Version {
    std::string bytes;
    TaskResult result;
  } versions[] = {{std::string("\x00\x00\x00", 3), TaskResult::Failed},
                  {std::string("\x03\x00\x00", 3), TaskResult::Failed},
                  {std::string("\xFF\x00\x00", 3), TaskResult::Failed},
                  {std::string("\x02\x00\x00", 3), TaskResult::Done},
                  {std::string("\x01\x00\x00\x00\x00", 5), TaskResult::Done}};
  for (const Version& v : versions) {
    writeBytes(cut, v.bytes);
    Workspace w;
    caption.clear();
    EXPECT_EQ(readProject(cut, w, progress, &error, &caption), v.result) << int(uint8_t(v.bytes[0]));
    if (v.result == TaskResult::Failed) {
      EXPECT_EQ(error, kProjectVersionText);
      EXPECT_EQ(caption, "Erreur Fichier");
    }
  }
  Workspace w;
  EXPECT_EQ(readProject(files.file("absent.tvp"), w, progress, &error), TaskResult::Failed);
  // The message quotes the full path that could not be opened.
  EXPECT_EQ(error, "Impossible d'ouvrir et de lire le fichier \"" + files.file("absent.tvp") + "\".");
}

TEST_F(ProjectTest, ACancelWhileReadingKeepsWhatWasComplete) {
  Workspace ws;
  ws.documents.push_back(makeDoc("C:\\a.wav", 8000, 1, 100, 9));
  ws.documents[0]->selectionEnd = 100;
  ws.regions.push_back(createRegion(*ws.documents[0], "r1"));
  ws.regions.push_back(createRegion(*ws.documents[0], "r2"));
  const std::string path = files.file("p.tvp");
  tv::HeadlessProgress progress;
  std::string error;
  ASSERT_EQ(writeProject(path, ws, progress, &error), TaskResult::Done);
  tv::HeadlessProgress cancel;
  cancel.cancelWhen = [](int pumps) { return pumps == 3; };  // the second region's sound
  Workspace back;
  // The cancel leaves the document and the first region, both read completely, and no project
  // name.
  EXPECT_EQ(readProject(path, back, cancel, &error), TaskResult::Cancelled);
  EXPECT_EQ(back.documents.size(), 1u);
  EXPECT_EQ(back.regions.size(), 1u);
  EXPECT_TRUE(back.projectPath.empty());
}
