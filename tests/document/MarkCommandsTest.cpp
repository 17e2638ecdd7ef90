// The questions of the bookmark, region and project commands, answered by a script.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "document/MarkCommands.h"

using namespace tv;

namespace {

// Answers each box with the next scripted answer and records it.
class ScriptedPrompts : public IPrompts {
 public:
  // Consumed front first; once it runs out, every further box answers Ok, so a test only scripts
  // the answers it cares about.
  std::deque<BoxAnswer> answers;
  // Each box's text, in the order asked, so a test can count the questions and check their
  // wording; the caption and kind are not kept.
  std::vector<std::string> texts;
  BoxAnswer show(const std::string& caption, const std::string& text, BoxKind kind) override {
    texts.push_back(text);
    if (answers.empty()) return BoxAnswer::Ok;
    BoxAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
};

// Stands in for the frame: it records paths in writes and reads, and the order of frame calls in
// log, and answers the Save As dialog and file checks from lists the test fills.
class FakeHost : public ProjectHost {
 public:
  // Held by reference so that runRead can name the workspace and syncDocuments can hand over the
  // open documents.
  Workspace& ws;
  std::vector<DocumentRef> open;  // what the frame shows
  // Each Save As dialog takes the next entry; an empty queue, like a nullopt entry, reads as a
  // cancelled dialog.
  std::deque<std::optional<std::string>> saveChoices;
  // existing is the list of paths fileExists reports; log holds "choose", "closeAll", "rebuild",
  // "title" and "play" in call order.
  std::vector<std::string> existing, writes, reads, log;
  // Returned by every runWrite or runRead call until a test switches one to Failed.
  TaskResult writeResult = TaskResult::Done, readResult = TaskResult::Done;
  // What playWhenOpen reports; a successful open only logs "play" when this is true.
  bool play = false;

  explicit FakeHost(Workspace& w) : ws(w) {}
  std::optional<std::string> chooseProjectSavePath() override {
    log.push_back("choose");
    if (saveChoices.empty()) return std::nullopt;
    auto c = saveChoices.front();
    saveChoices.pop_front();
    return c;
  }
  // Exact, case-sensitive string comparison against the list.
  bool fileExists(const std::string& p) override { return std::find(existing.begin(), existing.end(), p) != existing.end(); }
  // The path is recorded whatever result is returned, so writes counts attempts, failed ones
  // included.
  TaskResult runWrite(const std::string& p, std::string*) override {
    writes.push_back(p);
    return writeResult;
  }
  TaskResult runRead(const std::string& p, std::string*, std::string*) override {
    reads.push_back(p);
    // Only a successful read names the workspace; after a failed read projectPath keeps its
    // previous value, which OpeningAProject checks at the end.
    if (readResult == TaskResult::Done) ws.projectPath = p;
    return readResult;
  }
  // Copies the frame's list into the workspace, so documents a test pushes into open are what the
  // commands see.
  void syncDocuments() override { ws.documents = open; }
  void closeAllDocuments() override {
    log.push_back("closeAll");
    open.clear();
  }
  void rebuildDocumentWindows() override { log.push_back("rebuild"); }
  void updateTitle() override { log.push_back("title"); }
  // Not logged, so log shows only starts of playback.
  void stopPlayback() override {}
  void startPlayback() override { log.push_back("play"); }
  bool playWhenOpen() override { return play; }
};

// A document with only a name: no sound, no bookmarks.
DocumentRef doc(const std::string& name) {
  DocumentRef d = DocumentRef::create();
  d->name = name;
  return d;
}

// The save offer; tests take it as shown when it is the first box text.
const std::string kOffer = "Enregistrer les Modifications apportées à votre projet en cours?";

}  // namespace

// "INTRO" matches "Intro" in a and "intro" in c regardless of case, b has no bookmarks, and "fin"
// never matches, so at most two questions are asked.
TEST(MarkCommands, ReplacingABookmarkNameAsksEachDocumentInTurn) {
  AudioDocument a, b, c;
  a.bookmarks.resize(1);
  a.bookmarks[0].name = "Intro";
  c.bookmarks.resize(2);
  c.bookmarks[0].name = "intro";
  c.bookmarks[1].name = "fin";
  DocumentList docs{&a, &b, &c};
  struct Case {
    std::deque<BoxAnswer> answers;
    NameCheck result;
    size_t aLeft, cLeft, asked;
  } cases[] = {
      {{BoxAnswer::Yes, BoxAnswer::Yes}, NameCheck::Use, 0, 1, 2},
      {{BoxAnswer::Yes, BoxAnswer::No}, NameCheck::AskAgain, 0, 2, 2},
      {{BoxAnswer::No}, NameCheck::AskAgain, 1, 2, 1},
      {{BoxAnswer::Cancel}, NameCheck::Stop, 1, 2, 1},
  };
  for (const Case& k : cases) {
    // Fresh copies per case, so removals in one case don't change the next; b is shared because it
    // has nothing to remove.
    AudioDocument a2 = a, c2 = c;
    DocumentList d2{&a2, &b, &c2};
    ScriptedPrompts p;
    p.answers = k.answers;
    EXPECT_EQ(checkNewBookmarkName(d2, "INTRO", p), k.result);
    EXPECT_EQ(a2.bookmarks.size(), k.aLeft);
    EXPECT_EQ(c2.bookmarks.size(), k.cLeft);
    EXPECT_EQ(p.texts.size(), k.asked);
  }
  // A name matching no bookmark is used without any question.
  ScriptedPrompts none;
  EXPECT_EQ(checkNewBookmarkName(docs, "nouveau", none), NameCheck::Use);
  EXPECT_TRUE(none.texts.empty());
}

TEST(MarkCommands, ReplacingARegionName) {
  struct Case {
    BoxAnswer answer;
    NameCheck result;
    size_t left;
  } cases[] = {{BoxAnswer::Yes, NameCheck::Use, 1}, {BoxAnswer::No, NameCheck::AskAgain, 2},
               {BoxAnswer::Cancel, NameCheck::Stop, 2}};
  // "zone" matches "Zone" regardless of case; only Yes removes it, leaving one of the two regions.
  for (const Case& k : cases) {
    std::vector<Region> regions(2);
    regions[0].name = "a";
    regions[1].name = "Zone";
    ScriptedPrompts p;
    p.answers = {k.answer};
    EXPECT_EQ(checkNewRegionName(regions, "zone", p), k.result);
    EXPECT_EQ(regions.size(), k.left);
    EXPECT_EQ(p.texts, std::vector<std::string>{"Ce nom de zone existe déjà. Voulez vous la remplacer?"});
  }
}

TEST(ProjectCommandsTest, ClosingOffersToSaveWheneverThereIsWork) {
  struct Case {
    bool named, documents, regions;
    std::deque<BoxAnswer> answers;
    bool closed, offered;
    size_t writes;
  } cases[] = {
      {false, false, false, {}, true, false, 0},
      {false, true, false, {BoxAnswer::No}, true, true, 0},
      {false, false, true, {BoxAnswer::Cancel}, false, true, 0},
      {true, true, true, {BoxAnswer::Yes}, true, true, 1},
      {false, true, false, {BoxAnswer::Yes}, false, true, 0},  // Yes, then the Save As dialog is cancelled
  };
  for (const Case& c : cases) {
    Workspace ws;
    FakeHost host(ws);
    if (c.named) ws.projectPath = "C:\\p.tvp";
    // Added to the frame's list, not the workspace; the command reaches them through
    // syncDocuments.
    if (c.documents) host.open.push_back(doc("C:\\a.wav"));
    if (c.regions) ws.regions.resize(1);
    ScriptedPrompts p;
    p.answers = c.answers;
    ProjectCommands cmd(ws, host, p);
    EXPECT_EQ(cmd.close(), c.closed);
    EXPECT_EQ(!p.texts.empty() && p.texts[0] == kOffer, c.offered);
    EXPECT_EQ(host.writes.size(), c.writes);
    // A completed close clears the name, the regions and the frame's documents.
    if (c.closed) {
      EXPECT_TRUE(ws.projectPath.empty());
      EXPECT_TRUE(ws.regions.empty());
      EXPECT_TRUE(host.open.empty());
    } else {
      EXPECT_EQ(ws.regions.size(), c.regions ? 1u : 0u);
      EXPECT_EQ(host.open.size(), c.documents ? 1u : 0u);
    }
  }
}

TEST(ProjectCommandsTest, SavingAndSavingAs) {
  Workspace ws;
  FakeHost host(ws);
  ScriptedPrompts p;
  ProjectCommands cmd(ws, host, p);
  // No document: asked; No stops.
  p.answers = {BoxAnswer::No};
  // With no document at all the save first asks whether to go on; No returns false before any
  // dialog or write.
  EXPECT_FALSE(cmd.save());
  EXPECT_EQ(p.texts.back(), "Ce projet ne contient aucun fichier. Voulez vous continuer l'enregistrement?");
  EXPECT_TRUE(host.writes.empty());
  // Yes, no project name: Save As; an existing name asked about, No chooses again.
  host.existing = {"C:\\old.tvp"};
  host.saveChoices = {"C:\\old.tvp", "C:\\new.tvp"};
  p.answers = {BoxAnswer::Yes, BoxAnswer::No};
  EXPECT_TRUE(cmd.save());
  EXPECT_EQ(host.writes, std::vector<std::string>{"C:\\new.tvp"});
  EXPECT_EQ(ws.projectPath, "C:\\new.tvp");
  // Named: written in place.
  host.open.push_back(doc("C:\\a.wav"));
  EXPECT_TRUE(cmd.save());
  EXPECT_EQ(host.writes.back(), "C:\\new.tvp");
  // A failed Save As still names the project and says so in English.
  host.writeResult = TaskResult::Failed;
  host.saveChoices = {"C:\\x.tvp"};
  EXPECT_FALSE(cmd.saveAs());
  EXPECT_EQ(ws.projectPath, "C:\\x.tvp");
  EXPECT_EQ(p.texts.back(), "Trelvox could not save the project.");
  EXPECT_FALSE(cmd.save());
  EXPECT_EQ(p.texts.back(), "Trelvox impossible d'enregistrer le projet.");
  // Cancel on the replace question stops.
  host.existing = {"C:\\old.tvp"};
  host.saveChoices = {"C:\\old.tvp"};
  p.answers = {BoxAnswer::Cancel};
  const size_t before = host.writes.size();
  EXPECT_FALSE(cmd.saveAs());
  EXPECT_EQ(host.writes.size(), before);
}

TEST(ProjectCommandsTest, OpeningAProject) {
  Workspace ws;
  FakeHost host(ws);
  ScriptedPrompts p;
  ProjectCommands cmd(ws, host, p);
  host.play = true;
  // With nothing open no offer is made; a good read is followed by rebuild, title and play, in
  // that order.
  EXPECT_TRUE(cmd.open("C:\\p.tvp"));  // nothing open: no question
  EXPECT_TRUE(p.texts.empty());
  EXPECT_EQ(host.log, (std::vector<std::string>{"rebuild", "title", "play"}));
  // The same project again (any case): nothing happens.
  host.log.clear();
  // The path is compared to the current name regardless of case; a match returns true without
  // reading or calling the frame.
  EXPECT_TRUE(cmd.open("c:\\P.TVP"));
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(host.reads.size(), 1u);
  // With work open the offer comes first; Cancel stops before reading.
  host.open.push_back(doc("C:\\a.wav"));
  p.answers = {BoxAnswer::Cancel};
  EXPECT_FALSE(cmd.open("C:\\q.tvp"));
  EXPECT_EQ(host.reads.size(), 1u);
  // A failed read: the windows are rebuilt all the same, the message shown, no playback.
  host.readResult = TaskResult::Failed;
  host.log.clear();
  p.answers = {BoxAnswer::No};
  EXPECT_FALSE(cmd.open("C:\\q.tvp"));
  EXPECT_EQ(host.log, std::vector<std::string>{"rebuild"});
  EXPECT_EQ(p.texts.back(), "Trelvox impossible de charger le projet. Le projet est peut être endommagé. Veuillez réessayer.");
  EXPECT_EQ(ws.projectPath, "C:\\p.tvp");
}
