// Automatic trim from the peak files and automatic split at silences, on fixtures with known
// silences; the dialogs' checks and remembered values.
#include <gtest/gtest.h>

#include "document/EditAlgorithms.h"
#include "document/EditCommands.h"
#include "document/EditDialogs.h"
#include "document/Selection.h"
#include "document/Undo.h"
#include "settings/Settings.h"
#include "support/EditFakes.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

class TrimSplitTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    settings.writeUserBool("Settings", "AutoPlaybackAfterEffects", false);
  }
  MemorySettings settings;
  tvtest::FakeEditHost host{dir.path()};
  tvtest::FakeSystemClipboard system;
  AppClipboard clipboard;
  EditCommands commands{host, clipboard, system, settings};
};

// Silence with full-scale bursts (alternating ±520000, the most negative value at the start) in the
// given frame ranges, on every channel.
std::vector<int32_t> bursts(int32_t frames, int channels, std::vector<std::pair<int32_t, int32_t>> ranges,
                            int32_t level = 520000) {
  std::vector<int32_t> v(static_cast<size_t>(frames) * channels, 0);
  for (auto [a, b] : ranges)
    for (int32_t i = a; i < b; ++i)
      for (int c = 0; c < channels; ++c) v[static_cast<size_t>(i) * channels + c] = i == a ? -524288 : (i % 2 ? level : -level);
  return v;
}

}  // namespace

TEST_F(TrimSplitTest, AutoTrimKeepsTheBurstWithItsGroups) {
  // A burst in [4000, 4500): group 15 (3840…4095) is the first loud one, group 17 (4352…4607) the last.
  for (int channels : {1, 2}) {
    Sound s = soundFrom(8000, channels, bursts(10000, channels, {{4000, 4500}}));
    const FrameRange r = autoTrimRange(s, -20);
    EXPECT_EQ(r.start, 14 * 256);
    EXPECT_EQ(r.end, 18 * 256);
  }
  // Nothing above the threshold: nothing is trimmed (a level overflowing 32 bits would have made
  // everything loud).
  Sound quiet = soundFrom(8000, 1, bursts(10000, 1, {{4000, 4500}}));
  for (int db : {0, 6, 10, 127}) {
    const FrameRange r = autoTrimRange(quiet, db);
    EXPECT_EQ(r.start, 0) << db;
    EXPECT_EQ(r.end, 10000) << db;
  }
}

TEST_F(TrimSplitTest, AutoTrimReadsSegmentsWithTheirGainsAndOffsets) {
  // Two pieces of the same block: the loud part of the second piece lies at an offset in its block;
  // a quiet piece amplified beyond unity must not wrap to a small peak byte.
  std::vector<int32_t> samples(6000, 0);
  for (int32_t i = 5000; i < 5600; ++i) samples[i] = i % 2 ? 100000 : -100000;
  Sound block = soundFrom(8000, 1, samples);
  Sound doc(8000, 1);
  Sound head, tail;
  copyRange(block, head, 0, 3000);     // silent
  copyRange(block, tail, 4000, 6000);  // burst at 1000…1600 of the piece
  insertSound(doc, 0, head);
  insertSound(doc, 3000, tail);        // burst at 4000…4600 of the document
  Sound loudCopy;
  copyRange(block, loudCopy, 5000, 5600);
  for (Segment* s = loudCopy.first; s; s = s->next) s->gain = UNITY_GAIN * 8;  // 800000: capped at 255
  insertSound(doc, 8000, loudCopy);  // after 3000 frames of silence padding … at 8000…8600
  insertSilence(doc, 8600, 1000);
  const FrameRange r = autoTrimRange(doc, -1);  // only the capped burst is within 1 dB of the top
  EXPECT_EQ(r.start, 8000 / 256 * 256 - 256);
  EXPECT_EQ(r.end, (8599 / 256 + 1) * 256);
  const FrameRange both = autoTrimRange(doc, -20);
  EXPECT_EQ(both.start, 4000 / 256 * 256 - 256);
}

TEST_F(TrimSplitTest, AutoTrimSegmentsSharingAGroupKeepTheLouder) {
  // Frames 1000…1099 loud (the start of a loud block), then a quiet block from 1100: both fill
  // table group 4; the quiet one must not wipe out the loud one's peak there.
  std::vector<int32_t> loud(600);
  for (size_t i = 0; i < loud.size(); ++i) loud[i] = i % 2 ? 300000 : -300000;
  Sound loudBlock = soundFrom(8000, 1, loud), quietBlock = soundFrom(8000, 1, std::vector<int32_t>(1900, 0));
  Sound doc(8000, 1), piece;
  copyRange(loudBlock, piece, 0, 100);
  insertSound(doc, 1000, piece);  // silence before it
  insertSound(doc, 1100, quietBlock);
  const FrameRange r = autoTrimRange(doc, -20);
  EXPECT_EQ(r.start, 2 * 256);
  EXPECT_EQ(r.end, 5 * 256);
}

TEST_F(TrimSplitTest, AutoTrimCommand) {
  DocumentRef doc = DocumentRef::create();
  doc->sound = soundFrom(8000, 1, bursts(10000, 1, {{4000, 4500}}));
  setSelection(*doc, 100, 200, 150);
  commands.run(IDM_AUTO_TRIM, doc);
  EXPECT_EQ(host.tasks, std::vector<std::string>{"AutoTrim"});
  EXPECT_EQ(doc->undoSlots[doc->undoIndex].label, "Coupure Automatique");
  const auto out = samplesOf(doc->sound);
  const auto in = bursts(10000, 1, {{4000, 4500}});
  EXPECT_EQ(out, std::vector<int32_t>(in.begin() + 14 * 256, in.begin() + 18 * 256));
  EXPECT_EQ(doc->cursor, 0);
}

TEST_F(TrimSplitTest, AutoSplitFindsPiecesBetweenSilences) {
  // 8000 Hz: windows of 400 frames; 100 ms of silence (800 frames) ends a piece.
  Sound s = soundFrom(8000, 1, bursts(24000, 1, {{2000, 3000}, {10000, 11000}, {20000, 20500}}));
  std::vector<FrameRange> pieces;
  HeadlessProgress p;
  ASSERT_EQ(autoSplitPieces(s, -36, 100, p, pieces), TaskResult::Done);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].start, 1800);
  EXPECT_EQ(pieces[0].end, 3600);
  EXPECT_EQ(pieces[1].start, 9800);
  EXPECT_EQ(pieces[1].end, 11600);
  EXPECT_EQ(pieces[2].start, 19800);
  EXPECT_EQ(pieces[2].end, 21200);
  // A silence shorter than the minimum does not split; a burst at the very end closes at the end.
  Sound joined = soundFrom(8000, 1, bursts(8000, 1, {{400, 800}, {1200, 1600}, {7600, 8000}}));
  ASSERT_EQ(autoSplitPieces(joined, -36, 200, p, pieces), TaskResult::Done);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].start, 200);
  EXPECT_EQ(pieces[0].end, 2000);
  EXPECT_EQ(pieces[1].start, 7400);
  EXPECT_EQ(pieces[1].end, 8000);
  EXPECT_EQ(autoSplitPieceName("C:\\Sons\\essai.wav", 0), "essai (0).wav");
  EXPECT_EQ(autoSplitPieceName("Sans Titre 2", 11), "Sans Titre 2 (11)");
}

TEST_F(TrimSplitTest, AutoSplitCommandAsksFirstAndCreatesModifiedPieces) {
  DocumentRef doc = DocumentRef::create();
  doc->name = "C:\\Sons\\essai.wav";
  doc->sound = soundFrom(8000, 1, bursts(24000, 1, {{2000, 3000}, {10000, 11000}, {20000, 20500}}));
  settings.writeUserInt("AutoSplit", "Duration", 100);
  doc->modified = 1;
  host.recorder.reply = BoxAnswer::No;  // refuses to save first: nothing happens
  commands.run(IDM_AUTO_SPLIT, doc);
  EXPECT_TRUE(host.created.empty());
  EXPECT_EQ(host.saves, 0);
  host.recorder.reply = BoxAnswer::Yes;
  commands.run(IDM_AUTO_SPLIT, doc);
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(host.tasks, std::vector<std::string>{"Coupure Automatique Terminée"});
  ASSERT_EQ(host.created.size(), 3u);
  EXPECT_EQ(host.created[0].name, "essai (0).wav");
  EXPECT_EQ(host.created[2].name, "essai (2).wav");
  AudioDocument piece;
  piece.name = host.created[0].name;
  EXPECT_FALSE(hasFileName(piece)) << "a piece is saved through Save As, never beside the program";
  EXPECT_EQ(soundLength(host.created[1].sound), 1800);
  EXPECT_FALSE(canUndo(*doc));

  // One piece only: the user is told, nothing is made.
  host.created.clear();
  doc->sound = soundFrom(8000, 1, bursts(8000, 1, {{2000, 3000}}));
  doc->modified = 0;
  const size_t boxes = host.recorder.shown.size();
  commands.run(IDM_AUTO_SPLIT, doc);
  EXPECT_TRUE(host.created.empty());
  EXPECT_EQ(host.recorder.shown.size(), boxes + 1);
}

TEST_F(TrimSplitTest, AutoSplitAsksBeforeOpeningVeryManyWindows) {
  std::vector<std::pair<int32_t, int32_t>> many;
  for (int i = 0; i < 60; ++i) many.push_back({1000 + i * 2000, 1400 + i * 2000});
  DocumentRef doc = DocumentRef::create();
  doc->name = "C:\\bruit.wav";
  doc->sound = soundFrom(8000, 1, bursts(125000, 1, many));
  host.recorder.reply = BoxAnswer::No;
  commands.run(IDM_AUTO_SPLIT, doc);
  EXPECT_TRUE(host.created.empty());
  ASSERT_FALSE(host.recorder.shown.empty());
  EXPECT_NE(host.recorder.shown.back().text.find("60"), std::string::npos);
  host.recorder.reply = BoxAnswer::Yes;
  commands.run(IDM_AUTO_SPLIT, doc);
  EXPECT_EQ(host.created.size(), 60u);
}

TEST(EditDialogsTest, DefaultsChecksAndStoredValues) {
  MemorySettings settings;
  SilenceDialogModel silence(settings);
  EXPECT_EQ(silence.milliseconds(), 0);
  for (const char* bad : {"0", "-5", "abc"}) {
    auto r = silence.accept(bad);
    ASSERT_TRUE(r) << bad;
    EXPECT_EQ(r->caption, "Durée de Silence Invalide");
    EXPECT_EQ(r->text, "La durée de silence spécifiée n'est pas valide. Veuillez réessayer.");
  }
  EXPECT_FALSE(silence.accept("1500"));
  EXPECT_EQ(SilenceDialogModel(settings).milliseconds(), 1500);

  RepeatDialogModel repeat(settings, 1000, 10000, 3);
  EXPECT_EQ(repeat.times(), 1);
  EXPECT_TRUE(repeat.accept("0"));
  EXPECT_TRUE(repeat.accept("-3"));
  EXPECT_FALSE(repeat.accept("4"));
  EXPECT_EQ(settings.readUserInt("StoredValues", "RepeatNumTimes", 0), 4);
  // Bounded by the longest sound and by the number of pieces.
  RepeatDialogModel longRange(settings, 1 << 30, (1 << 30) - 1, 1);
  EXPECT_FALSE(longRange.accept("1"));
  auto r = longRange.accept("2");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->caption, "Valeur Invalide");
  RepeatDialogModel manyPieces(settings, 100, 100, 1000);
  EXPECT_FALSE(manyPieces.accept("100"));
  EXPECT_TRUE(manyPieces.accept("1000000"));

  AutoSplitDialogModel split(settings);
  EXPECT_EQ(split.thresholdDb(), -36);
  EXPECT_EQ(split.durationMs(), 0);
  auto neg = split.accept("-40", "-1");
  ASSERT_TRUE(neg);
  EXPECT_EQ(neg->caption, "Durée de Silence Invalide");
  EXPECT_FALSE(split.accept("-400", "250"));
  EXPECT_EQ(settings.readUserInt("AutoSplit", "Threshold", 0), -127);
  EXPECT_EQ(settings.readUserInt("AutoSplit", "Duration", 0), 250);

  MixDialogModel mix(settings, "Coller le Mixage", true, true);
  EXPECT_EQ(mix.params().volume, 100);
  EXPECT_EQ(mix.params().mode, 0);
  EXPECT_EQ(mix.params().fadeFrames, 250);
  EXPECT_TRUE(mix.fadeEnabled(2));
  EXPECT_FALSE(mix.fadeEnabled(1));
  EXPECT_FALSE(mix.accept("100", 2, "40", 30));
  EXPECT_EQ(settings.readUserInt("StoredValues", "FadeOutTime", 0), 40);
  EXPECT_EQ(settings.readUserInt("StoredValues", "LongerSelection", 0), 2);
  EXPECT_EQ(mix.params().pan, 30);
}

TEST_F(TrimSplitTest, InsertSilenceRefusesZeroAndRepeatRefusesTooMany) {
  DocumentRef doc = DocumentRef::create();
  doc->sound = soundFrom(8000, 1, std::vector<int32_t>(100, 1));
  host.silenceDialog = [](SilenceDialogModel& m) {
    EXPECT_TRUE(m.accept("0"));  // refused: the dialog stays open
    return false;                // then the user cancels
  };
  commands.run(IDM_INSERT_SILENCE_START, doc);
  EXPECT_FALSE(canUndo(*doc));
  EXPECT_EQ(soundLength(doc->sound), 100);
  host.repeatDialog = [](RepeatDialogModel& m) { return !m.accept("2147483647"); };
  commands.run(IDM_REPEAT, doc);
  EXPECT_FALSE(canUndo(*doc));
}
