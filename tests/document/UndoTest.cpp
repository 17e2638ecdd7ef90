// The undo ring: the documented sequence, its depth, exact redo and the modified flag.
#include <gtest/gtest.h>

#include "document/AudioDocument.h"
#include "document/Selection.h"
#include "document/Undo.h"
#include "store/BlockStore.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ramp;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

class UndoTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    freshDocument();
  }
  void freshDocument() {
    doc = DocumentRef::create();
    doc->sound = soundFrom(8000, 1, ramp(1000, 1));
    setSelection(*doc, 10, 20, 15);
    setViewRange(*doc, 0, 1000);
  }
  void TearDown() override {
    doc.reset();
    StoreTest::TearDown();
  }
  // An edit as the commands make it: beginEdit, then a change of the sound and the selection.
  void edit(const std::string& label, int32_t cut) {
    beginEdit(*doc, label);
    deleteRange(doc->sound, 0, cut);
    setSelection(*doc, cut, cut + 5, cut);
    setViewRange(*doc, 1, 500);
  }
  struct State {
    std::vector<int32_t> samples;
    int32_t selectionStart, selectionEnd, cursor, viewStart, viewEnd;
    uint8_t modified;
    bool operator==(const State& o) const {
      return samples == o.samples && selectionStart == o.selectionStart && selectionEnd == o.selectionEnd &&
             cursor == o.cursor && viewStart == o.viewStart && viewEnd == o.viewEnd && modified == o.modified;
    }
  };
  State state() const {
    return {samplesOf(doc->sound), doc->selectionStart, doc->selectionEnd, doc->cursor, doc->viewStart,
            doc->viewEnd, doc->modified};
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const UndoSlot& s : doc->undoSlots) out.push_back(s.label);
    return out;
  }
  DocumentRef doc;
};

}  // namespace

TEST_F(UndoTest, FreshDocumentOffersNothingAndShowsTheEmptyLabel) {
  EXPECT_FALSE(canUndo(*doc));
  EXPECT_FALSE(canRedo(*doc));
  EXPECT_FALSE(undo(*doc));
  EXPECT_FALSE(redo(*doc));
  UndoMenuState m = undoMenuState(doc.get());
  EXPECT_EQ(m.undoText, "Annuler \tCtrl+Z");
  EXPECT_FALSE(m.undoEnabled);
  EXPECT_EQ(m.redoText, "");
  EXPECT_FALSE(m.redoEnabled);
  UndoMenuState none = undoMenuState(nullptr);
  EXPECT_FALSE(none.undoEnabled);
  EXPECT_FALSE(none.redoEnabled);
}

TEST_F(UndoTest, WorkedSequenceOfTwoEdits) {
  const State s0 = state();
  edit("E1", 100);
  const State s1 = state();
  edit("E2", 50);
  const State s2 = state();
  EXPECT_EQ(doc->undoIndex, 2);
  EXPECT_EQ(labels(), (std::vector<std::string>{"", "E1", "E2", "", "", "", "", ""}));
  EXPECT_EQ(undoMenuState(doc.get()).undoText, "Annuler E2\tCtrl+Z");

  ASSERT_TRUE(undo(*doc));
  EXPECT_EQ(labels(), (std::vector<std::string>{"", "E1", "E2", "Redo", "", "", "", ""}));
  EXPECT_EQ(doc->undoIndex, 1);
  EXPECT_EQ(state(), s1);
  UndoMenuState m = undoMenuState(doc.get());
  EXPECT_EQ(m.undoText, "Annuler E1\tCtrl+Z");
  EXPECT_EQ(m.redoText, "Rétablir E2\tCtrl+Y");
  EXPECT_TRUE(m.redoEnabled);

  ASSERT_TRUE(undo(*doc));
  EXPECT_EQ(doc->undoIndex, 0);
  EXPECT_EQ(state(), s0);
  EXPECT_FALSE(canUndo(*doc));
  EXPECT_EQ(undoMenuState(doc.get()).redoText, "Rétablir E1\tCtrl+Y");

  ASSERT_TRUE(redo(*doc));
  EXPECT_EQ(doc->undoIndex, 1);
  EXPECT_EQ(state(), s1);
  ASSERT_TRUE(redo(*doc));
  EXPECT_EQ(doc->undoIndex, 2);
  EXPECT_EQ(state(), s2);  // exactly the state after E2: sound, selection, cursor, view, modified
  EXPECT_FALSE(canRedo(*doc));
  EXPECT_FALSE(redo(*doc));
}

TEST_F(UndoTest, FiveUndosInARowAtMost) {
  for (int edits : {5, 6, 9}) {
    SCOPED_TRACE(edits);
    freshDocument();
    std::vector<State> before;
    for (int e = 0; e < edits; ++e) {
      before.push_back(state());
      edit("E" + std::to_string(e + 1), 10);
    }
    int undone = 0;
    while (undo(*doc)) {
      ++undone;
      EXPECT_EQ(state(), before[before.size() - undone]) << "undo " << undone;
    }
    EXPECT_EQ(undone, 5);
    if (edits == 5) {
      EXPECT_EQ(state(), before.front());
    }
  }
}

TEST_F(UndoTest, ANewEditAfterUndoDropsRedo) {
  edit("E1", 100);
  edit("E2", 100);
  ASSERT_TRUE(undo(*doc));
  EXPECT_TRUE(canRedo(*doc));
  edit("E3", 10);
  EXPECT_FALSE(canRedo(*doc));
  EXPECT_FALSE(redo(*doc));
  EXPECT_EQ(undoMenuState(doc.get()).redoText, "");
}

TEST_F(UndoTest, ModifiedFlagComesBackAndASaveMakesOlderStatesModified) {
  ASSERT_EQ(doc->modified, 0);
  edit("E1", 100);
  EXPECT_EQ(doc->modified, 1);
  ASSERT_TRUE(undo(*doc));
  EXPECT_EQ(doc->modified, 0);  // back to the state as opened
  ASSERT_TRUE(redo(*doc));
  EXPECT_EQ(doc->modified, 1);

  // Saved now: the state before E1 is no longer what the file holds.
  markDocumentSaved(*doc);
  EXPECT_EQ(doc->modified, 0);
  ASSERT_TRUE(undo(*doc));
  EXPECT_EQ(doc->modified, 1);
  ASSERT_TRUE(redo(*doc));
  EXPECT_EQ(doc->modified, 0);  // the saved state itself

  // An edit after the save records the saved state as unmodified.
  edit("E2", 10);
  ASSERT_TRUE(undo(*doc));
  EXPECT_EQ(doc->modified, 0);
}

TEST_F(UndoTest, SlotsHoldBlockReferencesUntilTheDocumentGoes) {
  const BlockId block = doc->sound.first->block;
  edit("E1", 100);
  edit("E2", 100);
  EXPECT_GE(blockStore().refCount(block), 3);
  doc.reset();
  EXPECT_EQ(blockStore().refCount(block), 0);
  EXPECT_TRUE(blockFiles().empty());
}
