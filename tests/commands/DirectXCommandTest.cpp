// "DirectX" headless: the command over a media object in memory. The undo state is saved only
// after the object processed the whole selection.
#include <gtest/gtest.h>

#include "commands/DirectXCommand.h"
#include "commands/FakeEffectHost.h"
#include "document/Undo.h"
#include "plugins/FakeDmo.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

class DirectXCommandTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    host.folder = dir.path();
  }
  EffectCommandResult run() {
    return runDirectXCommand(host, [&]() -> IDmo* { ++chooserShown; return chosen; });
  }
  tvtest::FakeEffectHost host;
  tvtest::FakeDmo dmo;
  IDmo* chosen = &dmo;
  int chooserShown = 0;
};

int32_t halvedOnGrid(int32_t v) { return dmoSampleOut(static_cast<int16_t>(dmoSampleIn(v) >> 1)); }

}  // namespace

TEST_F(DirectXCommandTest, TheSelectionIsHalvedAndUndoGivesBackEverySample) {
  const int32_t frames = 3 * 8192 + 500;
  const auto in = tvtest::pinkNoise16(frames, 2, 21);
  host.doc->sound = soundFrom(44100, 2, in);
  host.doc->selectionStart = 1000;
  host.doc->selectionEnd = 20000;
  const int32_t undoBefore = host.doc->undoIndex;
  for (bool inPlace : {true, false}) {
    dmo.inPlace = inPlace;
    ASSERT_EQ(run(), EffectCommandResult::Done);
    EXPECT_EQ(host.progressTitle, "Application de l'Effet DirectX.");
    ASSERT_FALSE(host.finished.empty());
    EXPECT_EQ(host.finished.back(), std::make_pair(1000, 22050));  // half a second of preroll
    EXPECT_EQ(host.doc->undoSlots[host.doc->undoIndex].label, "DirectX Effects");
    const auto out = samplesOf(host.doc->sound);
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      const int32_t f = int32_t(i / 2);
      const bool inside = f >= 1000 && f < 20000;
      ASSERT_EQ(out[i], inside ? halvedOnGrid(in[i]) : in[i]) << inPlace << " " << i;
    }
    ASSERT_TRUE(undo(*host.doc));
    EXPECT_EQ(samplesOf(host.doc->sound), in);
    EXPECT_EQ(host.doc->undoIndex, undoBefore);
  }
  EXPECT_TRUE(host.boxes.shown.empty());
}

TEST_F(DirectXCommandTest, WithoutSelectionTheWholeDocumentIsProcessed) {
  const auto in = tvtest::pinkNoise16(5000, 1, 4);
  host.doc->sound = soundFrom(22050, 1, in);
  ASSERT_EQ(run(), EffectCommandResult::Done);
  EXPECT_EQ(host.doc->selectionStart, 0);
  EXPECT_EQ(host.doc->selectionEnd, 5000);
  const auto out = samplesOf(host.doc->sound);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], halvedOnGrid(in[i])) << i;
  EXPECT_EQ(dmo.prepared.back(), dmoPcmType(22050, 1));
}

// Each failure: the message, the samples and the whole undo history as they were, no after-edit.
TEST_F(DirectXCommandTest, AFailingObjectLeavesDocumentAndUndoUnchanged) {
  struct Case {
    const char* name;
    void (*arrange)(tvtest::FakeDmo&);
  } cases[] = {
      {"types refused", [](tvtest::FakeDmo& d) { d.failPrepare = true; }},
      {"in place fails on the last block", [](tvtest::FakeDmo& d) { d.failInPlaceAt = 3; }},
      {"output fails", [](tvtest::FakeDmo& d) { d.inPlace = false; d.failOutputAt = 1; }},
  };
  const auto in = tvtest::pinkNoise16(4 * 8192 - 10, 2, 8);
  host.doc->sound = soundFrom(44100, 2, in);
  for (const Case& c : cases) {
    dmo = tvtest::FakeDmo();
    c.arrange(dmo);
    host.boxes.shown.clear();
    const int32_t undoIndex = host.doc->undoIndex;
    const bool modified = host.doc->modified;
    EXPECT_EQ(run(), EffectCommandResult::Failed) << c.name;
    ASSERT_EQ(host.boxes.shown.size(), 1u) << c.name;
    EXPECT_EQ(host.boxes.shown[0].text, "ECHEC de l'Application de l'Effet DirectX");
    EXPECT_EQ(samplesOf(host.doc->sound), in) << c.name;
    EXPECT_EQ(host.doc->undoIndex, undoIndex) << c.name;
    EXPECT_EQ(host.doc->modified, modified) << c.name;
    EXPECT_FALSE(undo(*host.doc)) << c.name;
    EXPECT_TRUE(host.finished.empty()) << c.name;
  }
}

TEST_F(DirectXCommandTest, NoDocumentOrNoChoiceChangesNothing) {
  host.haveDocument = false;
  EXPECT_EQ(run(), EffectCommandResult::NoDocument);
  EXPECT_EQ(chooserShown, 0);
  host.haveDocument = true;
  const auto in = tvtest::pinkNoise16(1000, 1, 2);
  host.doc->sound = soundFrom(44100, 1, in);
  chosen = nullptr;
  EXPECT_EQ(run(), EffectCommandResult::Cancelled);
  EXPECT_EQ(chooserShown, 1);
  EXPECT_EQ(samplesOf(host.doc->sound), in);
  EXPECT_FALSE(undo(*host.doc));
  EXPECT_TRUE(dmo.prepared.empty());
}
