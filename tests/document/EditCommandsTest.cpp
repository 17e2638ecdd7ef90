// The edit commands over a document: labels, requirements, the resulting sound, selection and
// cursor; finishEdit; paste with conversion; the clipboard exchange; split and copy to new; the
// save of a selection.
#include <gtest/gtest.h>

#include "core/File.h"
#include "document/EditAlgorithms.h"
#include "document/EditCommands.h"
#include "document/Selection.h"
#include "document/Undo.h"
#include "formats/AudioFile.h"
#include "formats/Tags.h"
#include "settings/Settings.h"
#include "store/BlockStreams.h"
#include "pipeline/Pump.h"
#include "support/EditFakes.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ramp;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

constexpr int32_t kRate = 8000;
constexpr int32_t kLength = 8000;

// The audio of the ramp fixture between two frames, as plain numbers.
std::vector<int32_t> rampPart(int32_t from, int32_t to) {
  std::vector<int32_t> v;
  for (int32_t i = from; i < to; ++i) v.push_back(i);
  return v;
}
std::vector<int32_t> concat(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
std::vector<int32_t> zeros(int32_t n) { return std::vector<int32_t>(static_cast<size_t>(n), 0); }

class EditCommandsTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    settings.writeUserBool("Settings", "AutoPlaybackAfterEffects", false);
    doc = DocumentRef::create();
    doc->name = "C:\\Sons\\essai.wav";
    doc->sound = soundFrom(kRate, 1, ramp(kLength, 1));
    setSelection(*doc, 1000, 3000, 1500);
    clipboard.sound = soundFrom(kRate, 1, std::vector<int32_t>(500, 7));
  }
  void run(int32_t id) { commands.run(id, doc); }

  MemorySettings settings;
  tvtest::FakeEditHost host{dir.path()};
  tvtest::FakeSystemClipboard system;
  AppClipboard clipboard;
  EditCommands commands{host, clipboard, system, settings};
  DocumentRef doc;
};

struct CommandCase {
  int32_t id;
  const char* label;  // "" : no undo state
  int32_t selStart, selEnd;  // the selection before
  std::vector<int32_t> samples;  // the sound afterwards
  int32_t afterStart, afterEnd, afterCursor;
  int created;  // new documents
};

}  // namespace

TEST_F(EditCommandsTest, CommandTable) {
  const std::vector<int32_t> all = rampPart(0, kLength);
  const std::vector<int32_t> sevens(800, 7);  // 100 ms: the pasted span is exact
  const std::vector<CommandCase> cases = {
      {IDM_CUT, "Couper", 1000, 3000, concat({rampPart(0, 1000), rampPart(3000, kLength)}), 1000, 1000, 1000, 0},
      {IDM_CUT, "Couper", 3000, 1000, concat({rampPart(0, 1000), rampPart(3000, kLength)}), 1000, 1000, 1000, 0},
      {IDM_CUT, "Couper", 1500, 1500, {}, 0, 0, 0, 0},  // no selection: everything goes
      {IDM_CUT, "Couper", 7000, 9000, rampPart(0, 7000), 7000, 7000, 7000, 0},  // clamped first
      {IDM_COPY, "", 1000, 3000, all, 1000, 3000, 1500, 0},
      {IDM_COPY, "", 1500, 1500, all, 0, kLength, 1500, 0},
      {IDM_PASTE, "Coller", 1000, 3000, concat({rampPart(0, 1000), sevens, rampPart(3000, kLength)}), 1000, 1800, 1000, 0},
      {IDM_PASTE, "Coller", 1500, 1500, concat({rampPart(0, 1500), sevens, rampPart(1500, kLength)}), 1500, 2300, 1500, 0},
      {IDM_DELETE, "Supprimer", 1000, 3000, concat({rampPart(0, 1000), rampPart(3000, kLength)}), 1000, 1000, 1000, 0},
      {IDM_DELETE, "", 1500, 1500, all, 1500, 1500, 1500, 0},  // needs a selection
      {IDM_CROP, "Couper", 1000, 3000, rampPart(1000, 3000), 0, 0, 0, 0},
      {IDM_CROP, "Couper", 1500, 1500, all, 0, 0, 0, 0},
      {IDM_TRIM_START, "Couper le Début", 1000, 3000, rampPart(1000, kLength), 0, 0, 0, 0},
      {IDM_TRIM_END, "Couper la Fin", 1000, 3000, rampPart(0, 3000), 0, 0, 0, 0},
      {IDM_SILENCE_SELECTION, "Editer le Silence", 1000, 3000, concat({rampPart(0, 1000), zeros(2000), rampPart(3000, kLength)}), 1000, 3000, 1000, 0},
      {IDM_SILENCE_SELECTION, "Editer le Silence", 3000, 1000, concat({rampPart(0, 1000), zeros(2000), rampPart(3000, kLength)}), 1000, 3000, 1000, 0},
      {IDM_REPEAT, "Jouer en Boucle", 1000, 3000, concat({rampPart(0, 3000), rampPart(1000, kLength)}), 1000, 3000, 1000, 0},
      {IDM_REPEAT, "Jouer en Boucle", 1500, 1500, concat({all, all}), 0, kLength, 0, 0},
      {IDM_INSERT_SILENCE_START, "Insérer Silence Au Début", 1000, 3000, concat({zeros(800), all}), 1000, 3000, 1000, 0},
      {IDM_INSERT_SILENCE_CURSOR, "Insérer Silence à la Position Actuelle", 1000, 3000, concat({rampPart(0, 1500), zeros(800), rampPart(1500, kLength)}), 1000, 3000, 1000, 0},
      {IDM_INSERT_SILENCE_END, "Insérer Silence à la Fin", 1000, 3000, concat({all, zeros(800)}), 1000, 3000, 1000, 0},
      {IDM_SPLIT_AT_CURSOR, "Séparer le fichier en ce point", 1000, 3000, rampPart(0, 1500), 1000, 3000, 1500, 1},
      {IDM_COPY_TO_NEW, "", 1000, 3000, all, 1000, 3000, 1500, 1},
      {IDM_COPY_TO_NEW, "", 1500, 1500, all, 1500, 1500, 1500, 0},
  };
  settings.writeUserInt("StoredValues", "SilenceTimes", 100);  // 800 frames at 8000 Hz
  const Sound original = doc->sound;
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " [" + std::to_string(c.selStart) + ", " + std::to_string(c.selEnd) + ")");
    AudioDocument& d = *doc;
    d.sound = original;
    for (auto& slot : d.undoSlots) { clearSound(slot.sound); slot.label.clear(); }
    d.modified = 0;
    d.selectionStart = c.selStart;  // stored as typed, possibly reversed
    d.selectionEnd = c.selEnd;
    d.cursor = 1500;
    host.created.clear();
    clipboard.sound = soundFrom(kRate, 1, sevens);
    run(c.id);
    EXPECT_EQ(samplesOf(d.sound), c.samples);
    EXPECT_EQ(d.selectionStart, c.afterStart);
    EXPECT_EQ(d.selectionEnd, c.afterEnd);
    EXPECT_EQ(d.cursor, c.afterCursor);
    EXPECT_EQ(canUndo(d), c.label[0] != 0);
    EXPECT_EQ(d.undoSlots[d.undoIndex].label, c.label);
    EXPECT_EQ(d.modified, c.label[0] != 0 ? 1 : 0);
    EXPECT_EQ(static_cast<int>(host.created.size()), c.created);
    if (c.label[0]) {  // undo gives back the sound exactly, redo the edit
      ASSERT_TRUE(undo(d));
      EXPECT_EQ(samplesOf(d.sound), all);
      ASSERT_TRUE(redo(d));
      EXPECT_EQ(samplesOf(d.sound), c.samples);
    }
  }
}

TEST_F(EditCommandsTest, CutAndCopyFillTheClipboardOnlyCopyAnnounces) {
  run(IDM_CUT);
  EXPECT_EQ(samplesOf(clipboard.sound), rampPart(1000, 3000));
  EXPECT_EQ(system.announced, 0);
  setSelection(*doc, 0, 10, 0);
  run(IDM_COPY);
  EXPECT_EQ(samplesOf(clipboard.sound), rampPart(0, 10));
  EXPECT_EQ(system.announced, 1);
  // Rendered on request from the clipboard as it is then: after a later cut, the newer contents.
  setSelection(*doc, 20, 30, 20);
  run(IDM_CUT);
  auto bytes = system.render();
  ASSERT_TRUE(bytes);
  Sound back;
  HeadlessProgress progress;
  ASSERT_EQ(readClipboardWave(*bytes, dir.path(), back, progress, nullptr), TaskResult::Done);
  std::vector<int32_t> expected;
  for (int32_t v : rampPart(20, 30)) expected.push_back((v + 8) >> 4 << 4);  // through 16-bit samples
  EXPECT_EQ(samplesOf(back), expected);
  EXPECT_TRUE(tvtest::readFileBytes(dir.file("_clipboard.wav")).empty());  // deleted after use
}

TEST_F(EditCommandsTest, FinishEditChecksSpaceSetsCursorAndPlaysFromThePreroll) {
  settings.writeUserBool("Settings", "AutoPlaybackAfterEffects", true);
  run(IDM_PASTE);  // finishEdit(s, r / 2)
  EXPECT_EQ(host.plays, std::vector<int32_t>{0});  // max(0, 1000 − 4000)
  setSelection(*doc, 6000, 6000, 6000);
  run(IDM_PASTE);
  EXPECT_EQ(host.plays.back(), 2000);
  EXPECT_EQ(doc->cursor, 2000);

  host.plays.clear();
  host.spaceOk = false;
  setSelection(*doc, 100, 200, 150);
  run(IDM_DELETE);
  ASSERT_EQ(host.recorder.shown.size(), 1u);
  EXPECT_EQ(host.recorder.shown[0].text,
            "La dernière action que vous avez appliquée au fichier \"essai.wav\" peut ne pas avoir été enregistrée du "
            "fait du peu d'espace libre sur votre disque. Veuillez essayer d'enregistrer le fichier à un autre endroit "
            "ou de créer de l'espace en supprimant des fichiers inutiles puis réessayez.");
  EXPECT_TRUE(host.plays.empty());
  EXPECT_EQ(doc->cursor, 100);  // set with the selection; finishEdit stopped before its own step
  EXPECT_EQ(host.stops, 3);
}

TEST_F(EditCommandsTest, PasteConvertsTheClipboardToTheDocumentFormat) {
  // 22050 Hz mono into 44100 Hz stereo: the pasted span is measured in document frames.
  doc->sound = soundFrom(44100, 2, std::vector<int32_t>(2 * 44100, 0));
  setSelection(*doc, 1000, 1000, 1000);
  clipboard.sound = soundFrom(22050, 1, std::vector<int32_t>(22050, 1000));
  run(IDM_PASTE);
  EXPECT_TRUE(host.recorder.shown.empty());
  EXPECT_EQ(host.tasks, std::vector<std::string>{"Converting rate or channels..."});
  EXPECT_EQ(doc->sound.sampleRate, 44100);
  EXPECT_EQ(doc->sound.channels, 2);
  EXPECT_EQ(doc->selectionStart, 1000);
  EXPECT_EQ(doc->selectionEnd, 1000 + 44100);
  EXPECT_EQ(soundLength(doc->sound), 44100 + 44100);
  const auto s = samplesOf(doc->sound);
  EXPECT_EQ(s[2 * 30000], 1000);  // the middle of the pasted second, both channels
  EXPECT_EQ(s[2 * 30000 + 1], 1000);

  // A cancelled conversion pastes nothing; the undo state taken before is the same state.
  const auto before = samplesOf(doc->sound);
  host.cancelAfterPumps = 0;
  run(IDM_PASTE);
  EXPECT_EQ(samplesOf(doc->sound), before);
  EXPECT_EQ(doc->modified, 1);
  EXPECT_EQ(doc->undoSlots[doc->undoIndex].label, "Coller");
}

TEST_F(EditCommandsTest, PasteNeedsClipboardData) {
  clearSound(clipboard.sound);
  EXPECT_FALSE(commands.canPaste());
  run(IDM_PASTE);
  run(IDM_PASTE_MIX);
  EXPECT_FALSE(canUndo(*doc));
  // Less than a millisecond is no data.
  clipboard.sound = soundFrom(kRate, 1, std::vector<int32_t>(7, 1));
  EXPECT_FALSE(commands.canPaste());
  clipboard.sound = soundFrom(kRate, 1, std::vector<int32_t>(8, 1));
  EXPECT_TRUE(commands.canPaste());
}

TEST_F(EditCommandsTest, SystemClipboardPasteReadsThroughTheWavReader) {
  // A WAV another program put there.
  Sound other = soundFrom(kRate, 1, std::vector<int32_t>(400, 16 * 100));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(renderClipboardWave(other, dir.path(), bytes));
  EXPECT_EQ(bytes.size(), 46u + 800u);
  system.wave = bytes;
  EXPECT_TRUE(commands.canPasteSystem());
  setSelection(*doc, 1000, 1000, 1000);
  run(IDM_PASTE_SYSTEM);
  EXPECT_EQ(soundLength(doc->sound), kLength + 400);
  EXPECT_EQ(samplesOf(doc->sound)[1200], 1600);
  EXPECT_EQ(doc->selectionEnd, 1400);

  // Untrusted data: a header that claims more than there is, or no WAV at all.
  const Sound before = doc->sound;
  std::vector<uint8_t> junk(bytes.begin(), bytes.begin() + 20);
  system.wave = junk;
  run(IDM_PASTE_SYSTEM);
  EXPECT_EQ(soundLength(doc->sound), soundLength(before));
  ASSERT_FALSE(host.recorder.shown.empty());
  EXPECT_EQ(host.recorder.shown.back().caption, "Erreur Fichier");
  std::vector<uint8_t> lying = bytes;
  lying[42] = 0xFF, lying[43] = 0xFF, lying[44] = 0xFF, lying[45] = 0x7F;  // data size far beyond the file
  system.wave = lying;
  setSelection(*doc, 0, 0, 0);
  run(IDM_PASTE_SYSTEM);
  EXPECT_EQ(soundLength(doc->sound), soundLength(before) + 400);  // only what the file holds

  // Nothing on the clipboard: nothing is pasted.
  system.wave.reset();
  EXPECT_FALSE(commands.canPasteSystem());
  const int32_t length = soundLength(doc->sound);
  run(IDM_PASTE_SYSTEM);
  EXPECT_EQ(soundLength(doc->sound), length);
}

TEST_F(EditCommandsTest, ClipboardRenderRefusesWhatCannotBeHandedOver) {
  Sound huge(kRate, 1);
  ASSERT_TRUE(insertSilence(huge, 0, 600000000));  // 1.2 GB as 16-bit: too large to hand over
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(renderClipboardWave(huge, dir.path(), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(renderClipboardWave(Sound(kRate, 1), dir.path(), bytes));  // empty
  EXPECT_TRUE(tvtest::readFileBytes(dir.file("_clipboard.wav")).empty());  // never left behind
}

TEST_F(EditCommandsTest, SplitAtCursorZeroMovesEverything) {
  doc->cursor = 0;
  run(IDM_SPLIT_AT_CURSOR);
  EXPECT_EQ(soundLength(doc->sound), 0);
  ASSERT_EQ(host.created.size(), 1u);
  EXPECT_EQ(samplesOf(host.created[0].sound), rampPart(0, kLength));
  EXPECT_EQ(host.created[0].name, "");  // the next untitled name
  EXPECT_EQ(doc->modified, 1);
}

TEST_F(EditCommandsTest, CopyToNewArrangesWindowsWhenAsked) {
  run(IDM_COPY_TO_NEW);
  EXPECT_EQ(host.arranged, 1);
  settings.writeUserBool("Settings", "AutoArrangeWindows", false);
  run(IDM_COPY_TO_NEW);
  EXPECT_EQ(host.arranged, 1);
  EXPECT_EQ(samplesOf(host.created[1].sound), rampPart(1000, 3000));
}

TEST_F(EditCommandsTest, InsertFileConvertsAndInsertsAtEachPlace) {
  const std::string path = dir.file("piece.wav");
  {
    SinkRef sink = createAudioSink(path, 4000, 1);
    SourceRef ref(new tvtest::VectorSource(4000, 1, std::vector<int32_t>(400, 160)));
    HeadlessProgress p;
    ASSERT_EQ(pumpStream("", ref, sink, p), TaskResult::Done);
  }
  struct Case { int32_t id; int32_t at; const char* label; };
  for (const Case& c : {Case{IDM_INSERT_FILE_START, 0, "Insérer Fichier Au Début"},
                        Case{IDM_INSERT_FILE_CURSOR, 1500, "Insérer Fichier à la Position Actuelle"},
                        Case{IDM_INSERT_FILE_END, kLength, "Insérer Fichier à la Fin"}}) {
    doc->sound = soundFrom(kRate, 1, ramp(kLength, 1));
    setSelection(*doc, 1000, 3000, 1500);
    host.files.push_back(path);
    run(c.id);
    const auto s = samplesOf(doc->sound);
    ASSERT_EQ(s.size(), static_cast<size_t>(kLength + 800));  // 100 ms at 8000 Hz
    EXPECT_EQ(s[c.at + 400], 160);
    EXPECT_EQ(doc->undoSlots[doc->undoIndex].label, c.label);
    EXPECT_EQ(host.choices.back().title, "Ouvrir les Fichiers Audio");
    EXPECT_EQ(host.choices.back().folderKey, "InsertFileDir");
  }
  EXPECT_EQ(host.tasks[0], "Chargement du Fichier Source Audio");
  EXPECT_EQ(host.tasks[1], "Insérer Fichier");
  // No file chosen: no change, no undo state.
  const int index = doc->undoIndex;
  run(IDM_INSERT_FILE_END);
  EXPECT_EQ(doc->undoIndex, index);
  // A file that cannot be read: the message, and the document as it was.
  host.files.push_back(dir.file("missing.wav"));
  run(IDM_INSERT_FILE_END);
  EXPECT_EQ(soundLength(doc->sound), kLength + 800);
  EXPECT_EQ(host.recorder.shown.back().caption, "Erreur Fichier");
}

TEST_F(EditCommandsTest, SaveSelectionAsksBeforeReplacingAndLeavesTheDocument) {
  const std::string path = dir.file("sel.wav");
  tvtest::writeFileBytes(path, {1, 2, 3});
  host.files = {path, path, path};
  host.recorder.reply = BoxAnswer::No;  // chooses again, then the script runs out
  run(IDM_SAVE_SELECTION);
  EXPECT_EQ(host.choices.size(), 4u);
  EXPECT_EQ(tvtest::readFileBytes(path).size(), 3u);
  host.recorder.reply = BoxAnswer::Yes;
  host.files = {path};
  run(IDM_SAVE_SELECTION);
  EXPECT_EQ(host.recorder.shown.back().text, "Ce nom de fichier existe déjà. Voulez-vous le remplacer?");
  EXPECT_EQ(host.choices.back().title, "Sauver Fichier Audio comme");
  SourceRef saved = openAudioSource(path);
  ASSERT_EQ(saved->status, kSourceReady);
  EXPECT_EQ(saved->length(), 2000);
  EXPECT_FALSE(canUndo(*doc));
  EXPECT_EQ(soundLength(doc->sound), kLength);
}

namespace {

// The 16-bit samples of a saved file, read by the file's own layout: AU (".snd", big-endian),
// AIFF ("FORM"…"AIFF", the "SSND" chunk, big-endian) or WAV ("RIFF"…"WAVE", the "data" chunk,
// little-endian). Empty when the bytes are not of the kind `ext` names.
std::vector<int16_t> savedPcm16(const std::vector<uint8_t>& b, const std::string& ext) {
  auto be32 = [&](size_t at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; };
  auto le32 = [&](size_t at) { return uint32_t(b[at + 3]) << 24 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 1]) << 8 | b[at]; };
  auto tag = [&](size_t at, const char* t) { return at + 4 <= b.size() && std::equal(t, t + 4, b.begin() + at); };
  std::vector<int16_t> out;
  size_t data = 0, end = 0;
  bool big = true;
  if (ext == ".au") {
    if (!tag(0, ".snd") || be32(12) != 3) return out;  // 3: 16-bit linear
    data = be32(4);
    end = b.size();
  } else if (ext == ".aiff") {
    if (!tag(0, "FORM") || !tag(8, "AIFF")) return out;
    for (size_t at = 12; at + 8 <= b.size(); at += 8 + ((be32(at + 4) + 1) & ~1u))
      if (tag(at, "SSND")) {
        data = at + 16 + be32(at + 8);
        end = at + 8 + be32(at + 4);
      }
  } else if (ext == ".wav") {
    if (!tag(0, "RIFF") || !tag(8, "WAVE")) return out;
    big = false;
    for (size_t at = 12; at + 8 <= b.size(); at += 8 + ((le32(at + 4) + 1) & ~1u))
      if (tag(at, "data")) {
        data = at + 8;
        end = at + 8 + le32(at + 4);
      }
  }
  for (size_t at = data; data && at + 2 <= end && at + 2 <= b.size(); at += 2)
    out.push_back(static_cast<int16_t>(big ? (b[at] << 8 | b[at + 1]) : (b[at + 1] << 8 | b[at])));
  return out;
}

}  // namespace

TEST_F(EditCommandsTest, SaveSelectionWritesTheFormatItsNameChooses) {
  // Stereo noise with full-scale peaks and the most negative sample inside the selection.
  std::vector<int32_t> s;
  std::vector<int16_t> pcm;
  uint32_t x = 7;
  for (int i = 0; i < kLength * 2; ++i) {
    x = x * 1664525u + 1013904223u;
    int16_t v = static_cast<int16_t>(x >> 16);
    if (i == 2400) v = 32767;
    if (i == 2401) v = -32768;
    if (v == -32768 && i != 2401) v = -32767;
    pcm.push_back(v);
    s.push_back(v * 16);
  }
  doc->sound = soundFrom(kRate, 2, s);
  setSelection(*doc, 1000, 3000, 3000);
  const std::vector<int16_t> selection(pcm.begin() + 2000, pcm.begin() + 6000);
  for (const char* ext : {".au", ".aiff", ".wav"}) {
    SCOPED_TRACE(ext);
    const std::string path = dir.file(std::string("zone") + ext);
    host.files = {path};
    run(IDM_SAVE_SELECTION);
    ASSERT_FALSE(host.prepared.empty());
    EXPECT_EQ(host.prepared.back().path, path);  // the format's options were asked for first
    EXPECT_EQ(host.prepared.back().rate, kRate);
    EXPECT_EQ(host.prepared.back().channels, 2);
    EXPECT_TRUE(host.choices.back().saveTypes);
    EXPECT_NE(host.choices.back().filter.find("Fichiers MP3 (*.mp3)|*.mp3"), std::string::npos);
    const std::vector<int16_t> saved = savedPcm16(tvtest::readFileBytes(path), ext);
    EXPECT_EQ(saved, selection) << "not the selection in the layout of " << ext;
  }
  // Low space in the working folder: the warning first, then the save all the same.
  host.spaceOk = false;
  const std::string low = dir.file("peu de place.au");
  host.files = {low};
  const size_t shown = host.recorder.shown.size();
  run(IDM_SAVE_SELECTION);
  ASSERT_EQ(host.recorder.shown.size(), shown + 1);
  EXPECT_EQ(host.recorder.shown.back().caption, "Espace Disque Insuffisant");
  EXPECT_EQ(host.recorder.shown.back().text, lowSpaceMessage(*doc));
  EXPECT_EQ(savedPcm16(tvtest::readFileBytes(low), ".au"), selection);
  host.spaceOk = true;
  // The document's tags travel with the piece into a format that keeps them.
  setTag(doc->tags, "TITLE", "Prise deux");
  setTag(doc->tags, "ARTIST", "Chorale");
  const std::string tagged = dir.file("zone titree.wav");
  host.files = {tagged};
  run(IDM_SAVE_SELECTION);
  TagList read;
  ASSERT_TRUE(ReadFileTags(read, tagged));
  EXPECT_EQ(getTag(read, "TITLE"), "Prise deux");
  EXPECT_EQ(getTag(read, "ARTIST"), "Chorale");
  EXPECT_EQ(savedPcm16(tvtest::readFileBytes(tagged), ".wav"), selection);
  // Options cancelled (or a format that cannot be written): nothing is written.
  const std::string refused = dir.file("refus.au");
  host.files = {refused};
  host.prepareSucceeds = false;
  run(IDM_SAVE_SELECTION);
  EXPECT_FALSE(fileExists(refused));
  EXPECT_EQ(soundLength(doc->sound), kLength);
  EXPECT_FALSE(canUndo(*doc));
}
