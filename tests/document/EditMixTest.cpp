// Mixing one sound into another: the gains of volume and pan, the three ways of handling a piece
// longer than the selection, the fade, a cancel; and the mix commands with their dialog.
#include <gtest/gtest.h>

#include <cmath>

#include "document/EditAlgorithms.h"
#include "document/EditCommands.h"
#include "document/Selection.h"
#include "document/Undo.h"
#include "settings/Settings.h"
#include "support/EditFakes.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

class MixTest : public tvtest::StoreTest {};

// Broadband test material: a fixed pseudo-random sequence over the whole 20-bit range, with the
// most negative value in it.
std::vector<int32_t> noise(int32_t samples, uint32_t seed) {
  std::vector<int32_t> v(static_cast<size_t>(samples));
  for (auto& s : v) {
    seed = seed * 1664525u + 1013904223u;
    s = static_cast<int32_t>(seed >> 12) - 524288;
  }
  if (!v.empty()) v[0] = -524288;
  return v;
}

// The double-precision model of one mixed sample.
double model(int32_t doc, int32_t piece, double gain) { return doc + piece * gain; }

}  // namespace

TEST(MixGainsTest, VolumeAndPan) {
  struct Case { int32_t volume, pan; };
  for (const Case& c : {Case{100, 50}, Case{100, 0}, Case{100, 100}, Case{50, 50}, Case{0, 30}, Case{1, 1},
                        Case{73, 21}, Case{100, 99}}) {
    const MixGains g = mixGains(c.volume, c.pan);
    EXPECT_EQ(g.left, static_cast<int32_t>(std::floor((100.0 - c.pan) * c.volume / 5000.0 * 16777216.0)));
    EXPECT_EQ(g.right, static_cast<int32_t>(std::floor(c.pan * c.volume / 5000.0 * 16777216.0)));
  }
  EXPECT_EQ(mixGains(100, 50).left, 16777216);
  EXPECT_EQ(mixGains(100, 0).left, 2 * 16777216);
  EXPECT_EQ(mixGains(100, 0).right, 0);
}

TEST_F(MixTest, UnityMixIsTheSumAndPanZeroDoublesTheLeft) {
  const auto a = noise(2 * 3000, 1), b = noise(2 * 3000, 2);
  for (int32_t pan : {50, 0}) {
    Sound doc = soundFrom(1000, 2, a);
    const Sound piece = soundFrom(1000, 2, b);
    HeadlessProgress p;
    int32_t mixed = 0;
    ASSERT_EQ(mixInto(doc, 0, 3000, piece, {100, pan, 0, 250}, "Coller le Mixage", p, &mixed), TaskResult::Done);
    EXPECT_EQ(mixed, 3000);
    const auto out = samplesOf(doc);
    ASSERT_EQ(out.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      const int64_t expected = pan == 50 ? int64_t{a[i]} + b[i] : (i % 2 == 0 ? int64_t{a[i]} + 2 * int64_t{b[i]} : a[i]);
      ASSERT_EQ(out[i], expected) << i;
    }
  }
}

TEST_F(MixTest, LongerPieceThreeWays) {
  // A 2-second piece into a 1-second selection of a 4-second mono document at 1000 Hz.
  const auto a = noise(4000, 3), b = noise(2000, 4);
  struct Case { int32_t mode; int32_t length; int32_t mixedUntil; };
  for (const Case& c : {Case{kLengthenDocument, 5000, 3000}, Case{kMixOver, 4000, 3000}, Case{kFadeAtEnd, 4000, 2000}}) {
    SCOPED_TRACE(c.mode);
    Sound doc = soundFrom(1000, 1, a);
    HeadlessProgress p;
    const int32_t fade = 100;
    ASSERT_EQ(mixInto(doc, 1000, 2000, soundFrom(1000, 1, b), {100, 50, c.mode, fade}, "t", p), TaskResult::Done);
    const auto out = samplesOf(doc);
    ASSERT_EQ(static_cast<int32_t>(out.size()), c.length);
    for (int32_t i = 0; i < 1000; ++i) ASSERT_EQ(out[i], a[i]);  // before the selection: untouched
    for (int32_t i = 1000; i < c.mixedUntil; ++i) {
      const int32_t k = i - 1000;
      // Mode 0 mixes the excess over inserted silence; mode 1 over the audio after the selection.
      const int32_t under = c.mode == kLengthenDocument && i >= 2000 ? 0 : a[i];
      double gain = 1.0;
      const int32_t left = c.mixedUntil - i;
      if (c.mode == kFadeAtEnd && left <= fade) gain = static_cast<double>(left) / fade;
      ASSERT_NEAR(out[i], model(under, b[k], gain), 1.0 + std::abs(b[k]) * 1e-6) << i;
    }
    // After the mix: the rest of the document, shifted by the inserted silence in mode 0.
    const int32_t shift = c.mode == kLengthenDocument ? 1000 : 0;
    for (int32_t i = c.mixedUntil; i < c.length; ++i) ASSERT_EQ(out[i], a[i - shift]) << i;
    if (c.mode == kFadeAtEnd) {  // the fade comes down to (nearly) nothing: no jump at the end
      EXPECT_LE(std::abs(out[1999] - a[1999]), std::abs(b[999]) / fade + 1);
    }
  }
}

TEST_F(MixTest, ShorterPieceChangesOnlyTheStartOfTheSelection) {
  const auto a = noise(4000, 5), b = noise(300, 6);
  Sound doc = soundFrom(1000, 1, a);
  HeadlessProgress p;
  int32_t mixed = 0;
  ASSERT_EQ(mixInto(doc, 1000, 3000, soundFrom(1000, 1, b), {100, 50, kFadeAtEnd, 250}, "t", p, &mixed), TaskResult::Done);
  EXPECT_EQ(mixed, 300);
  const auto out = samplesOf(doc);
  for (int32_t i = 0; i < 4000; ++i) ASSERT_EQ(out[i], i >= 1000 && i < 1300 ? a[i] + b[i - 1000] : a[i]) << i;
}

TEST_F(MixTest, CancelledOrFailedMixChangesNothing) {
  const auto a = noise(40000, 7), b = noise(60000, 8);
  Sound doc = soundFrom(1000, 1, a);
  HeadlessProgress p;
  p.cancelWhen = [](int pumps) { return pumps >= 2; };
  EXPECT_EQ(mixInto(doc, 1000, 2000, soundFrom(1000, 1, b), {100, 50, kLengthenDocument, 0}, "t", p), TaskResult::Cancelled);
  EXPECT_EQ(samplesOf(doc), a);  // the document did not grow
}

TEST_F(MixTest, PasteMixCommandAndItsDialog) {
  MemorySettings settings;
  settings.writeUserBool("Settings", "AutoPlaybackAfterEffects", false);
  tvtest::FakeEditHost host(dir.path());
  tvtest::FakeSystemClipboard system;
  AppClipboard clipboard;
  EditCommands commands(host, clipboard, system, settings);
  DocumentRef doc = DocumentRef::create();
  const auto a = noise(4000, 9), b = noise(2000, 10);
  doc->sound = soundFrom(1000, 1, a);
  clipboard.sound = soundFrom(1000, 1, b);
  setSelection(*doc, 1000, 2000, 1000);

  // The dialog's first values, then a refused volume, then OK with 50 %.
  std::vector<std::string> refusals;
  host.mixDialog = [&](MixDialogModel& m) {
    EXPECT_EQ(m.title(), "Coller le Mixage");
    EXPECT_EQ(m.params().volume, 100);
    EXPECT_EQ(m.params().mode, 0);
    EXPECT_EQ(m.params().fadeFrames, 250);
    EXPECT_EQ(m.params().pan, 50);
    EXPECT_TRUE(m.choicesEnabled());
    EXPECT_FALSE(m.panEnabled());  // mono
    for (const char* v : {"101", "-1", "-1000"}) {
      auto r = m.accept(v, 0, "250", 50);
      EXPECT_TRUE(r && r->text == "Le Volume de Mixage doit être inférieur à 100. Veuillez réessayer." &&
                  r->caption == "Valeur Invalide") << v;
    }
    auto r = m.accept("50", 2, "-5", 50);
    EXPECT_TRUE(r && r->caption == "Valeur Invalide");
    return !m.accept("50", 1, "-5", 50);  // the fade only counts for choice 2
  };
  commands.run(IDM_PASTE_MIX, doc);
  EXPECT_EQ(doc->undoSlots[doc->undoIndex].label, "Coller le Mixage");
  EXPECT_EQ(host.tasks, std::vector<std::string>{"Coller le Mixage"});
  EXPECT_EQ(doc->selectionStart, 1000);
  EXPECT_EQ(doc->selectionEnd, 3000);
  const auto out = samplesOf(doc->sound);
  ASSERT_EQ(out.size(), 4000u);
  for (int32_t i = 1000; i < 3000; ++i) ASSERT_NEAR(out[i], a[i] + b[i - 1000] * 0.5, 1.0) << i;
  EXPECT_EQ(settings.readUserInt("StoredValues", "PasteMixVolume", 0), 50);
  EXPECT_EQ(settings.readUserInt("StoredValues", "LongerSelection", 9), 1);
  EXPECT_EQ(settings.readUserInt("StoredValues", "FadeOutTime", -7), -7);  // stored only with choice 2

  // Cancelling the dialog: the undo state was taken first (the document counts as modified) and
  // the sound is as it was.
  host.mixDialog = [](MixDialogModel&) { return false; };
  const auto before = samplesOf(doc->sound);
  commands.run(IDM_PASTE_MIX, doc);
  EXPECT_EQ(samplesOf(doc->sound), before);
  EXPECT_EQ(doc->modified, 1);

  // Without a selection the choices are off and the mix runs over the audio after the cursor.
  setSelection(*doc, 500, 500, 500);
  host.mixDialog = [](MixDialogModel& m) {
    EXPECT_FALSE(m.choicesEnabled());
    EXPECT_EQ(m.params().mode, kMixOver);
    return !m.accept("100", 0, "", 50);
  };
  commands.run(IDM_PASTE_MIX, doc);
  EXPECT_EQ(soundLength(doc->sound), 4000);
}

TEST_F(MixTest, MixFileLoadsTheChosenFile) {
  MemorySettings settings;
  settings.writeUserBool("Settings", "AutoPlaybackAfterEffects", false);
  tvtest::FakeEditHost host(dir.path());
  tvtest::FakeSystemClipboard system;
  AppClipboard clipboard;
  EditCommands commands(host, clipboard, system, settings);
  DocumentRef doc = DocumentRef::create();
  doc->sound = soundFrom(1000, 2, std::vector<int32_t>(2 * 1000, 160));
  std::vector<uint8_t> wav;
  ASSERT_TRUE(renderClipboardWave(soundFrom(1000, 2, std::vector<int32_t>(2 * 500, 320)), dir.path(), wav));
  tvtest::writeFileBytes(dir.file("mix.wav"), wav);
  host.files.push_back(dir.file("mix.wav"));
  host.mixDialog = [](MixDialogModel& m) {
    EXPECT_EQ(m.title(), "Mixer le Fichier");
    EXPECT_TRUE(m.panEnabled());
    return !m.accept("100", 0, "", 0);  // everything to the left, at twice unity
  };
  setSelection(*doc, 100, 100, 100);
  commands.run(IDM_MIX_FILE, doc);
  EXPECT_EQ(host.choices.at(0).folderKey, "MixFileDir");
  EXPECT_EQ(doc->undoSlots[doc->undoIndex].label, "Mixer le Fichier");
  const auto out = samplesOf(doc->sound);
  EXPECT_EQ(out[2 * 100], 160 + 640);
  EXPECT_EQ(out[2 * 100 + 1], 160);
  EXPECT_EQ(out[2 * 599], 800);
  EXPECT_EQ(out[2 * 600], 160);
  EXPECT_EQ(doc->selectionEnd, 600);
}
