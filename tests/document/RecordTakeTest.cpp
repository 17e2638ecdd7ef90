// A recorded take in the document: in place of the selection as one undo step "Record", with
// the new document first when none is open, "Enregistrer Suivant" going on after the take, and
// empty or unusable takes changing nothing.
#include <gtest/gtest.h>

#include <deque>

#include "document/EditCommands.h"
#include "document/RecordTake.h"
#include "document/Selection.h"
#include "document/Undo.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ramp;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

class RecordTakeTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    doc = DocumentRef::create();
    doc->sound = soundFrom(8000, 1, ramp(1000, 1));  // 0, 1, 2 …
  }
  void TearDown() override {
    doc.reset();
    StoreTest::TearDown();
  }
  DocumentRef doc;
};

std::vector<int32_t> concat(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

TEST_F(RecordTakeTest, TheTakeReplacesTheSelectionAsOneUndoStep) {
  setSelection(*doc, 100, 300, 100);
  const auto before = samplesOf(doc->sound);
  const auto takeSamples = ramp(50, 1, -5000, 3);
  Sound take = soundFrom(8000, 1, takeSamples);
  ASSERT_TRUE(applyRecordedTake(*doc, take));
  EXPECT_EQ(samplesOf(doc->sound), concat({ramp(100, 1), takeSamples, ramp(700, 1, 300)}));
  EXPECT_EQ(doc->selectionStart, 100);
  EXPECT_EQ(doc->selectionEnd, 150);
  EXPECT_EQ(doc->cursor, 100);
  EXPECT_EQ(doc->modified, 1);
  EXPECT_EQ(undoMenuState(doc.get()).undoText, "Annuler Record\tCtrl+Z");
  // One undo gives the document back as it was, selection included.
  ASSERT_TRUE(undo(*doc));
  EXPECT_EQ(samplesOf(doc->sound), before);
  EXPECT_EQ(doc->selectionStart, 100);
  EXPECT_EQ(doc->selectionEnd, 300);
  EXPECT_EQ(doc->modified, 0);
  EXPECT_FALSE(canUndo(*doc));
}

TEST_F(RecordTakeTest, WithoutASelectionTheTakeGoesInAtTheCursor) {
  for (int32_t cursor : {0, 400, 1000, 5000}) {
    SetUp();
    setSelection(*doc, cursor, cursor, cursor);
    Sound take = soundFrom(8000, 1, ramp(10, 1, 7000));
    ASSERT_TRUE(applyRecordedTake(*doc, take));
    const int32_t at = cursor > 1000 ? 1000 : cursor;  // beyond the end: at the end
    EXPECT_EQ(samplesOf(doc->sound), concat({ramp(at, 1), ramp(10, 1, 7000), ramp(1000 - at, 1, at)})) << cursor;
    EXPECT_EQ(doc->selectionStart, at);
    EXPECT_EQ(doc->selectionEnd, at + 10);
    TearDown();
  }
  SetUp();
}

TEST_F(RecordTakeTest, AnEmptyOrForeignTakeChangesNothing) {
  setSelection(*doc, 100, 300, 100);
  const auto before = samplesOf(doc->sound);
  Sound empty(8000, 1);
  EXPECT_FALSE(applyRecordedTake(*doc, empty));
  Sound otherRate = soundFrom(44100, 1, ramp(10, 1));
  EXPECT_FALSE(applyRecordedTake(*doc, otherRate));
  Sound stereo = soundFrom(8000, 2, ramp(10, 2));
  EXPECT_FALSE(applyRecordedTake(*doc, stereo));
  EXPECT_EQ(samplesOf(doc->sound), before);
  EXPECT_EQ(doc->selectionStart, 100);
  EXPECT_EQ(doc->selectionEnd, 300);
  EXPECT_EQ(doc->modified, 0);
  EXPECT_FALSE(canUndo(*doc));
}

TEST_F(RecordTakeTest, ANewEmptyDocumentTakesTheTakesFormat) {
  DocumentRef fresh = DocumentRef::create();
  fresh->sound = Sound(22050, 2);
  Sound take = soundFrom(22050, 2, ramp(30, 2));
  ASSERT_TRUE(applyRecordedTake(*fresh, take));
  EXPECT_EQ(fresh->sound.sampleRate, 22050);
  EXPECT_EQ(fresh->sound.channels, 2);
  EXPECT_EQ(samplesOf(fresh->sound), ramp(30, 2));
  ASSERT_TRUE(undo(*fresh));
  EXPECT_EQ(soundLength(fresh->sound), 0);
}

namespace {

// The frame as the command sees it: a scripted new-file answer and dialog results with takes.
struct Host : RecordCommandHost {
  DocumentRef active;
  bool newCancelled = false;
  int newDocuments = 0, stops = 0, changes = 0;
  struct Run {
    RecordDialogResult result;
    std::vector<int32_t> samples;
  };
  std::deque<Run> runs;
  std::vector<int32_t> cursorsSeen;
  bool closeDuringDialog = false;
  bool haveInput = true;
  int noInputMessages = 0;

  bool inputAvailable() override { return haveInput; }
  void noInputDevice() override { ++noInputMessages; }

  DocumentRef activeDocument() override { return active; }
  DocumentRef newDocument() override {
    ++newDocuments;
    if (newCancelled) return DocumentRef();
    active = DocumentRef::create();
    active->sound = Sound(8000, 1);
    return active;
  }
  void stopPlayback() override { ++stops; }
  RecordDialogResult runRecordDialog(const DocumentRef& doc, Sound& take) override {
    cursorsSeen.push_back(doc->cursor);
    EXPECT_EQ(stops, 1) << "playback not stopped before the dialog";
    if (runs.empty()) return RecordDialogResult::Closed;
    Run r = runs.front();
    runs.pop_front();
    if (!r.samples.empty()) take = soundFrom(doc->sound.sampleRate, doc->sound.channels, r.samples);
    if (closeDuringDialog) active.reset();
    return r.result;
  }
  void documentChanged(const DocumentRef&) override { ++changes; }
  bool isOpen(const DocumentRef& doc) override { return active && active.get() == doc.get(); }
  bool spaceOk = true;
  std::vector<std::string> spaceChecks;  // the message of each check
  bool checkWorkingSpace(const std::string& message) override {
    spaceChecks.push_back(message);
    return spaceOk;
  }
};

}  // namespace

TEST_F(RecordTakeTest, WithNoDocumentANewOneIsMadeFirstAndCancellingDoesNothing) {
  Host host;
  host.newCancelled = true;
  EXPECT_FALSE(runRecordCommand(host));
  EXPECT_EQ(host.newDocuments, 1);
  EXPECT_EQ(host.stops, 0);
  EXPECT_TRUE(host.cursorsSeen.empty());

  Host h2;
  h2.runs.push_back({RecordDialogResult::Done, ramp(80, 1, 5)});
  EXPECT_TRUE(runRecordCommand(h2));
  ASSERT_TRUE(h2.active);
  EXPECT_EQ(samplesOf(h2.active->sound), ramp(80, 1, 5));
  EXPECT_TRUE(canUndo(*h2.active));
  EXPECT_EQ(h2.changes, 1);
  h2.active.reset();
}

TEST_F(RecordTakeTest, WithoutAnyInputDeviceOnlyTheMessageAppears) {
  Host host;
  host.haveInput = false;
  runRecordCommand(host);
  EXPECT_EQ(host.noInputMessages, 1);
  EXPECT_EQ(host.newDocuments, 0);
  EXPECT_EQ(host.stops, 0);
  EXPECT_TRUE(host.cursorsSeen.empty());
  host.active = doc;
  runRecordCommand(host);
  EXPECT_EQ(host.noInputMessages, 2);
  EXPECT_EQ(soundLength(doc->sound), 1000);
  EXPECT_FALSE(canUndo(*doc));
}

TEST_F(RecordTakeTest, RecordNextGoesOnAfterEachTake) {
  Host host;
  host.active = doc;
  setSelection(*doc, 200, 200, 200);
  host.runs.push_back({RecordDialogResult::Next, ramp(10, 1, 9000)});
  host.runs.push_back({RecordDialogResult::Next, ramp(20, 1, 8000)});
  host.runs.push_back({RecordDialogResult::Closed, {}});  // closed with nothing recorded: nothing more
  runRecordCommand(host);
  EXPECT_EQ(host.cursorsSeen, (std::vector<int32_t>{200, 210, 230}));
  EXPECT_EQ(samplesOf(doc->sound), concat({ramp(200, 1), ramp(10, 1, 9000), ramp(20, 1, 8000), ramp(800, 1, 200)}));
  // Two takes, two undo steps.
  ASSERT_TRUE(undo(*doc));
  ASSERT_TRUE(undo(*doc));
  EXPECT_EQ(samplesOf(doc->sound), ramp(1000, 1));
  EXPECT_FALSE(canUndo(*doc));
}

TEST_F(RecordTakeTest, ADocumentClosedDuringTheDialogIsLeftAlone) {
  Host host;
  host.active = doc;
  host.closeDuringDialog = true;
  host.runs.push_back({RecordDialogResult::Done, ramp(10, 1)});
  EXPECT_FALSE(runRecordCommand(host));
  EXPECT_EQ(soundLength(doc->sound), 1000);
  EXPECT_EQ(host.changes, 0);
}

TEST_F(RecordTakeTest, TheFreeSpaceIsCheckedAfterEachTakeAndLowSpaceEndsTheTakes) {
  const std::string warning = lowSpaceMessage(*doc);
  struct Case {
    bool spaceOk;
    size_t takesIn;  // of the three "Enregistrer Suivant" takes offered
  };
  for (const Case c : {Case{true, 3}, Case{false, 1}}) {
    SCOPED_TRACE(c.spaceOk ? "room enough" : "low space");
    DocumentRef d = DocumentRef::create();
    d->name = doc->name;
    d->sound = soundFrom(8000, 1, ramp(1000, 1));
    Host host;
    host.active = d;
    host.spaceOk = c.spaceOk;
    for (int i = 0; i < 3; ++i) host.runs.push_back({RecordDialogResult::Next, ramp(10, 1, 9000 + 100 * i)});
    EXPECT_TRUE(runRecordCommand(host));
    EXPECT_EQ(host.spaceChecks, std::vector<std::string>(c.takesIn, warning));
    EXPECT_EQ(soundLength(d->sound), static_cast<int32_t>(1000 + 10 * c.takesIn));
    EXPECT_EQ(host.cursorsSeen.size(), c.spaceOk ? 4u : 1u);  // after a warning the dialog does not come back
    host.active.reset();
  }
  // Nothing recorded: nothing written, nothing to check.
  Host host;
  host.active = doc;
  host.runs.push_back({RecordDialogResult::Closed, {}});
  EXPECT_FALSE(runRecordCommand(host));
  EXPECT_TRUE(host.spaceChecks.empty());
}
