// The render loop and the effect command sequence, headless: a fake editor host records what the
// command asks of the frame.
#include <gtest/gtest.h>

#include <random>

#include "document/Undo.h"
#include "dsp/Decibels.h"
#include "dsp/Gain.h"
#include "effects/AmplifyEffect.h"
#include "effects/EffectCommand.h"
#include "effects/EffectRender.h"
#include "effects/StereoPanEffect.h"
#include "effects/StoredValues.h"
#include "store/BlockStreams.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

std::vector<int32_t> noise(int32_t frames, int channels, uint32_t seed, int32_t amplitude = 524288) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> d(-amplitude, amplitude - 1);
  std::vector<int32_t> v(static_cast<size_t>(frames) * channels);
  for (auto& s : v) s = d(rng);
  return v;
}

// Passes its input through (a stage that changes nothing, as a neutral filter must).
class PassFilter final : public FilterSource {
 public:
  using FilterSource::FilterSource;
  void read(int32_t* b, int32_t n) override { input->read(b, n); }
};

// Frame i of the output is input frame i − delay plus input frame i: an echo whose tail would run
// past the range if the loop let it.
class EchoFilter final : public FilterSource {
 public:
  EchoFilter(SourceRef in, int32_t delay) : FilterSource(std::move(in)), delay_(delay) {}
  void read(int32_t* b, int32_t n) override {
    const int32_t p = input->position();
    std::vector<int32_t> late(static_cast<size_t>(n) * channels);
    input->seek(p - delay_);
    input->read(late.data(), n);
    input->seek(p);
    input->read(b, n);
    for (size_t i = 0; i < late.size(); ++i) b[i] += late[i] / 2;
  }

 private:
  int32_t delay_;
};

class TestEffect : public RangeEffect {
 public:
  enum Kind { Pass, Echo, ToStereo } kind;
  explicit TestEffect(Kind k) : kind(k) {}
  std::string name() const override { return "Essai"; }
  SourceRef build(SourceRef s) override {
    if (kind == Pass) return makeSource<PassFilter>(s);
    if (kind == Echo) return makeSource<EchoFilter>(s, 1000);
    return makeSource<MixMatrixFilter>(s, std::vector<int>{0}, std::vector<int>{-6});
  }
};

class RenderTest : public tvtest::StoreTest {};

}  // namespace

TEST_F(RenderTest, EmptyOrReversedRangeRendersNothing) {
  Sound sound = soundFrom(8000, 2, noise(1000, 2, 1));
  const auto before = samplesOf(sound);
  const auto files = blockFiles();
  TestEffect fx(TestEffect::Pass);
  HeadlessProgress p;
  EXPECT_EQ(renderSelection(sound, 300, 300, fx, p), 0);
  EXPECT_EQ(renderSelection(sound, 400, 300, fx, p), 0);
  Sound empty(8000, 1);
  EXPECT_EQ(renderSelection(empty, 0, 0, fx, p), 0);
  EXPECT_EQ(soundLength(empty), 0);  // not one frame of silence
  EXPECT_EQ(samplesOf(sound), before);
  EXPECT_EQ(blockFiles(), files);
}

TEST_F(RenderTest, IdentityIsBitExactAndTailsAreCutAtTheRangeEnd) {
  // Full-scale noise, the most negative sample and values beyond full scale.
  auto in = noise(30000, 2, 2);
  in[0] = INT32_MIN;
  in[1] = 0x3FFFFF;
  Sound sound = soundFrom(44100, 2, in);
  TestEffect pass(TestEffect::Pass);
  HeadlessProgress p;
  ASSERT_EQ(renderSelection(sound, 1234, 25000, pass, p), 0);
  EXPECT_EQ(samplesOf(sound), in);
  EXPECT_EQ(p.title, "");
  EXPECT_EQ(p.lines[0], "Essai");
  EXPECT_EQ(p.lines[1], "Veuillez patienter...");

  TestEffect echo(TestEffect::Echo);
  ASSERT_EQ(renderSelection(sound, 10000, 20000, echo, p), 0);
  const auto out = samplesOf(sound);
  ASSERT_EQ(out.size(), in.size());  // no tail added
  for (size_t i = 0; i < in.size(); ++i) {
    const size_t frame = i / 2;
    const int32_t want = frame >= 10000 && frame < 20000 ? in[i] + in[i - 2000] / 2 : in[i];
    ASSERT_EQ(out[i], want) << i;
  }
}

TEST_F(RenderTest, CancelLeavesSoundAndBlockFilesAsBefore) {
  const auto in = noise(50000, 1, 3);
  Sound sound = soundFrom(44100, 1, in);
  const auto files = blockFiles();
  TestEffect echo(TestEffect::Echo);
  HeadlessProgress p;
  p.cancelWhen = [](int pumps) { return pumps == 3; };
  EXPECT_EQ(renderSelection(sound, 0, 50000, echo, p), 1);
  EXPECT_EQ(samplesOf(sound), in);
  EXPECT_EQ(segmentCount(sound), 1);
  EXPECT_EQ(blockFiles(), files);
}

TEST_F(RenderTest, StereoOutputOnMonoMakesTheWholeSoundStereoInOneStep) {
  const auto in = noise(20000, 1, 4);
  Sound sound = soundFrom(22050, 1, in);
  TestEffect up(TestEffect::ToStereo);
  HeadlessProgress p;
  ASSERT_EQ(renderSelection(sound, 5000, 15000, up, p), 0);
  ASSERT_EQ(sound.channels, 2);
  const auto out = samplesOf(sound);
  ASSERT_EQ(out.size(), in.size() * 2);
  const int32_t minus6 = dbToGain(-6);
  for (size_t f = 0; f < in.size(); ++f) {
    const bool inside = f >= 5000 && f < 15000;
    ASSERT_EQ(out[2 * f], in[f]) << f;
    ASSERT_EQ(out[2 * f + 1], inside ? gainMultiply(in[f], minus6) : in[f]) << f;
  }
}

TEST_F(RenderTest, PumpRangeRefusesMismatchedWriters) {
  Sound target;
  SinkRef writer = openBlockWriter(target, 44100, 1);
  HeadlessProgress p;
  EXPECT_EQ(pumpRange(makeSource<tvtest::VectorSource>(44100, 2, std::vector<int32_t>(20)), writer, 0, 10, p), 2);
}

// ---- the command sequence ----

namespace {

class FakeHost : public IEffectHost {
 public:
  DocumentRef doc = DocumentRef::create();
  bool haveDocument = true;
  MemorySettings store;
  RecordingPrompts boxes;
  std::string folder;
  int stops = 0;
  bool acceptDialog = true;
  std::function<void(EffectArgs&)> dialogEdit;
  int dialogs = 0;
  int32_t previewLength = -1;
  std::function<bool(int)> cancelWhen;
  std::string progressTitle;
  std::vector<std::pair<int32_t, int32_t>> finished;

  AudioDocument* activeDocument() override { return haveDocument ? doc.get() : nullptr; }
  void stopPlayback() override { ++stops; }
  ISettings& settings() override { return store; }
  IPrompts& prompts() override { return boxes; }
  std::string userFolder() override { return folder; }
  bool runDialog(const EffectEntry&, EffectArgs& args, const Sound& preview) override {
    ++dialogs;
    previewLength = soundLength(preview);
    if (dialogEdit) dialogEdit(args);
    return acceptDialog;
  }
  int runWithProgress(const std::string& title, const std::function<int(IProgress&)>& job) override {
    progressTitle = title;
    HeadlessProgress p;
    p.cancelWhen = cancelWhen;
    return job(p);
  }
  void beginEdit(AudioDocument& d, const std::string& label) override { tv::beginEdit(d, label); }
  void finishEdit(AudioDocument&, int32_t position, int32_t preroll) override { finished.emplace_back(position, preroll); }
};

class CommandTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    host.folder = dir.path();
  }
  void load(int32_t rate, int ch, const std::vector<int32_t>& samples) { host.doc->sound = soundFrom(rate, ch, samples); }
  FakeHost host;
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

TEST(EffectTables, StoredDefaultsAndDialogChecks) {
  MemorySettings s;
  const struct {
    const char* section;
    const char* key;
    int32_t def;
  } defaults[] = {{"StoredValues", "AmplifyGain", 100}, {"StoredValues", "NormalizePeakLevel", 100},
                  {"StoredValues", "EchoTime", 800}, {"StoredValues", "ReverbLevel", 100},
                  {"StoredValues", "NoiseGateLevel", -30}, {"StoredValues", "CompressorThreshold", 0},
                  {"StoredValues", "StereoPan", 50}, {"StoredValues", "ConvertSampleRate", 44100},
                  {"StoredValues", "EQLinearView", 1}, {"Settings", "MaxClickLength", 450},
                  {"Settings", "AutoTrimThreshold", -20}, {"Phaser", "Gain", 100}, {"Chorus", "Time", 40},
                  {"Distortion", "Level", -3}, {"CrossFade", "GapTimeMS", 300}};
  for (const auto& d : defaults) EXPECT_EQ(readStoredInt(s, d.section, d.key), d.def) << d.key;
  s.writeUserString("StoredValues", "AmplifyGain", "");
  EXPECT_EQ(readStoredInt(s, "StoredValues", "AmplifyGain"), 100);  // empty counts as absent
  EXPECT_EQ(findStoredValue("StoredValues", "ReverbLevel")->batchDefault, 50);
  EXPECT_EQ(findStoredValue("StoredValues", "CompressorLimit")->batchDefault, 3);
  EXPECT_STREQ(findStoredValue("Flanger", "Mod")->textDefault, "0.5");

  const EffectEntry& amp = *findEffect("amplify");
  EffectArgs a{{401}, {}};
  EXPECT_EQ(validate(amp, a), "L'amplification doit être inférieure à 400%. Veuillez réessayer.");
  a.values[0] = -250;  // a negative gain inverts the polarity: accepted
  EXPECT_FALSE(validate(amp, a));
  const EffectEntry& norm = *findEffect("normalize");
  EffectArgs n{{101}, {}};
  EXPECT_EQ(validate(norm, n), "Le Niveau de Crête Normalisé doit être inférieur à 100%. Veuillez réessayer.");
  ASSERT_EQ(amp.presets.size(), 4u);
  EXPECT_STREQ(amp.presets[1].name, "Réduire de Moitié");
  EXPECT_EQ(amp.presets[1].value, 50);
  EXPECT_EQ(norm.presets[2].value, 75);
}
