// The recovery journal: what it gives back after a crash (documents, bookmarks, regions, the exact
// audio), what it does with damaged or cut journals and missing blocks, the blocks it keeps alive,
// the start-up question, and journals rewritten while the writer is killed.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/File.h"
#include "document/RecoveryJournal.h"
#include "document/SessionRecovery.h"
#include "store/Sound.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::noise;
using tvtest::samplesOf;
using tvtest::soundFrom;
namespace fs = std::filesystem;

namespace {

// Broadband noise with the extremes a block may hold.
std::vector<int32_t> wideNoise(int32_t frames, int channels, uint32_t seed) {
  std::vector<int32_t> v = noise(frames, channels, seed);
  v[0] = -524288;
  v[1] = 524272;
  v[2] = INT32_MIN;
  v[3] = INT32_MAX;
  return v;
}

// What a document or region must come back as.
struct Expected {
  std::string name;
  int32_t rate;
  int channels;
  std::vector<int32_t> samples;
  int32_t selectionStart, selectionEnd, cursor;
  std::vector<std::string> bookmarks;
};

Expected expectedOf(const AudioDocument& d) {
  std::vector<std::string> marks;
  for (const Bookmark& b : d.bookmarks) marks.push_back(b.name + "@" + std::to_string(b.positionMs));
  return {d.name, d.sound.sampleRate, d.sound.channels, samplesOf(d.sound), d.selectionStart, d.selectionEnd,
          d.cursor, marks};
}

void expectSame(const AudioDocument& got, const Expected& want) {
  SCOPED_TRACE(want.name);
  Expected g = expectedOf(got);
  EXPECT_EQ(g.name, want.name);
  EXPECT_EQ(g.rate, want.rate);
  EXPECT_EQ(g.channels, want.channels);
  EXPECT_EQ(g.samples, want.samples);
  EXPECT_EQ(g.selectionStart, want.selectionStart);
  EXPECT_EQ(g.selectionEnd, want.selectionEnd);
  EXPECT_EQ(g.cursor, want.cursor);
  EXPECT_EQ(g.bookmarks, want.bookmarks);
  EXPECT_EQ(got.modified, 1);
}

// Every block is usable, or every block but those listed.
class BlockTable final : public IBlockCheck {
 public:
  std::set<BlockId> gone;
  bool holds(BlockId id, int, int64_t) const override { return !gone.count(id); }
};

class RecoveryJournalTest : public tvtest::StoreTest {
 protected:
  // Two documents edited the way a session does (a cut from one pasted into the other, a volume
  // change that gives a segment its own gain), bookmarks, and a region of the first.
  void buildSession() {
    DocumentRef a = DocumentRef::create();
    a->name = "/musique/prise été.wav";
    a->sound = soundFrom(48000, 2, wideNoise(30000, 2, 11));
    DocumentRef b = DocumentRef::create();
    b->name = "Sans Titre 1";
    b->sound = soundFrom(48000, 2, wideNoise(20000, 2, 12));
    Sound piece;
    ASSERT_TRUE(cutRange(a->sound, piece, 1000, 9000));
    ASSERT_TRUE(insertSound(b->sound, 5000, piece));
    scaleRangeVolume(b->sound, 150, 100, 20000);
    ASSERT_GT(segmentCount(b->sound), 3);
    a->selectionStart = 200;
    a->selectionEnd = 4000;
    a->cursor = 4000;
    b->cursor = 17;
    a->bookmarks.push_back({"début", "prise été.wav", 10, 3, 1700000000});
    a->bookmarks.push_back({"fin", "prise été.wav", 400, 1, 0});
    Region r;
    r.name = "refrain";
    r.sourceName = "prise été.wav";
    r.startMs = 4;
    r.endMs = 83;
    ASSERT_TRUE(copyRange(a->sound, r.sound, 200, 4000));
    ws.regions.push_back(std::move(r));
    ws.documents = {a, b};
    ws.projectPath = "/projets/émission.tvp";
    for (const DocumentRef& d : ws.documents) want.push_back(expectedOf(*d));
    regionSamples = samplesOf(ws.regions[0].sound);
  }

  // The editor dies: its folder stays as it was, its lock goes. The folder is copied aside (a
  // crashed instance's folder) before this process's store lets its own go.
  fs::path crash() {
    const fs::path from = fs::u8path(blockFolder());
    const fs::path to = fs::u8path(dir.path()) / "tv-77";
    fs::create_directory(to);
    for (auto& e : fs::directory_iterator(from))
      if (e.path().filename() != "instance.lock") fs::copy_file(e.path(), to / e.path().filename());
    ws = Workspace{};
    journal.remove();
    purgeWorkingFolder();
    return to;
  }

  Workspace ws;
  RecoveryJournal journal;
  std::vector<Expected> want;
  std::vector<int32_t> regionSamples;
};

TEST_F(RecoveryJournalTest, YesAfterACrashRebuildsDocumentsBookmarksAndRegionsSampleForSample) {
  buildSession();
  // A block nobody names any more when the editor dies: not part of what comes back.
  Sound dropped = soundFrom(48000, 2, wideNoise(500, 2, 13));
  const BlockId droppedId = dropped.first->block;
  journal.setPath(blockFolder() + "/" + kRecoveryJournalName);
  ASSERT_TRUE(journal.write(ws));
  const fs::path crashed = crash();
  dropped = Sound{};
  ASSERT_TRUE(fs::exists(crashed / (std::to_string(droppedId) + ".aud")));

  ASSERT_TRUE(blockStore().open(dir.path()));
  ASSERT_EQ(fs::u8path(blockFolder()), crashed);  // the crashed folder is taken over
  ASSERT_FALSE(blockStore().pendingJournal().empty());
  // Nothing new may land on a block the journal may still need before the question is answered.
  const BlockId fresh = allocateBlock();
  EXPECT_TRUE(fs::exists(crashed / (std::to_string(droppedId) + ".aud")));
  releaseBlock(fresh);

  RecordingPrompts prompts;
  prompts.reply = BoxAnswer::Yes;
  Workspace back;
  ASSERT_EQ(offerRecovery(blockStore(), prompts, back), RecoveryOutcome::Recovered);
  ASSERT_EQ(prompts.shown.size(), 1u);  // the question only: nothing was lost
  EXPECT_EQ(prompts.shown[0].kind, BoxKind::YesNo);
  EXPECT_NE(prompts.shown[0].text.find("Récupérer les documents non enregistrés"), std::string::npos);
  EXPECT_NE(prompts.shown[0].text.find("prise été.wav"), std::string::npos);
  EXPECT_NE(prompts.shown[0].text.find("Sans Titre 1"), std::string::npos);

  ASSERT_EQ(back.documents.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) expectSame(*back.documents[i], want[i]);
  EXPECT_EQ(back.documents[0]->bookmarks[0].visits, 3);
  EXPECT_EQ(back.documents[0]->bookmarks[0].lastVisit, 1700000000);
  ASSERT_EQ(back.regions.size(), 1u);
  EXPECT_EQ(back.regions[0].name, "refrain");
  EXPECT_EQ(back.regions[0].sourceName, "prise été.wav");
  EXPECT_EQ(back.regions[0].endMs, 83);
  EXPECT_EQ(samplesOf(back.regions[0].sound), regionSamples);
  EXPECT_EQ(back.projectPath, "/projets/émission.tvp");
  // The unnamed block went; the named ones stay as long as the rebuilt documents hold them, and
  // new blocks never land on them.
  EXPECT_FALSE(fs::exists(crashed / (std::to_string(droppedId) + ".aud")));
  EXPECT_TRUE(blockStore().pendingJournal().empty());
  Sound more = soundFrom(48000, 2, wideNoise(100, 2, 14));
  for (const DocumentRef& d : back.documents)
    for (const Segment* n = d->sound.first; n; n = n->next) EXPECT_NE(n->block, more.first->block);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(samplesOf(back.documents[i]->sound), want[i].samples);
}

TEST_F(RecoveryJournalTest, NoClearsTheCrashedFolder) {
  buildSession();
  journal.setPath(blockFolder() + "/" + kRecoveryJournalName);
  ASSERT_TRUE(journal.write(ws));
  const fs::path crashed = crash();
  ASSERT_TRUE(blockStore().open(dir.path()));
  RecordingPrompts prompts;
  prompts.reply = BoxAnswer::No;
  Workspace back;
  EXPECT_EQ(offerRecovery(blockStore(), prompts, back), RecoveryOutcome::Declined);
  EXPECT_TRUE(back.documents.empty());
  EXPECT_EQ(blockFiles(), std::vector<std::string>{});  // no block, no journal left
  // The next start has nothing to ask.
  purgeWorkingFolder();
  ASSERT_TRUE(blockStore().open(dir.path()));
  EXPECT_TRUE(blockStore().pendingJournal().empty());
}

TEST_F(RecoveryJournalTest, JournalStartsWithNothingToRecoverWithoutAQuestion) {
  journal.setPath(blockFolder() + "/" + kRecoveryJournalName);
  ASSERT_TRUE(journal.write(ws));  // an editor with no document open
  crash();
  ASSERT_TRUE(blockStore().open(dir.path()));
  RecordingPrompts prompts;
  Workspace back;
  EXPECT_EQ(offerRecovery(blockStore(), prompts, back), RecoveryOutcome::Nothing);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(blockFiles(), std::vector<std::string>{});
}

TEST_F(RecoveryJournalTest, EveryCutOfTheJournalGivesBackWholeRecordsOnly) {
  buildSession();
  const std::string bytes = encodeJournal(ws);
  BlockTable all;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    Workspace back;
    JournalReport r = decodeJournal(std::string_view(bytes).substr(0, cut), all, back);
    EXPECT_TRUE(r.damaged);
    ASSERT_LE(back.documents.size(), want.size());
    for (size_t i = 0; i < back.documents.size(); ++i) expectSame(*back.documents[i], want[i]);
    for (const Region& g : back.regions) EXPECT_EQ(samplesOf(g.sound), regionSamples);
    EXPECT_FALSE(recoveryLossText(r).empty());
  }
  Workspace whole;
  EXPECT_FALSE(decodeJournal(bytes, all, whole).damaged);
  EXPECT_EQ(whole.documents.size(), want.size());
}

TEST_F(RecoveryJournalTest, AnyDamagedByteLosesOnlyTheRecordItFallsIn) {
  buildSession();
  const std::string bytes = encodeJournal(ws);
  BlockTable all;
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      std::string bad = bytes;
      bad[at] = static_cast<char>(bad[at] ^ flip);
      Workspace back;
      JournalReport r = decodeJournal(bad, all, back);
      SCOPED_TRACE(testing::Message() << "byte " << at << " ^ " << int(flip));
      EXPECT_TRUE(r.damaged);
      // Whatever comes back is one of the originals, whole and unchanged, in order.
      size_t next = 0;
      for (const DocumentRef& d : back.documents) {
        while (next < want.size() && want[next].name != d->name) ++next;
        ASSERT_LT(next, want.size());
        expectSame(*d, want[next++]);
      }
      for (const Region& g : back.regions) EXPECT_EQ(samplesOf(g.sound), regionSamples);
    }
  }
}

TEST_F(RecoveryJournalTest, MissingOrShortBlocksComeBackAsSilenceInPlaceAndAreNamed) {
  buildSession();
  const std::string bytes = encodeJournal(ws);
  // The second document's own block (the first one's cut piece and the region stay readable).
  const BlockId lost = ws.documents[1]->sound.first->block;
  BlockTable table;
  table.gone = {lost};
  Workspace back;
  JournalReport r = decodeJournal(bytes, table, back);
  EXPECT_FALSE(r.damaged);
  ASSERT_EQ(back.documents.size(), 2u);
  expectSame(*back.documents[0], want[0]);
  const std::vector<int32_t> got = samplesOf(back.documents[1]->sound);
  ASSERT_EQ(got.size(), want[1].samples.size());
  // Silence exactly where the lost block's frames were, the rest unchanged.
  int32_t at = 0;
  int32_t silenced = 0;
  for (const Segment* n = ws.documents[1]->sound.first; n; n = n->next) {
    for (int32_t f = 0; f < n->length * 2; ++f) {
      const size_t i = static_cast<size_t>(at) * 2 + f;
      ASSERT_EQ(got[i], n->block == lost ? 0 : want[1].samples[i]) << "sample " << i;
    }
    if (n->block == lost) silenced += n->length;
    at += n->length;
  }
  EXPECT_EQ(silenced, 20000);
  ASSERT_EQ(back.regions.size(), 1u);
  EXPECT_EQ(samplesOf(back.regions[0].sound), regionSamples);
  EXPECT_EQ(r.missingAudio, std::vector<std::string>{"Sans Titre 1"});
  EXPECT_NE(recoveryLossText(r).find("Sans Titre 1"), std::string::npos);
}

TEST_F(RecoveryJournalTest, ShortBlockFileAfterACrashIsRefused) {
  buildSession();
  journal.setPath(blockFolder() + "/" + kRecoveryJournalName);
  ASSERT_TRUE(journal.write(ws));
  const BlockId firstB = ws.documents[1]->sound.first->block;
  const fs::path crashed = crash();
  // A block file cut short by the crash, another one gone.
  fs::resize_file(crashed / (std::to_string(firstB) + ".aud"), 100);
  ASSERT_TRUE(blockStore().open(dir.path()));
  RecordingPrompts prompts;
  prompts.reply = BoxAnswer::Yes;
  Workspace back;
  ASSERT_EQ(offerRecovery(blockStore(), prompts, back), RecoveryOutcome::Recovered);
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].kind, BoxKind::Warning);
  EXPECT_NE(prompts.shown[1].text.find("Sans Titre 1"), std::string::npos);
  ASSERT_EQ(back.documents.size(), 2u);
  expectSame(*back.documents[0], want[0]);
  EXPECT_EQ(soundLength(back.documents[1]->sound), static_cast<int32_t>(want[1].samples.size() / 2));
}

TEST_F(RecoveryJournalTest, BlocksNamedByTheJournalOutliveTheirDocumentsUntilItIsRewritten) {
  buildSession();
  journal.setPath(blockFolder() + "/" + kRecoveryJournalName);
  ASSERT_TRUE(journal.write(ws));
  const BlockId id = ws.documents[1]->sound.first->block;
  const std::string file = sampleFilePath(id);
  ws.documents.pop_back();  // closed: the journal still names its blocks
  EXPECT_TRUE(fileExists(file));
  ASSERT_TRUE(journal.write(ws));
  EXPECT_FALSE(fileExists(file));
  // A journal that cannot be written keeps the old one and what it names.
  Workspace none;
  journal.setPath(blockFolder() + "/no-such-folder/" + kRecoveryJournalName);
  const BlockId kept = ws.documents[0]->sound.first->block;
  ws = Workspace{};
  EXPECT_FALSE(journal.write(none));
  EXPECT_TRUE(fileExists(sampleFilePath(kept)));
}

// Journals posted from the interface thread are written on the journal's own thread: after flush
// the file holds the last content posted (a burst of hand-overs ends in the newest), the blocks
// of a closed document go once a journal without them is on disk, never before, and none is lost
// to a content that was replaced before it was written.
TEST_F(RecoveryJournalTest, PostedJournalsEndInTheLastContentAndKeepTheirBlocksUntilReplaced) {
  buildSession();
  const std::string path = blockFolder() + "/" + kRecoveryJournalName;
  journal.setPath(path);
  auto onDisk = [&] {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  journal.post(ws);
  journal.flush();
  EXPECT_EQ(onDisk(), encodeJournal(ws));
  const BlockId closedBlock = ws.documents[1]->sound.first->block;
  const std::string closedFile = sampleFilePath(closedBlock);
  ws.documents.pop_back();
  EXPECT_TRUE(fileExists(closedFile)) << "the journal on disk still names it";
  AudioDocument& kept = *ws.documents[0];
  const int32_t length = soundLength(kept.sound);
  for (int32_t i = 0; i < 200; ++i) {
    kept.selectionStart = kept.selectionEnd = kept.cursor = (i * 37) % length;
    journal.post(ws);
  }
  journal.flush();
  EXPECT_EQ(onDisk(), encodeJournal(ws));
  EXPECT_FALSE(fileExists(closedFile));
  EXPECT_TRUE(fileExists(sampleFilePath(kept.sound.first->block)));
  // A synchronous rewrite after posts sees them through first; remove() leaves nothing.
  kept.cursor = 0;
  ASSERT_TRUE(journal.update(contentOf(ws)));
  EXPECT_EQ(onDisk(), encodeJournal(ws));
  journal.post(ws);  // the same content: nothing to write
  journal.remove();
  EXPECT_FALSE(fileExists(path));
}

#ifndef _WIN32
// The writer is killed at spread moments while it rewrites the journal between two states: what is
// on disk is always one of them, whole.
TEST_F(RecoveryJournalTest, KilledWhileRewritingLeavesTheOldOrTheNewJournal) {
  buildSession();
  Workspace other;
  other.documents = {ws.documents[1]};
  const std::string path = blockFolder() + "/" + kRecoveryJournalName;
  journal.setPath(path);
  ASSERT_TRUE(journal.write(ws));
  const std::string stateA = encodeJournal(ws), stateB = encodeJournal(other);
  for (int round = 0; round < 20; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) journal.write(i % 2 ? ws : other);
    }
    usleep(static_cast<useconds_t>(200 + round * 397 % 5000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::string now;
    ASSERT_TRUE(readJournalFile(path, &now));
    EXPECT_TRUE(now == stateA || now == stateB) << "round " << round << ", " << now.size() << " bytes";
  }
}
#endif

}  // namespace
