// The plug-in command sequence, headless: the chosen stage is a small filter made here, so the
// sequence's own rules are what is checked (undo only after success, the failure message, the
// document unchanged, half a second of preroll).
#include <gtest/gtest.h>

#include "commands/FakeEffectHost.h"
#include "commands/PluginCommand.h"
#include "document/Undo.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::noise;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

// Halves every sample; after `failAfter` frames it reports a failed read, as a plug-in stage does
// when a call into the plug-in failed or faulted.
class HalvingStage final : public FilterSource {
 public:
  HalvingStage(SourceRef in, int32_t failAfter) : FilterSource(std::move(in)), failAfter_(failAfter) {}
  void read(int32_t* out, int32_t n) override {
    input->read(out, n);
    for (int32_t i = 0; i < n * channels; ++i) out[i] /= 2;
    done_ += n;
    if (failAfter_ >= 0 && done_ > failAfter_) {
      status = kSourceReadError;
      for (int32_t i = 0; i < n * channels; ++i) out[i] = 0;
    }
  }

 private:
  int32_t failAfter_, done_ = 0;
};

class PluginCommandTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    host.folder = dir.path();
    host.doc->sound = soundFrom(22050, 2, in);
  }
  PluginChooser halving(int32_t failAfter = -1) {
    return [this, failAfter]() -> PluginStage {
      ++chooserRuns;
      return [failAfter](SourceRef s) { return SourceRef(new HalvingStage(s, failAfter)); };
    };
  }
  const std::vector<int32_t> in = noise(30000, 2, 7, 400000);
  tvtest::FakeEffectHost host;
  int chooserRuns = 0;
};

}  // namespace

TEST_F(PluginCommandTest, SuccessReplacesTheSelectionThenRecordsUndoWithHalfASecondOfPreroll) {
  struct Case {
    const PluginCommandTexts* texts;
    int32_t selStart, selEnd;  // equal ends: no selection, the whole document
    int32_t from, to;          // the frames expected to change
  };
  const Case cases[] = {
      {&kVstCommandTexts, 0, 0, 0, 30000},
      {&kDirectXCommandTexts, 20000, 5000, 5000, 20000},
  };
  for (const Case& c : cases) {
    host.doc->sound = soundFrom(22050, 2, in);
    host.doc->selectionStart = c.selStart;
    host.doc->selectionEnd = c.selEnd;
    host.finished.clear();
    const int undoBefore = host.doc->undoIndex;
    EXPECT_EQ(runPluginCommand(host, *c.texts, halving()), EffectCommandResult::Done);
    EXPECT_EQ(host.progressTitle, c.texts->progressTitle);
    EXPECT_TRUE(host.boxes.shown.empty());
    ASSERT_EQ(host.finished.size(), 1u);
    EXPECT_EQ(host.finished[0], std::make_pair(c.from, 11025));
    EXPECT_NE(host.doc->undoIndex, undoBefore);
    EXPECT_EQ(host.doc->undoSlots[host.doc->undoIndex].label, c.texts->undoLabel);
    const auto out = samplesOf(host.doc->sound);
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      const int32_t frame = int32_t(i / 2);
      const int32_t want = frame >= c.from && frame < c.to ? in[i] / 2 : in[i];
      ASSERT_EQ(out[i], want) << c.texts->undoLabel << " sample " << i;
    }
    ASSERT_TRUE(undo(*host.doc));
    EXPECT_EQ(samplesOf(host.doc->sound), in);
  }
}

TEST_F(PluginCommandTest, AFailedRunShowsTheMessageAndLeavesDocumentAndUndoAlone) {
  const struct {
    const PluginCommandTexts* texts;
    int32_t failAfter;
  } cases[] = {{&kVstCommandTexts, 0}, {&kVstCommandTexts, 8192 * 2}, {&kDirectXCommandTexts, 29999}};
  for (const auto& c : cases) {
    host.boxes.shown.clear();
    const int undoIndex = host.doc->undoIndex;
    const std::string label = host.doc->undoSlots[undoIndex].label;
    EXPECT_EQ(runPluginCommand(host, *c.texts, halving(c.failAfter)), EffectCommandResult::Failed);
    ASSERT_EQ(host.boxes.shown.size(), 1u);
    EXPECT_EQ(host.boxes.shown[0].text, c.texts->failureMessage);
    EXPECT_EQ(host.doc->undoIndex, undoIndex);
    EXPECT_EQ(host.doc->undoSlots[undoIndex].label, label);
    EXPECT_TRUE(host.finished.empty());
    EXPECT_EQ(samplesOf(host.doc->sound), in) << c.failAfter;
  }
}

TEST_F(PluginCommandTest, NoDocumentOrNoChoiceChangesNothing) {
  host.haveDocument = false;
  EXPECT_EQ(runPluginCommand(host, kVstCommandTexts, halving()), EffectCommandResult::NoDocument);
  EXPECT_EQ(chooserRuns, 0);
  host.haveDocument = true;
  const int undoIndex = host.doc->undoIndex;
  EXPECT_EQ(runPluginCommand(host, kVstCommandTexts, [] { return PluginStage(); }), EffectCommandResult::Cancelled);
  EXPECT_EQ(host.doc->undoIndex, undoIndex);
  EXPECT_EQ(samplesOf(host.doc->sound), in);
  EXPECT_TRUE(host.boxes.shown.empty());
  EXPECT_TRUE(host.finished.empty());
}

TEST_F(PluginCommandTest, CancelDuringTheRunLeavesTheDocumentWithoutMessage) {
  host.cancelWhen = [](int n) { return n >= 2; };
  const int undoIndex = host.doc->undoIndex;
  EXPECT_EQ(runPluginCommand(host, kVstCommandTexts, halving()), EffectCommandResult::RenderCancelled);
  EXPECT_EQ(host.doc->undoIndex, undoIndex);
  EXPECT_EQ(samplesOf(host.doc->sound), in);
  EXPECT_TRUE(host.boxes.shown.empty());
}
