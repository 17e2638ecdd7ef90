// The render loop and the effect catalog's tables, headless.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <random>

#include "core/CommandIds.h"
#include "dsp/Decibels.h"
#include "dsp/Gain.h"
#include "effects/AmplifyEffect.h"
#include "effects/EffectCatalog.h"
#include "effects/EffectRender.h"
#include "effects/StereoPanEffect.h"
#include "effects/StoredValues.h"
#include "store/BlockStreams.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::noise;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

// Passes its input through (a stage that changes nothing, as a neutral filter must).
class PassFilter final : public FilterSource {
 public:
  using FilterSource::FilterSource;
  // Forwards the read untouched to the upstream source, so a render through it must return the
  // input sample for sample; the identity check below relies on that.
  void read(int32_t* b, int32_t n) override { input->read(b, n); }
};

// Frame i of the output is input frame i − delay plus input frame i: an echo whose tail would run
// past the range if the loop let it.
class EchoFilter final : public FilterSource {
 public:
  // The delay is counted in frames; the only user passes 1000.
  EchoFilter(SourceRef in, int32_t delay) : FilterSource(std::move(in)), delay_(delay) {}
  // Reads the n delayed frames into a scratch buffer first, then rewinds and reads the current
  // frames into the caller's buffer, so the stream ends at p + n as if it had made one plain read.
  // With delay 1000 and p = 10000, output frame 10000 gets input frame 10000 plus half of input
  // frame 9000.
  void read(int32_t* b, int32_t n) override {
    const int32_t p = input->position();
    // Buffers are interleaved, so n frames take n × channels samples.
    std::vector<int32_t> late(static_cast<size_t>(n) * channels);
    input->seek(p - delay_);
    input->read(late.data(), n);
    // Without this rewind the second read would start at p − delay + n and the output would be
    // shifted.
    input->seek(p);
    input->read(b, n);
    // Integer halving truncates toward zero; the echo test computes its expected values with the
    // same division, so the two match exactly.
    for (size_t i = 0; i < late.size(); ++i) b[i] += late[i] / 2;
  }

 private:
  int32_t delay_;
};

// One effect type whose build picks the stage by kind, so every render test shares a single name
// and a single catalog-free setup.
class TestEffect : public RangeEffect {
 public:
  enum Kind { Pass, Echo, ToStereo } kind;
  explicit TestEffect(Kind k) : kind(k) {}
  // The render shows this name as the first progress line, which the identity test checks.
  std::string name() const override { return "Essai"; }
  SourceRef build(SourceRef s) override {
    if (kind == Pass) return makeSource<PassFilter>(s);
    if (kind == Echo) return makeSource<EchoFilter>(s, 1000);
    // From a mono input, the stereo test expects this stage to keep the input on the first output
    // channel and give the second channel the input scaled by dbToGain(-6).
    return makeSource<MixMatrixFilter>(s, std::vector<int>{0}, std::vector<int>{-6});
  }
};

// The tests call blockFiles() before and after a render to show that nothing was written or left
// behind in the store.
class RenderTest : public tvtest::StoreTest {};

}  // namespace

// A range whose start equals its end, one whose start is past its end, and an empty sound all
// count as Done while changing nothing.
TEST_F(RenderTest, EmptyOrReversedRangeRendersNothing) {
  Sound sound = soundFrom(8000, 2, noise(1000, 2, 1));
  const auto before = samplesOf(sound);
  const auto files = blockFiles();
  TestEffect fx(TestEffect::Pass);
  HeadlessProgress p;
  EXPECT_EQ(renderSelection(sound, 300, 300, fx, p), TaskResult::Done);
  EXPECT_EQ(renderSelection(sound, 400, 300, fx, p), TaskResult::Done);
  Sound empty(8000, 1);
  EXPECT_EQ(renderSelection(empty, 0, 0, fx, p), TaskResult::Done);
  // An empty sound rendered over 0..0 must stay at length 0.
  EXPECT_EQ(soundLength(empty), 0);  // not one frame of silence
  EXPECT_EQ(samplesOf(sound), before);
  // No block files appear, so these cases return before any writer is opened.
  EXPECT_EQ(blockFiles(), files);
}

TEST_F(RenderTest, IdentityIsBitExactAndTailsAreCutAtTheRangeEnd) {
  // Full-scale noise, the most negative sample and values beyond full scale.
  auto in = noise(30000, 2, 2);
  // Frame 0 lies before the rendered range 1234–25000, so these extremes check that untouched
  // frames come back unchanged too.
  in[0] = INT32_MIN;
  in[1] = 0x3FFFFF;
  Sound sound = soundFrom(44100, 2, in);
  TestEffect pass(TestEffect::Pass);
  HeadlessProgress p;
  // Renders frames 1234 up to 25000 of a 30000-frame stereo sound.
  ASSERT_EQ(renderSelection(sound, 1234, 25000, pass, p), TaskResult::Done);
  EXPECT_EQ(samplesOf(sound), in);
  // The progress has an empty title; the first line is the effect's name and the second a fixed
  // wait message.
  EXPECT_EQ(p.title, "");
  EXPECT_EQ(p.lines[0], "Essai");
  EXPECT_EQ(p.lines[1], "Veuillez patienter...");

  // This render runs on the result of the identity pass, which equals in, so in can still serve as
  // the reference.
  TestEffect echo(TestEffect::Echo);
  ASSERT_EQ(renderSelection(sound, 10000, 20000, echo, p), TaskResult::Done);
  const auto out = samplesOf(sound);
  // The echo would run 1000 frames past frame 20000; the sound keeps its length because the tail
  // is dropped at the range end.
  ASSERT_EQ(out.size(), in.size());  // no tail added
  for (size_t i = 0; i < in.size(); ++i) {
    // Two interleaved channels, so sample i belongs to frame i / 2.
    const size_t frame = i / 2;
    // Inside the range the echo reads the original input, not frames it has already rendered:
    // sample 20000 (frame 10000, first channel) must be in[20000] + in[18000] / 2, frame 9000
    // being 1000 frames back.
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
  // Asks to cancel on the third progress pump, part way through the 50000 frames.
  p.cancelWhen = [](int pumps) { return pumps == 3; };
  EXPECT_EQ(renderSelection(sound, 0, 50000, echo, p), TaskResult::Cancelled);
  EXPECT_EQ(samplesOf(sound), in);
  // Still one segment, so no partly rendered stretch was spliced in.
  EXPECT_EQ(segmentCount(sound), 1);
  // Block files written during the cancelled render are gone again.
  EXPECT_EQ(blockFiles(), files);
}

TEST_F(RenderTest, StereoOutputOnMonoMakesTheWholeSoundStereoInOneStep) {
  const auto in = noise(20000, 1, 4);
  Sound sound = soundFrom(22050, 1, in);
  TestEffect up(TestEffect::ToStereo);
  HeadlessProgress p;
  ASSERT_EQ(renderSelection(sound, 5000, 15000, up, p), TaskResult::Done);
  // The channel count is raised for the whole sound, not just for the selected stretch.
  ASSERT_EQ(sound.channels, 2);
  const auto out = samplesOf(sound);
  // Every frame now has two samples, including those outside 5000–15000.
  ASSERT_EQ(out.size(), in.size() * 2);
  // The expected values go through the same gain and multiply helpers as the stage, so rounding
  // matches exactly.
  const int32_t minus6 = dbToGain(-6);
  for (size_t f = 0; f < in.size(); ++f) {
    const bool inside = f >= 5000 && f < 15000;
    // The first channel is the input everywhere.
    ASSERT_EQ(out[2 * f], in[f]) << f;
    // Inside the range the second channel is at −6 dB; outside it is a copy of the mono input.
    ASSERT_EQ(out[2 * f + 1], inside ? gainMultiply(in[f], minus6) : in[f]) << f;
  }
}

TEST_F(RenderTest, PumpRangeRefusesMismatchedWriters) {
  Sound target;
  // The writer is opened for mono at 44100 Hz.
  SinkRef writer = openBlockWriter(target, 44100, 1);
  HeadlessProgress p;
  // Twenty samples at two channels make 10 stereo frames; a stereo source into the mono writer is
  // refused with Failed instead of being pumped.
  EXPECT_EQ(pumpRange(makeSource<tvtest::VectorSource>(44100, 2, std::vector<int32_t>(20)), writer, 0, 10, p), TaskResult::Failed);
}

TEST(EffectTables, StoredDefaultsAndDialogChecks) {
  // The settings start empty, so every read below falls back to the table's default.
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
  // readStoredInt returns the default for a section and key that hold no value.
  for (const auto& d : defaults) EXPECT_EQ(readStoredInt(s, d.section, d.key), d.def) << d.key;
  s.writeUserString("StoredValues", "AmplifyGain", "");
  // A stored empty string gives the default, not 0.
  EXPECT_EQ(readStoredInt(s, "StoredValues", "AmplifyGain"), 100);  // empty counts as absent
  // The batch default can differ from the dialog default: ReverbLevel reads 100 above but runs at
  // 50 in batch.
  EXPECT_EQ(findStoredValue("StoredValues", "ReverbLevel")->batchDefault, 50);
  EXPECT_EQ(findStoredValue("StoredValues", "CompressorLimit")->batchDefault, 3);
  // Parameters that are not integers carry a text default instead.
  EXPECT_STREQ(findStoredValue("Flanger", "Mod")->textDefault, "0.5");

  const EffectEntry& amp = *findEffect("amplify");
  EffectArgs a{{401}, {}};
  // validate returns the refusal message; 401 is over the amplify limit.
  EXPECT_EQ(validate(amp, a), "L'amplification doit être inférieure à 400%. Veuillez réessayer.");
  a.values[0] = -250;  // a negative gain inverts the polarity: accepted
  // An empty result means accepted; the check only bounds the top, not the sign.
  EXPECT_FALSE(validate(amp, a));
  const EffectEntry& norm = *findEffect("normalize");
  EffectArgs n{{101}, {}};
  EXPECT_EQ(validate(norm, n), "Le Niveau de Crête Normalisé doit être inférieur à 100%. Veuillez réessayer.");
  // Amplify has four presets; the second is named and set to 50.
  ASSERT_EQ(amp.presets.size(), 4u);
  EXPECT_STREQ(amp.presets[1].name, "Réduire de Moitié");
  EXPECT_EQ(amp.presets[1].value, 50);
  EXPECT_EQ(norm.presets[2].value, 75);
}

// Every row makes its effect; a menu command finds its own row and the command line finds its rows
// by name, never the editor's own variants (which have a command instead).
TEST(EffectTables, EveryRowIsFoundByItsCommandAndItsName) {
  for (const EffectEntry& e : effectCatalog()) {
    // Label for failure messages: the command-line name, or '#' followed by the command id when
    // the row has none.
    const std::string name = e.cliName ? e.cliName : "#" + std::to_string(e.commandId);
    EXPECT_NE(e.make, nullptr) << name;
    // Command id 0 marks a row that no menu reaches.
    if (e.commandId != 0) {
      // Lookup by command must return this very row; if two rows shared an id, only one of them
      // could pass, so ids must be unique. The same holds for names below.
      EXPECT_EQ(findEffectByCommand(e.commandId), &e) << name;
    }
    if (e.cliName) {
      EXPECT_EQ(findEffect(e.cliName), &e) << name;
    } else {
      // A row with neither a name nor a command could never be run.
      EXPECT_NE(e.commandId, 0) << "a row neither the menus nor the command line reach";
    }
  }
  const struct {
    int32_t command;
    const char* name;  // nullptr: the editor's own variant
  } rows[] = {{IDM_AMPLIFY, "amplify"},         {IDM_NORMALIZE, "normalize"},
              {IDM_EQUALIZER, "eq"},            {IDM_ECHO, "echo"},
              {IDM_REVERB, "reverb"},           {IDM_FADE_IN, "fadein"},
              {IDM_FADE_OUT, "fadeout"},        {IDM_ENVELOPE, "envelope"},
              {IDM_AUTO_GAIN, "agc"},           {IDM_NOISE_REDUCTION, "noisereduction"},
              {IDM_HIGH_PASS, "highpass"},      {IDM_COMPRESSOR, "compressor"},
              {IDM_SPEED_AND_PITCH, "speed"},   {IDM_SPEED, "tempo"},
              {IDM_PITCH, "pitch"},             {IDM_DC_OFFSET, "dcoffset"},
              {IDM_REVERSE, "reverse"},         {IDM_CROSS_FADE, "crossfade"},
              {IDM_CHORUS, "chorus"},           {IDM_FLANGER, "flanger"},
              {IDM_PHASER, "phaser"},           {IDM_DISTORTION, "distortion"},
              {IDM_AUTO_CLICK_REPAIR, "clickrepair"}, {IDM_NOISE_SAMPLE, nullptr},
              {IDM_MANUAL_CLICK_REPAIR, nullptr},
              {IDM_STEREO_PAN, "pan"},          {IDM_FADE_OUT_CUT, "fadeoutcut"},
              {IDM_NOISE_GATE, "noisegate"},    {IDM_VOCAL_REDUCTION, "vocalreduction"},
              {IDM_AM_RADIO, "amradio"},        {IDM_TELEPHONE, "telephone"},
              {IDM_LOW_PASS_ONE_POLE, "lowpass1"}, {IDM_HIGH_PASS_ONE_POLE, "highpass1"}};
  // Every listed command must have a row; the nameless ones must also have no dialog.
  for (const auto& r : rows) {
    const EffectEntry* e = findEffectByCommand(r.command);
    ASSERT_NE(e, nullptr) << r.command;
    if (r.name) {
      EXPECT_STREQ(e->cliName, r.name) << r.command;
    } else {
      EXPECT_EQ(e->cliName, nullptr) << r.command;
      EXPECT_FALSE(e->hasDialog()) << r.command;  // they apply what is stored
    }
  }
  // Id 0, the marker for "no command", must never match a row.
  EXPECT_EQ(findEffectByCommand(0), nullptr);
  // Taking a noise sample is a command of its own, not an effect.
  EXPECT_EQ(findEffectByCommand(IDM_TAKE_NOISE_SAMPLE), nullptr);
}

// Every effect the menus reach asks what it needs in its dialog; those with nothing to ask run at
// once. The values are remembered where each dialog reads them, never in a place another effect
// reads too, and a value out of range is refused with its message.
TEST(EffectTables, MenuEffectsHaveTheirDialogsAndRememberTheirOwnValues) {
  const struct {
    int32_t command;
    const char* dialog;  // nullptr: no dialog
    bool needsStereo;
  } rows[] = {
      {IDM_STEREO_PAN, "LStereoPanDlg", true},       {IDM_FADE_OUT_CUT, nullptr, false},
      {IDM_NOISE_GATE, "LNoiseGateDlg", false},      {IDM_VOCAL_REDUCTION, nullptr, true},
      {IDM_AM_RADIO, nullptr, false},                {IDM_TELEPHONE, nullptr, false},
      {IDM_LOW_PASS_ONE_POLE, "LOnePoleLowDlg", false}, {IDM_HIGH_PASS_ONE_POLE, "LOnePoleHighDlg", false},
      {IDM_AUTO_CLICK_REPAIR, "LClickRepairDlg", false},
  };
  // Each menu effect's dialog resource and whether it needs stereo input must match the table.
  for (const auto& r : rows) {
    const EffectEntry* e = findEffectByCommand(r.command);
    ASSERT_NE(e, nullptr) << r.command;
    if (r.dialog) EXPECT_STREQ(e->dialog.resource, r.dialog) << r.command;
    else EXPECT_FALSE(e->hasDialog()) << r.command;
    EXPECT_EQ(e->needsStereo, r.needsStereo) << r.command;
  }
  // No two parameters of different effects share a registry value, except the noise threshold
  // that the automatic reduction and the sample's reduction both apply.
  std::map<std::string, std::string> owner;
  // Maps each "section\key" to the label of the first effect that uses it.
  for (const EffectEntry& e : effectCatalog()) {
    const std::string name = e.cliName ? e.cliName : "#" + std::to_string(e.commandId);
    for (const ParamSpec& p : e.params) {
      const std::string place = std::string(p.section) + "\\" + p.key;
      // emplace leaves the map unchanged and reports false when the place is already owned.
      auto [it, fresh] = owner.emplace(place, name);
      // Any second use fails except SSNoiseThreshold, even a second use inside the same effect.
      if (!fresh && place != "StoredValues\\SSNoiseThreshold") ADD_FAILURE() << place << ": " << it->second << " and " << name;
    }
  }
  // The automatic click repair's sensitivity and longest click, as the dialog refuses them.
  const EffectEntry& click = *findEffectByCommand(IDM_AUTO_CLICK_REPAIR);
  // The click repair asks for exactly two values, in this order.
  ASSERT_EQ(click.params.size(), 2u);
  EXPECT_STREQ(click.params[0].key, "ClickSensitivity");
  EXPECT_STREQ(click.params[1].key, "MaxClickLength");
  // Defaults 50 and 450; 450 also matches the MaxClickLength default checked in the stored-values
  // test.
  EXPECT_EQ(defaultArgs(click).values, (std::vector<int32_t>{50, 450}));
  const struct {
    std::vector<int32_t> values;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {{1, 1}, nullptr},
      {{100, 100000}, nullptr},
      {{0, 450}, "La sensibilité doit être comprise entre 1 et 100. Veuillez réessayer."},
      {{101, 450}, "La sensibilité doit être comprise entre 1 et 100. Veuillez réessayer."},
      {{50, 0}, "La longueur maximale d'un clic doit être comprise entre 1 et 100000 µs. Veuillez réessayer."},
      {{50, 100001}, "La longueur maximale d'un clic doit être comprise entre 1 et 100000 µs. Veuillez réessayer."},
  };
  // Both bounds are inclusive: 1 and 100 pass for sensitivity, 1 and 100000 µs for length; one
  // step past either end is refused.
  for (const auto& c : cases) {
    const auto refusal = validate(click, EffectArgs{c.values, {}});
    // The refusal is compared as a string; an accepted case must give an empty result.
    if (c.refusal) EXPECT_EQ(refusal, std::string(c.refusal)) << c.values[0] << "," << c.values[1];
    else EXPECT_FALSE(refusal) << c.values[0] << "," << c.values[1];
  }
  // Both one-pole filters refuse a cutoff of 0 and of 100001 Hz with the same message.
  for (int32_t id : {IDM_LOW_PASS_ONE_POLE, IDM_HIGH_PASS_ONE_POLE})
    for (int32_t hz : {0, 100001})
      EXPECT_EQ(validate(*findEffectByCommand(id), EffectArgs{{hz}, {}}),
                std::string("La fréquence de coupure doit être comprise entre 1 et 100000 Hz. Veuillez réessayer."))
          << id << " " << hz;
}

// ---- the streaming splice (the command line's render) ----

namespace {

// Input frame f holds f + 1 on the first channel and −(f + 1) on the second; the effect's stream
// holds 100000 + f and −(100000 + f), so every output frame tells where it came from.
std::vector<int32_t> marked(int32_t frames, int32_t base) {
  // marked(3, 1) gives {1, −1, 2, −2, 3, −3}: two interleaved channels per frame.
  std::vector<int32_t> v;
  for (int32_t f = 0; f < frames; ++f) {
    v.push_back(base + f);
    v.push_back(-(base + f));
  }
  return v;
}

}  // namespace

TEST(SpliceStream, ThePartsComeFromTheInputAndTheEffectInOrder) {
  constexpr int32_t kLength = 40;
  const struct {
    const char* what;
    // The expected output is input frames [0, start), effect frames [start, outEnd), then input
    // frames from inEnd on. For {10, 30, 15} that is input 0–9, effect 10–14, input 30–39, giving
    // 25 frames.
    Splice s;
  } cases[] = {{"a stretch replaced in place", {10, 20, 20}},
               {"a stretch shortened", {10, 30, 15}},
               {"frames inserted", {10, 10, 25}},
               {"the whole input", {0, kLength, kLength}},
               {"the end cut off", {30, kLength, 30}},
               {"the start replaced and lengthened", {0, 5, 12}}};
  const auto input = marked(kLength, 1);
  // The effect stream is twice the input's length, so every outEnd in the cases lies inside it.
  const auto effect = marked(kLength * 2, 100000);
  for (const auto& c : cases) {
    // Indices are doubled because each frame holds two samples.
    std::vector<int32_t> expected(input.begin(), input.begin() + 2 * c.s.start);
    expected.insert(expected.end(), effect.begin() + 2 * c.s.start, effect.begin() + 2 * c.s.outEnd);
    expected.insert(expected.end(), input.begin() + 2 * c.s.inEnd, input.end());
    // Chunk sizes of one frame, an odd count that crosses the part boundaries, and more than the
    // whole stream must all give the same output.
    for (const int32_t chunk : {1, 7, 8192}) {
      SourceRef stream = spliceStream(makeSource<tvtest::VectorSource>(8000, 2, input),
                                      makeSource<tvtest::VectorSource>(8000, 2, effect), c.s, kLength);
      ASSERT_EQ(stream->status, kSourceReady) << c.what;
      EXPECT_EQ(stream->length(), static_cast<int32_t>(expected.size() / 2)) << c.what;
      EXPECT_EQ(tvtest::readAll(*stream, chunk), expected) << c.what << ", chunks of " << chunk;
    }
    // A seek anywhere reads on from there.
    for (int32_t at = 0; at < static_cast<int32_t>(expected.size() / 2); at += 3) {
      SourceRef stream = spliceStream(makeSource<tvtest::VectorSource>(8000, 2, input),
                                      makeSource<tvtest::VectorSource>(8000, 2, effect), c.s, kLength);
      stream->seek(at);
      std::vector<int32_t> two(4);
      // Reads only one frame when a single frame remains.
      const int32_t n = std::min<int32_t>(2, static_cast<int32_t>(expected.size() / 2) - at);
      stream->read(two.data(), n);
      for (int32_t i = 0; i < 2 * n; ++i) ASSERT_EQ(two[i], expected[2 * at + i]) << c.what << " at " << at;
    }
  }
}

TEST(SpliceStream, FormatChangesMustCoverTheWholeInputAndSplicesMustFit) {
  const auto input = marked(20, 1);
  const struct {
    const char* what;
    int inputChannels;
    Splice s;
    uint8_t status;
  } cases[] = {{"mono to stereo over everything", 1, {0, 20, 20}, kSourceReady},
               {"mono to stereo over a part", 1, {5, 20, 20}, kSourceInvalidFormat},
               {"mono to stereo up to a point", 1, {0, 10, 10}, kSourceInvalidFormat}};
  for (const auto& c : cases) {
    // A mono input against a stereo effect: the splice is ready only when it starts at 0 and
    // replaces the input up to its end; a partial stretch gives an invalid-format status.
    SourceRef in = makeSource<tvtest::VectorSource>(8000, c.inputChannels, std::vector<int32_t>(20 * c.inputChannels));
    SourceRef stream = spliceStream(in, makeSource<tvtest::VectorSource>(8000, 2, input), c.s, 20);
    EXPECT_EQ(stream->status, c.status) << c.what;
  }
  const struct {
    Splice s;
    bool fits;
  } splices[] = {{{0, 20, 20}, true}, {{5, 5, 9}, true},   {{-1, 5, 5}, false},
                 {{6, 5, 9}, false},  {{6, 9, 5}, false},  {{0, 21, 21}, false}};
  for (const auto& f : splices)
    EXPECT_EQ(spliceFits(f.s, 20), f.fits) << f.s.start << " " << f.s.inEnd << " " << f.s.outEnd;
}
