// Projects and bookmark files against an independent decoder written from the byte layout with
// Python's struct module (tests/interop/marks_reference.py): it reads what we write, field by field
// and sample by sample, and writes version-1 and version-2 projects and a side file that we read.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "InteropTools.h"
#include "core/File.h"
#include "core/Path.h"
#include "document/BookmarkFile.h"
#include "document/DocumentCreate.h"
#include "document/ProjectFile.h"
#include "document/Regions.h"
#include "formats/SaveDispatch.h"
#include "store/BlockStreams.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

// Checks the project (.tvp) and bookmark side-file (.tbm) byte layouts against an external Python
// reference script. In one direction a test writes a workspace, describes it in JSON (samples
// dumped to raw little-endian int32 files, or pointing at the 16-bit WAV they came from), and the
// script checks the written bytes against that description. In the other direction the script
// writes version-1 and version-2 projects and a side file, and the tests compare what is read with
// referenceSound, which mirrors the script's sample generator. Further tests kill a save half-way
// and compare exported and assembled regions with what sox decodes.
const std::string kReference = std::string(TV_TEST_DATA_DIR) + "/../interop/marks_reference.py";
// Uses /usr/bin/python3 when it is executable and otherwise leaves the lookup of python3 to the
// shell's PATH.
std::string python() { return tvtest::runCommand("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3"; }

class MarksInterop : public tvtest::StoreTest {
 protected:
  // Holds every project, JSON description and raw sample dump a test makes; the killed-save test
  // scans this folder for the save's temporary file.
  tvtest::ScratchDir files;
  // Returns the script's exit status, so zero means the script's check or write succeeded.
  int reference(const std::string& args) {
    return tvtest::runCommand(python() + " " + kReference + " " + args);
  }
};

std::string jsonText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += std::string("\\") + c;
    else if (static_cast<unsigned char>(c) < 32) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      out += b;
    } else out += c;
  }
  return out + "\"";
}

// Writes the bookmarks in vector order, since the script compares them field by field in file
// order.
std::string jsonBookmarks(const std::vector<Bookmark>& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    const Bookmark& b = list[i];
    out += (i ? "," : "") + std::string("{\"name\":") + jsonText(b.name) + ",\"documentName\":" + jsonText(b.documentName) +
           ",\"positionMs\":" + std::to_string(b.positionMs) + ",\"visits\":" + std::to_string(b.visits) +
           ",\"lastVisit\":" + std::to_string(b.lastVisit) + "}";
  }
  return out + "]";
}

// A sound's description; its samples go to a raw int32 file unless `wav` names the 16-bit source.
std::string jsonSound(const Sound& s, const std::string& rawPath, const std::string& wav = "") {
  // Interleaved samples, as many as frames times channels.
  const std::vector<int32_t> samples = tvtest::samplesOf(s);
  std::string where;
  if (wav.empty()) {
    std::vector<uint8_t> bytes;
    for (int32_t v : samples)
      for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF));
    tvtest::writeFileBytes(rawPath, bytes);
    where = "\"raw\":" + jsonText(rawPath);
  } else {
    where = "\"wav\":" + jsonText(wav);
  }
  return "{\"rate\":" + std::to_string(s.sampleRate) + ",\"channels\":" + std::to_string(s.channels) +
         ",\"frames\":" + std::to_string(soundLength(s)) + "," + where + "}";
}

// A negative size leaves out the "size" key, so the script does not check the file's total length.
// Only the first document can point at a WAV; every other document and every region gets its own
// doc<i>.raw or region<i>.raw in `folder`.
std::string jsonWorkspace(const Workspace& ws, const std::string& folder, const std::string& wavOfFirst, int64_t size) {
  std::string out = "{";
  if (size >= 0) out += "\"size\":" + std::to_string(size) + ",";
  out += "\"documents\":[";
  for (size_t i = 0; i < ws.documents.size(); ++i) {
    const AudioDocument& d = *ws.documents[i];
    out += (i ? "," : "") + std::string("{\"name\":") + jsonText(d.name) + ",\"cursor\":" + std::to_string(d.cursor) +
           ",\"selectionStart\":" + std::to_string(d.selectionStart) + ",\"selectionEnd\":" + std::to_string(d.selectionEnd) +
           ",\"viewStart\":" + std::to_string(d.viewStart) + ",\"viewEnd\":" + std::to_string(d.viewEnd) +
           ",\"bookmarks\":" + jsonBookmarks(d.bookmarks) + ",\"sound\":" +
           jsonSound(d.sound, folder + "/doc" + std::to_string(i) + ".raw", i == 0 ? wavOfFirst : "") + "}";
  }
  out += "],\"regions\":[";
  for (size_t i = 0; i < ws.regions.size(); ++i) {
    const Region& r = ws.regions[i];
    out += (i ? "," : "") + std::string("{\"name\":") + jsonText(r.name) + ",\"sourceName\":" + jsonText(r.sourceName) +
           ",\"startMs\":" + std::to_string(r.startMs) + ",\"endMs\":" + std::to_string(r.endMs) + ",\"sound\":" +
           jsonSound(r.sound, folder + "/region" + std::to_string(i) + ".raw") + "}";
  }
  return out + "]}";
}

void writeText(const std::string& path, const std::string& text) {
  tvtest::writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The made-up samples the reference writes (its sample()).
int32_t referenceSample(int64_t i, int64_t seed) {
  const uint64_t v = static_cast<uint64_t>(i * 2654435761LL + seed * 40503) % 4294967296ULL;
  if (i % 7 == 3) return static_cast<int32_t>(static_cast<int64_t>(v) - 2147483648LL);
  return static_cast<int32_t>(static_cast<int64_t>(v % 1048577) - 524288);
}

// The index runs across channels, so frame f of channel c uses i = f * channels + c, as in
// interleaved order.
std::vector<int32_t> referenceSound(int32_t frames, int channels, int seed) {
  std::vector<int32_t> v;
  for (int64_t i = 0; i < int64_t{frames} * channels; ++i) v.push_back(referenceSample(i, seed));
  return v;
}

}  // namespace

TEST_F(MarksInterop, TenSecondsOfStereoNoiseAsTheDecoderReadsThem) {
  if (!tvtest::haveTool("sox")) GTEST_SKIP() << "sox missing";
  // Broadband noise driven into clipping, so both 16-bit extremes are in the file.
  const std::string wav = files.file("bruit.wav");
  // -R makes the noise the same on every run, and gain 12 drives it into clipping.
  ASSERT_EQ(tvtest::runCommand("sox -D -R -n -r 44100 -c 2 -b 16 " + wav + " synth 10 whitenoise gain 12 2>/dev/null"), 0);
  Workspace ws;
  DocumentRef d = DocumentRef::create();
  d->name = wav;
  tv::HeadlessProgress progress;
  std::string error;
  ASSERT_EQ(readFileIntoSound(wav, d->sound, progress, &error), TaskResult::Done) << error;
  ASSERT_EQ(soundLength(d->sound), 441000);
  // The view is set to the whole length so that the view fields written match the description.
  d->viewEnd = 441000;
  ws.documents.push_back(d);
  const std::string tvp = files.file("p.tvp");
  ASSERT_EQ(writeProject(tvp, ws, progress, &error), TaskResult::Done) << error;
  // The 3528000 term is the sample data: 441000 frames × 2 channels × 4 bytes. The document name
  // contributes its length plus one byte.
  const int64_t size = 1 + 1 + (1 + static_cast<int64_t>(wav.size())) + 20 + 1 + 9 + 3528000 + 1;
  // Passing the WAV makes the script take the first document's expected samples from the 16-bit
  // file itself rather than from a raw dump.
  writeText(files.file("expected.json"), jsonWorkspace(ws, files.path(), wav, size));
  EXPECT_EQ(reference("check-tvp " + tvp + " " + files.file("expected.json")), 0);
}

TEST_F(MarksInterop, ProjectsWithBookmarksAndRegionsAndSideFiles) {
  Workspace ws;
  DocumentRef a = DocumentRef::create(), b = DocumentRef::create();
  // The backslashes and the UTF-8 euro sign exercise both the JSON escaping and the name bytes in
  // the project.
  a->name = "C:\\Musique\\chant \xE2\x82\xAC.wav";
  a->sound = tvtest::soundFrom(48000, 2, tvtest::noise(30000, 2, 5));
  a->cursor = 123;
  a->selectionStart = 1000;
  a->selectionEnd = 25000;
  a->viewStart = 7;
  a->viewEnd = 29000;
  for (int i = 0; i < 3; ++i) {
    Bookmark m;
    // The middle bookmark gets a 300-character name, and visits 250 to 252 stay within uint8_t.
    // The third bookmark keeps a lastVisit of zero.
    m.name = i == 1 ? std::string(300, 'x') : "signet \xC3\xA9 " + std::to_string(i);
    m.documentName = "chant \xE2\x82\xAC.wav";
    m.positionMs = 100 * i;
    m.visits = static_cast<uint8_t>(250 + i);
    m.lastVisit = i == 2 ? 0 : 1700000000 + i;
    a->bookmarks.push_back(m);
  }
  b->name = "Sans Titre 2";
  // Both 32-bit extremes, plus -1 and 0, go into a mono document to test sign handling of the
  // sample bytes.
  std::vector<int32_t> extremes = {INT32_MIN, INT32_MAX, -524288, 524272, 0, -1};
  b->sound = tvtest::soundFrom(8000, 1, extremes);
  ws.documents = {a, b};
  ws.regions.push_back(createRegion(*a, "zone 1"));
  ws.regions.push_back(createRegion(*b, "vide"));
  const std::string tvp = files.file("p.tvp");
  tv::HeadlessProgress progress;
  std::string error;
  ASSERT_EQ(writeProject(tvp, ws, progress, &error), TaskResult::Done) << error;
  writeText(files.file("expected.json"), jsonWorkspace(ws, files.path(), "", -1));
  EXPECT_EQ(reference("check-tvp " + tvp + " " + files.file("expected.json")), 0);

  // The side file of a saved document.
  AudioDocument saved;
  saved.name = files.file("chant.wav");
  saved.bookmarks = a->bookmarks;
  // The side file goes beside the document under its stem: chant.wav gives chant.tbm, the path
  // checked below.
  ASSERT_EQ(writeBookmarkFile(saved), BookmarkFileResult::Written);
  writeText(files.file("marks.json"), jsonBookmarks(saved.bookmarks));
  EXPECT_EQ(reference("check-tbm " + files.file("chant.tbm") + " " + files.file("marks.json")), 0);
}

TEST_F(MarksInterop, FilesWrittenByTheDecoderAreRead) {
  tv::HeadlessProgress progress;
  std::string error;

  const std::string v1 = files.file("v1.tvp");
  // The literals below mirror what the script's write-tvp1 puts into the file.
  ASSERT_EQ(reference("write-tvp1 " + v1), 0);
  Workspace ws;
  ASSERT_EQ(readProject(v1, ws, progress, &error), TaskResult::Done) << error;
  ASSERT_EQ(ws.documents.size(), 2u);
  const AudioDocument& first = *ws.documents[0];
  EXPECT_EQ(first.name, "C:\\Sons\\Premi\xC3\xA8re.wav");
  EXPECT_EQ(first.cursor, 100);
  EXPECT_EQ(first.selectionStart, 50);
  EXPECT_EQ(first.selectionEnd, 400);
  EXPECT_EQ(first.sound.sampleRate, 22050);
  // The first document holds 1000 mono frames from the generator with seed 1.
  EXPECT_EQ(tvtest::samplesOf(first.sound), referenceSound(1000, 1, 1));
  // Bookmarks by display name, without regard to case, in file order; the orphan is dropped.
  ASSERT_EQ(first.bookmarks.size(), 2u);
  EXPECT_EQ(first.bookmarks[0].name, "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(first.bookmarks[0].positionMs, 1500);
  EXPECT_EQ(first.bookmarks[0].visits, 3);
  EXPECT_EQ(first.bookmarks[0].lastVisit, 1234567890);
  EXPECT_EQ(first.bookmarks[1].name, "avant");
  const AudioDocument& second = *ws.documents[1];
  ASSERT_EQ(second.bookmarks.size(), 1u);
  EXPECT_EQ(second.bookmarks[0].visits, 255);
  EXPECT_EQ(tvtest::samplesOf(second.sound), referenceSound(300, 2, 2));
  ASSERT_EQ(ws.regions.size(), 1u);
  EXPECT_EQ(ws.regions[0].sourceName, "source.wav");
  EXPECT_EQ(ws.regions[0].startMs, 100);
  EXPECT_EQ(ws.regions[0].endMs, 300);
  EXPECT_EQ(tvtest::samplesOf(ws.regions[0].sound), referenceSound(50, 2, 3));

  const std::string v2 = files.file("v2.tvp");
  ASSERT_EQ(reference("write-tvp2 " + v2), 0);
  Workspace ws2;
  ASSERT_EQ(readProject(v2, ws2, progress, &error), TaskResult::Done) << error;
  ASSERT_EQ(ws2.documents.size(), 1u);
  EXPECT_EQ(ws2.documents[0]->name, "C:\\Projets\\voix \xE2\x82\xAC.wav");
  ASSERT_EQ(ws2.documents[0]->bookmarks.size(), 2u);
  EXPECT_EQ(ws2.documents[0]->bookmarks[0].name, std::string(300, 'n'));
  EXPECT_EQ(ws2.documents[0]->bookmarks[0].lastVisit, 1700000000);
  EXPECT_EQ(tvtest::samplesOf(ws2.documents[0]->sound), referenceSound(500, 2, 4));
  ASSERT_EQ(ws2.regions.size(), 2u);
  EXPECT_EQ(ws2.regions[0].name, "zone \xC3\xA9");
  EXPECT_EQ(tvtest::samplesOf(ws2.regions[0].sound), referenceSound(480, 2, 5));
  // The second region of the version-2 project holds no frames.
  EXPECT_EQ(soundLength(ws2.regions[1].sound), 0);

  // What we read, we write back as the decoder reads it.
  const std::string again = files.file("again.tvp");
  // Writing back a project that was read must produce bytes the script accepts against the same
  // description.
  ASSERT_EQ(writeProject(again, ws2, progress, &error), TaskResult::Done);
  writeText(files.file("again.json"), jsonWorkspace(ws2, files.path(), "", -1));
  EXPECT_EQ(reference("check-tvp " + again + " " + files.file("again.json")), 0);

  AudioDocument doc;
  doc.name = files.file("a.wav");
  ASSERT_EQ(reference("write-tbm " + files.file("a.tbm")), 0);
  // The side file is found from the document name: a.wav gives a.tbm.
  ASSERT_TRUE(readBookmarkFile(doc));
  ASSERT_EQ(doc.bookmarks.size(), 3u);
  EXPECT_EQ(doc.bookmarks[1].name.size(), 400u);
  EXPECT_EQ(doc.bookmarks[1].visits, 200);
  // A lastVisit of -1 written by the script is read back as -1.
  EXPECT_EQ(doc.bookmarks[1].lastVisit, -1);
  EXPECT_EQ(doc.bookmarks[2].visits, 0);
}

namespace {
// Slows the save down so that it is surely under way when the process is killed.
class SlowProgress : public HeadlessProgress {
 public:
  // Sleeps 20 ms on every progress call and returns false each time.
  bool pump() override {
    usleep(20000);
    return false;
  }
};
}  // namespace

TEST_F(MarksInterop, AKilledSaveLeavesTheOldProjectWhole) {
  // The old project: one short document, checked by the decoder before and after.
  Workspace old;
  DocumentRef small = DocumentRef::create();
  small->name = "C:\\ancien.wav";
  small->sound = tvtest::soundFrom(8000, 1, tvtest::noise(4000, 1, 9));
  old.documents.push_back(small);
  const std::string tvp = files.file("p.tvp");
  tv::HeadlessProgress progress;
  std::string error;
  ASSERT_EQ(writeProject(tvp, old, progress, &error), TaskResult::Done);
  const auto before = tvtest::readFileBytes(tvp);
  // The exact size of the old file is given so the script also checks its length after the killed
  // save.
  writeText(files.file("old.json"), jsonWorkspace(old, files.path(), "", static_cast<int64_t>(before.size())));

  // A new, larger workspace saved over it by another process, killed half-way.
  Workspace big;
  DocumentRef d = DocumentRef::create();
  d->name = "C:\\nouveau.wav";
  // 20 s of stereo at 44100 Hz is 1764000 frames, about 14 MB of sample data, so with SlowProgress
  // the save is still running when it is killed.
  d->sound = tvtest::soundFrom(44100, 2, tvtest::noise(44100 * 20, 2, 10));
  big.documents.push_back(d);
  // Flushes stdio buffers before the fork so that pending output is not written twice, once by
  // each process.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SlowProgress slow;
    std::string e;
    writeProject(tvp, big, slow, &e);
    // _exit skips exit handlers and test teardown in the child.
    _exit(0);
  }
  // Wait for the temporary beside the project to hold data, then kill the writer.
  namespace fs = std::filesystem;
  bool underWay = false;
  // At most 2000 polls 10 ms apart, about 20 seconds.
  for (int i = 0; i < 2000 && !underWay; ++i) {
    // Any file other than the project, the JSON and the raw dumps that grows past 100000 bytes
    // counts as the save's temporary file.
    for (const auto& entry : fs::directory_iterator(files.path()))
      if (entry.path().filename() != "p.tvp" && entry.path().extension() != ".json" && entry.path().extension() != ".raw" &&
          fs::file_size(entry.path()) > 100000)
        underWay = true;
    if (!underWay) usleep(10000);
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(underWay) << "the save never started";
  // A signalled status shows the kill, and not the end of the save, stopped the child.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it was killed";
  // The old project must be byte-for-byte what it was before the killed save.
  EXPECT_EQ(tvtest::readFileBytes(tvp), before);
  EXPECT_EQ(reference("check-tvp " + tvp + " " + files.file("old.json")), 0);
}


TEST_F(MarksInterop, ExportedAndAssembledRegionsAsSoxReadsThem) {
  if (!tvtest::haveTool("sox")) GTEST_SKIP() << "sox missing";
  const std::string in = files.file("source.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D -R -n -r 44100 -c 2 -b 16 " + in + " synth 3 whitenoise gain 12 2>/dev/null"), 0);
  AudioDocument doc;
  doc.name = in;
  tv::HeadlessProgress progress;
  std::string error;
  ASSERT_EQ(readFileIntoSound(in, doc.sound, progress, &error), TaskResult::Done) << error;
  std::vector<Region> regions;
  for (int i = 0; i < 3; ++i) {
    // One second per region: frames 0–44100, 44100–88200 and 88200–132300.
    doc.selectionStart = 44100 * i;
    doc.selectionEnd = 44100 * (i + 1);
    regions.push_back(createRegion(doc, "zone: " + std::to_string(i + 1)));
  }
  auto slice = [&](const std::string& trim) {
    // The trim start and length carry an "s" suffix, so sox reads them as sample counts; the
    // output is raw signed 16-bit.
    return tvtest::captureOutput("sox -D " + in + " -t raw -e signed -b 16 - trim " + trim + " 2>/dev/null");
  };
  auto raw = [](const std::string& wav) {
    // The single quotes keep a file name with a space, such as "zone 2.wav", as one argument.
    return tvtest::captureOutput("sox -D '" + wav + "' -t raw -e signed -b 16 - 2>/dev/null");
  };

  // The second region exported as WAV under its filtered name: the input's second second.
  std::string target;
  ASSERT_EQ(regionExportTarget(files.path(), regions[1].name, ".wav", &target), ExportTarget::Ready);
  // The colon in "zone: 2" is filtered out of the exported file name.
  EXPECT_EQ(fileNameOf(target), "zone 2.wav");
  SaveRequest request;
  request.source = openBlockReader(regions[1].sound);
  request.target = target;
  ASSERT_EQ(SaveAudioFile(request, progress, &error), TaskResult::Done) << error;
  const auto exported = raw(target);
  // 44100 frames × 2 channels × 2 bytes.
  ASSERT_EQ(exported.size(), 44100u * 4);
  EXPECT_TRUE(exported == slice("44100s 44100s"));

  // Three assembled with the default gap: 3.6 s, the gaps silent, the pieces the input's seconds.
  std::vector<const Sound*> pieces{&regions[0].sound, &regions[1].sound, &regions[2].sound};
  Sound assembled;
  // A 300 ms gap at 44100 Hz is 13230 frames, so the total is 3 × 44100 + 2 × 13230 = 158760
  // frames.
  ASSERT_EQ(assembleSounds(pieces, true, 300, assembled, progress), TaskResult::Done);
  const std::string out = files.file("assembled.wav");
  SaveRequest save;
  save.source = openBlockReader(assembled);
  save.target = out;
  ASSERT_EQ(SaveAudioFile(save, progress, &error), TaskResult::Done) << error;
  const auto frames = tvtest::captureOutput("soxi -s " + out);
  EXPECT_EQ(std::string(frames.begin(), frames.end()), "158760\n");
  const auto all = raw(out);
  ASSERT_EQ(all.size(), 158760u * 4);
  // In bytes: 176400 per piece and 52920 per gap.
  const size_t second = 44100 * 4, gap = 13230 * 4;
  for (int i = 0; i < 3; ++i) {
    // Piece i starts after i pieces and i gaps.
    const size_t at = static_cast<size_t>(i) * (second + gap);
    const auto want = slice(std::to_string(44100 * i) + "s 44100s");
    EXPECT_TRUE(std::equal(want.begin(), want.end(), all.begin() + static_cast<std::ptrdiff_t>(at))) << "piece " << i;
    // Gaps lie only between pieces, so the last piece has none after it.
    if (i < 2)
      EXPECT_TRUE(std::all_of(all.begin() + static_cast<std::ptrdiff_t>(at + second),
                              all.begin() + static_cast<std::ptrdiff_t>(at + second + gap), [](uint8_t b) { return b == 0; }))
          << "gap " << i;
  }
}
