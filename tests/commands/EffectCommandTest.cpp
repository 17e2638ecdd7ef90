// The effect command sequence, headless: a fake editor host records what the command asks of the
// frame.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "commands/EffectCommand.h"
#include "commands/FakeEffectHost.h"
#include "core/CommandIds.h"
#include "document/Undo.h"
#include "effects/ClickRepairEffect.h"
#include "effects/EffectRender.h"
#include "effects/NoiseReduction.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::noise;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

class CommandTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    host.folder = dir.path();
  }
  void load(int32_t rate, int ch, const std::vector<int32_t>& samples) { host.doc->sound = soundFrom(rate, ch, samples); }
  tvtest::FakeEffectHost host;
};

}  // namespace

TEST_F(CommandTest, WithoutSelectionTheWholeDocumentIsAmplifiedAndTheValueRemembered) {
  const auto in = noise(44100, 2, 5, 100000);
  load(44100, 2, in);
  host.dialogEdit = [](EffectArgs& a) {
    EXPECT_EQ(a.values[0], 100);  // nothing stored yet: the default
    a.values[0] = 50;
  };
  EXPECT_EQ(runEffectCommand(host, *findEffect("amplify")), EffectCommandResult::Done);
  EXPECT_EQ(host.stops, 1);
  EXPECT_EQ(host.previewLength, 44100);
  EXPECT_EQ(host.progressTitle, "Amplifier");
  EXPECT_EQ(host.store.readUserInt("StoredValues", "AmplifyGain", 0), 50);
  ASSERT_EQ(host.finished.size(), 1u);
  EXPECT_EQ(host.finished[0], std::make_pair(0, 44100));  // one second of preroll
  EXPECT_EQ(host.doc->selectionEnd, 44100);
  EXPECT_EQ(host.doc->undoSlots[host.doc->undoIndex].label, "Amplifier");
  const auto out = samplesOf(host.doc->sound);
  for (size_t i = 0; i < in.size(); ++i)  // the reader's 9-bit multiplier: 255/512 for 50 %
    ASSERT_LE(std::abs(out[i] - in[i] * 0.5), std::abs(in[i]) / 256.0 + 1) << i;
  // Undo gives back the samples.
  ASSERT_TRUE(undo(*host.doc));
  EXPECT_EQ(samplesOf(host.doc->sound), in);
}

TEST_F(CommandTest, CancelledDialogChangesNothingAndStoresNothing) {
  load(8000, 1, noise(800, 1, 6));
  host.acceptDialog = false;
  EXPECT_EQ(runEffectCommand(host, *findEffect("normalize")), EffectCommandResult::Cancelled);
  EXPECT_FALSE(host.store.getValue(SettingsRoot::User, settingsKeyPath("StoredValues"), "NormalizePeakLevel"));
  EXPECT_FALSE(canUndo(*host.doc));
  EXPECT_EQ(host.doc->modified, 0);
  EXPECT_TRUE(host.finished.empty());
}

TEST_F(CommandTest, CancelledRenderKeepsTheDocumentWithItsUndoEntry) {
  const auto in = noise(100000, 2, 7);
  load(44100, 2, in);
  const auto files = blockFiles();
  host.cancelWhen = [](int pumps) { return pumps == 4; };
  EXPECT_EQ(runEffectCommand(host, *findEffect("reverse")), EffectCommandResult::RenderCancelled);
  EXPECT_EQ(samplesOf(host.doc->sound), in);
  EXPECT_TRUE(canUndo(*host.doc));
  EXPECT_EQ(host.doc->undoSlots[host.doc->undoIndex].label, "Inverser");
  EXPECT_TRUE(host.finished.empty());
  ASSERT_TRUE(undo(*host.doc));
  EXPECT_EQ(samplesOf(host.doc->sound), in);
  EXPECT_EQ(blockFiles(), files);
}

TEST_F(CommandTest, PrerollsAndTheAutomaticGainControlsCursor) {
  load(44100, 1, noise(44100, 1, 8, 20000));
  host.doc->selectionStart = 1000;
  host.doc->selectionEnd = 30000;
  const struct {
    const char* name;
    std::pair<int32_t, int32_t> finish;
  } cases[] = {{"fadein", {1000, 44100}}, {"fadeout", {1000, 22050}}, {"dcoffset", {1000, 22050}},
               {"crossfade", {1000, 44100}}, {"agc", {0, 0}}};
  for (const auto& c : cases) {
    host.finished.clear();
    host.doc->selectionStart = 1000;
    host.doc->selectionEnd = 30000;
    ASSERT_EQ(runEffectCommand(host, *findEffect(c.name)), EffectCommandResult::Done) << c.name;
    ASSERT_EQ(host.finished.size(), 1u);
    EXPECT_EQ(host.finished[0], c.finish) << c.name;
  }
}

TEST_F(CommandTest, NoDocumentAndMonoPanAreRefusedBeforeAnyDialog) {
  host.haveDocument = false;
  EXPECT_EQ(runEffectCommand(host, *findEffect("amplify")), EffectCommandResult::NoDocument);
  host.haveDocument = true;
  load(8000, 1, noise(100, 1, 9));
  EXPECT_EQ(runEffectCommand(host, *findEffect("pan")), EffectCommandResult::Refused);
  EXPECT_EQ(host.dialogs, 0);
  ASSERT_EQ(host.boxes.shown.size(), 1u);
  EXPECT_EQ(host.boxes.shown[0].caption, "Conversion en Stéréo Exigée");
  EXPECT_EQ(host.boxes.shown[0].text, kStereoRequiredText);
  EXPECT_EQ(host.boxes.shown[0].kind, BoxKind::OkCancel);  // the notice offers Cancel
}

TEST_F(CommandTest, RegistryValuesOutOfRangeAreSanitisedBeforeTheEffectSeesThem) {
  const auto in = noise(20000, 2, 10, 100000);
  load(44100, 2, in);
  host.store.writeUserInt("StoredValues", "NormalizePeakLevel", 5000);  // ×524272 would overflow
  host.store.writeUserInt("StoredValues", "StereoPan", -40);
  EffectArgs seen;
  host.dialogEdit = [&](EffectArgs& a) { seen = a; };
  ASSERT_EQ(runEffectCommand(host, *findEffect("normalize")), EffectCommandResult::Done);
  EXPECT_EQ(seen.values[0], 100);
  ASSERT_EQ(runEffectCommand(host, *findEffect("pan")), EffectCommandResult::Done);
  EXPECT_EQ(seen.values[0], 0);
}


// The editor's own variants of two effects ("Appliquer l'Échantillon de Bruit" and "Clic Manuel/Réparation de
// Claquement"): no dialog and nothing remembered; the effect they stand for (the stored sample's
// profile, the manual repair's fixed settings) rendered over the selection, with its preroll.
TEST_F(CommandTest, TheNoiseSampleAndTheManualClickRepairRunWithoutADialog) {
  const int32_t rate = 8000;
  HeadlessProgress p;
  ASSERT_EQ(takeNoiseProfile(makeSource<tvtest::VectorSource>(rate, 1, noise(rate, 1, 11, 3000)), 0, rate, 90, p,
                             sharedNoiseProfile()),
            TaskResult::Done);
  host.store.writeUserInt("StoredValues", "SSNoiseThreshold", 80);
  const struct {
    int32_t command;
    int32_t start, end;
    std::unique_ptr<RangeEffect> (*expected)();
  } cases[] = {
      {IDM_NOISE_SAMPLE, 1000, 5000, [] { return std::unique_ptr<RangeEffect>(new NoiseReductionEffect(true, 80)); }},
      // No click under the selection: the manual repair bridges it (the automatic one would not).
      {IDM_MANUAL_CLICK_REPAIR, 3000, 3006,
       [] { return std::unique_ptr<RangeEffect>(new ClickRepairEffect(35, 450, ClickRepairMode::Manual)); }},
  };
  for (const auto& c : cases) {
    const auto in = noise(2 * rate, 1, 12, 20000);
    load(rate, 1, in);
    host.doc->selectionStart = c.start;
    host.doc->selectionEnd = c.end;
    host.finished.clear();
    const EffectEntry* entry = findEffectByCommand(c.command);
    ASSERT_NE(entry, nullptr) << c.command;
    ASSERT_EQ(runEffectCommand(host, *entry), EffectCommandResult::Done) << c.command;
    EXPECT_EQ(host.dialogs, 0) << c.command;
    ASSERT_EQ(host.finished.size(), 1u);
    EXPECT_EQ(host.finished[0], std::make_pair(c.start, rate)) << c.command;  // one second of preroll

    const std::unique_ptr<RangeEffect> expected = c.expected();
    Sound reference = soundFrom(rate, 1, in);
    ASSERT_EQ(renderSelection(reference, c.start, c.end, *expected, p), TaskResult::Done);
    EXPECT_NE(samplesOf(reference), in) << c.command;
    EXPECT_EQ(samplesOf(host.doc->sound), samplesOf(reference)) << c.command;
    EXPECT_EQ(host.doc->undoSlots[host.doc->undoIndex].label, expected->undoLabel()) << c.command;
  }
  EXPECT_EQ(host.store.readUserString("StoredValues", "SSNoiseThreshold", ""), "80");
  EXPECT_FALSE(host.store.getValue(SettingsRoot::User, settingsKeyPath("Settings"), "ClickSensitivity"));
  sharedNoiseProfile() = NoiseProfile{};
}
