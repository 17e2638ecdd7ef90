// Command 7004 over a scripted voice that writes real speech (espeak-ng's output, kept in
// tests/data/speech) into the file it is given: the paste, the undo step, the dialog's entries and
// setting, the failures and the spoken file's place and removal.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/File.h"
#include "document/EditAlgorithms.h"
#include "document/Selection.h"
#include "document/Undo.h"
#include "settings/ShellSettings.h"
#include "speech/TextToSpeech.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::noise;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

// Builds the path of a named file in the speech folder under the test data directory.
std::string speechFixture(const char* name) { return std::string(TV_TEST_DATA_DIR) + "/speech/" + name; }

// The 16-bit samples of a canonical PCM WAV, read here rather than through the program's reader,
// on the internal scale (× 16).
std::vector<int32_t> pcm16Samples(const std::string& path) {
  // Reads the WAV bytes directly and walks the RIFF chunks from byte 12, just past the "RIFF",
  // size and "WAVE" fields, until it finds the "data" chunk.
  const std::vector<uint8_t> bytes = tvtest::readFileBytes(path);
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      std::vector<int32_t> out;
      // Each sample is two little-endian bytes, sign-extended through int16_t and multiplied by
      // 16; for example, bytes 0x00 0x80 give -32768, then -524288. The bound also stops at the
      // file's end and drops a trailing odd byte.
      for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < bytes.size(); i += 2)
        out.push_back(int32_t{static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8))} * 16);
      return out;
    }
    // Chunks are padded to an even size, so a chunk of size 3 advances 8 + 3 + 1 = 12 bytes.
    at += 8 + size + (size & 1);
  }
  // A file with no data chunk gives no samples.
  return {};
}

// What the scripted voice does when asked to speak.
enum class VoiceAct { Speak, SpeakNothing, FinishWithoutFile, Fail, CancelMidway };

// Offers two SAPI5 voices and one SAPI4 engine, and logs every speak request. What goes into the
// output file depends on `act` and `spokenFixture`, which tests may change between runs.
class ScriptedEngines final : public ISpeechEngines {
 public:
  std::vector<std::string> voices5{"Anna", "Marc"};
  std::vector<std::string> engines4{"Orateur"};
  VoiceAct act = VoiceAct::Speak;
  SpeakFailure failure = SpeakFailure::NoEngine;
  // The fixture is read again on each speak call, so a test can swap it before calling `run()`.
  std::string spokenFixture = speechFixture("essai.wav");
  struct Call {
    SpeechApi api;
    int number;
    std::string text, path;
    // The progress text that was on screen when speaking began, copied from a HeadlessProgress.
    std::string lines[2];
  };
  std::vector<Call> calls;

  std::vector<std::string> sapi5Voices() override { return voices5; }
  std::vector<std::string> sapi4Engines() override { return engines4; }
  SpeakOutcome speak5(int voice, const std::string& text, const std::string& path, IProgress& p) override {
    return speak(SpeechApi::Sapi5, voice, text, path, p);
  }
  SpeakOutcome speak4(int engine, const std::string& text, const std::string& path, IProgress& p) override {
    return speak(SpeechApi::Sapi4, engine, text, path, p);
  }

 private:
  SpeakOutcome speak(SpeechApi api, int number, const std::string& text, const std::string& path, IProgress& p) {
    // When the progress is not a HeadlessProgress, the recorded lines stay empty.
    auto* headless = dynamic_cast<HeadlessProgress*>(&p);
    calls.push_back({api, number, text, path, {headless ? headless->lines[0] : "", headless ? headless->lines[1] : ""}});
    std::vector<uint8_t> wav = tvtest::readFileBytes(spokenFixture);
    switch (act) {
      case VoiceAct::Speak: tvtest::writeFileBytes(path, wav); return {TaskResult::Done, SpeakFailure::None};
      case VoiceAct::SpeakNothing: {
        // Keeps the 44-byte header and rewrites the RIFF size to 36 (44 − 8) and the data size to
        // 0. The voice then reports success for a file with no samples.
        wav.resize(44);  // a header with an empty data chunk
        const uint32_t riff = 36, data = 0;
        std::memcpy(&wav[4], &riff, 4);
        std::memcpy(&wav[40], &data, 4);
        tvtest::writeFileBytes(path, wav);
        return {TaskResult::Done, SpeakFailure::None};
      }
      // Reports success but never creates the file at `path`.
      case VoiceAct::FinishWithoutFile: return {TaskResult::Done, SpeakFailure::None};
      case VoiceAct::Fail: return {TaskResult::Failed, failure};
      case VoiceAct::CancelMidway:
        // Leaves half a file behind and reports Cancelled, so the command has to discard a partial
        // file.
        wav.resize(wav.size() / 2);
        tvtest::writeFileBytes(path, wav);
        return {TaskResult::Cancelled, SpeakFailure::None};
    }
    return {};
  }
};

class ScriptedHost final : public ITextToSpeechHost {
 public:
  DocumentRef active;
  bool newCancelled = false;
  int newDocuments = 0;
  // The OK presses of the dialog, in order (text, entry); after the last one the dialog is cancelled
  // unless an OK was taken.
  std::vector<std::pair<std::string, int>> presses;
  std::vector<bool> accepted;
  std::vector<std::string> shownVoices;
  // -2 means the dialog never ran. It stays distinct from -1, which the model gives when there are
  // no voices.
  int shownIndex = -2;
  std::vector<std::string> titles;
  RecordingPrompts boxes;
  std::vector<std::pair<int32_t, int32_t>> finished;  // (position, preroll)
  // Runs after the entries and initial index are captured and before any OK press is tried.
  std::function<void()> duringDialog;

  DocumentRef activeDocument() override { return active; }
  DocumentRef createDocument() override {
    ++newDocuments;
    // A refused new document is still counted.
    if (newCancelled) return {};
    active = DocumentRef::create();
    // The new document is 44100 Hz mono. The 22050 Hz mono test pastes the spoken samples
    // unchanged, so here the speech comes out about twice as long.
    active->sound = Sound{44100, 1};
    return active;
  }
  bool runDialog(SpeechDialogModel& model) override {
    for (const VoiceEntry& v : model.voices()) shownVoices.push_back(v.name);
    shownIndex = model.initialIndex();
    if (duringDialog) duringDialog();
    for (const auto& [text, index] : presses) {
      // Each press goes through the model's accept. The first accepted press closes the dialog
      // with OK; if every press is refused, the dialog counts as cancelled.
      accepted.push_back(model.accept(text, index));
      if (accepted.back()) return true;
    }
    return false;
  }
  // Runs the job at once on a fresh progress titled as asked. Each title is kept so tests can see
  // which tasks ran, such as the rate conversion.
  TaskResult runTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) override {
    titles.push_back(title);
    HeadlessProgress progress;
    progress.setTitle(title);
    return job(progress);
  }
  IPrompts& prompts() override { return boxes; }
  void stopPlayback() override {}
  // Only the current active document counts as open, so resetting `active` looks to the command
  // like the document was closed.
  bool isOpen(const AudioDocument& doc) override { return active && active.get() == &doc; }
  void redraw(AudioDocument&) override {}
  void finishEdit(AudioDocument& doc, int32_t position, int32_t preroll) override {
    doc.cursor = position;
    finished.push_back({position, preroll});
  }
};

class TextToSpeechTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    spoken = pcm16Samples(speechFixture("essai.wav"));
    // The fixture must hold more than 10000 samples; a shorter one would make the length checks
    // below meaningless.
    ASSERT_GT(spoken.size(), 10000u);
  }
  void openDocument(int32_t rate, int channels, int32_t frames) {
    host.active = DocumentRef::create();
    original = noise(frames, channels, 30);
    host.active->sound = soundFrom(rate, channels, original);
  }
  // The scratch folder is passed as the temporary folder, so `temp.list()` shows any spoken file
  // that is left behind.
  void run() { runTextToSpeech(host, engines, settings, {temp.path(), &systemTempFiles()}); }
  // The document holds nothing but what it held before.
  void expectUnchanged() {
    EXPECT_EQ(samplesOf(host.active->sound), original);
    EXPECT_FALSE(canUndo(*host.active));
    EXPECT_TRUE(host.finished.empty());
  }

  ScriptedEngines engines;
  ScriptedHost host;
  MemorySettings settings;
  tvtest::ScratchDir temp;
  std::vector<int32_t> spoken, original;
};

// The expected preroll is 22050 when speech is inserted at the cursor and 11025 when it replaces a
// selection.
TEST_F(TextToSpeechTest, SpeechReplacesTheSelectionOrGoesInAtTheCursorAsOneUndoStep) {
  struct Case {
    int32_t selStart, selEnd, cursor;
    int32_t expectedStart, expectedEnd;  // the range replaced
    bool selectsPasted;
    int32_t preroll;
  };
  const Case cases[] = {
      {3000, 3000, 3000, 3000, 3000, false, 22050},  // no selection: inserted at the cursor
      {1000, 9000, 1000, 1000, 9000, true, 11025}, // a selection is replaced
      {0, 0, 0, 0, 0, false, 22050},               // at the very start
      {0, 20000, 0, 0, 20000, true, 11025},        // the whole sound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selStart);
    // Only the host is reset for each case; `engines` keeps its log of calls across cases.
    host = ScriptedHost{};
    host.presses = {{"Essai de parole.", 0}};
    openDocument(22050, 1, 20000);
    setSelection(*host.active, c.selStart, c.selEnd, c.cursor);
    host.active->cursor = c.cursor;
    run();

    // For the case 1000–9000 the result is original[0, 1000), then the speech, then original[9000,
    // 20000).
    std::vector<int32_t> expected(original.begin(), original.begin() + c.expectedStart);
    expected.insert(expected.end(), spoken.begin(), spoken.end());
    expected.insert(expected.end(), original.begin() + c.expectedEnd, original.end());
    EXPECT_EQ(samplesOf(host.active->sound), expected);
    const int32_t length = static_cast<int32_t>(spoken.size());
    if (c.selectsPasted) {
      EXPECT_EQ(host.active->selectionStart, c.expectedStart);
      EXPECT_EQ(host.active->selectionEnd, c.expectedStart + length);
    } else {
      EXPECT_FALSE(hasSelection(*host.active));
    }
    ASSERT_EQ(host.finished.size(), 1u);
    EXPECT_EQ(host.finished[0], std::make_pair(c.expectedStart, c.preroll));
    // Insertion and replacement each give one undo step under the speech label, and a single undo
    // restores the original.
    EXPECT_EQ(undoMenuState(host.active.get()).undoText, std::string("Annuler ") + kSpeechUndoLabel + "\tCtrl+Z");
    ASSERT_TRUE(undo(*host.active));
    EXPECT_EQ(samplesOf(host.active->sound), original);
    EXPECT_FALSE(canUndo(*host.active));
    EXPECT_TRUE(host.boxes.shown.empty());
    // The spoken file is gone after the paste.
    EXPECT_TRUE(temp.list().empty());
  }
}

// Entry 1 is the SAPI5 voice "Marc". The document is 44100 Hz stereo, so cursor frame 10000 is
// interleaved sample 20000.
TEST_F(TextToSpeechTest, SpeechIsConvertedToTheDocumentsRateAndChannels) {
  host.presses = {{"Essai de parole.", 1}};
  openDocument(44100, 2, 30000);
  setSelection(*host.active, 10000, 10000, 10000);
  run();
  const std::vector<int32_t> after = samplesOf(host.active->sound);
  // Pasted frames are the extra interleaved samples divided by the two channels. Resampling may
  // shift the count by up to 16 frames.
  const int32_t pasted = static_cast<int32_t>((after.size() - original.size()) / 2);
  EXPECT_NEAR(pasted, 2 * static_cast<int32_t>(spoken.size()), 16);
  // The audio around the speech is untouched.
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + 20000, after.begin()));
  EXPECT_TRUE(std::equal(original.begin() + 20000, original.end(), after.begin() + 20000 + 2 * pasted));
  // Both channels carry the speech, with the loudness of the spoken file.
  double speechEnergy = 0, pastedEnergy = 0;
  for (int32_t s : spoken) speechEnergy += double(s) * s;
  for (int32_t i = 0; i < pasted; ++i) {
    const int32_t l = after[20000 + 2 * i], r = after[20000 + 2 * i + 1];
    // The mono speech is copied to both channels, so left and right must match exactly.
    ASSERT_EQ(l, r) << i;
    pastedEnergy += double(l) * l;
  }
  // The mean square of the pasted left channel must be within 10% of the spoken file's mean
  // square.
  EXPECT_NEAR(pastedEnergy / pasted, speechEnergy / spoken.size(), 0.1 * speechEnergy / spoken.size());
  EXPECT_EQ(host.titles.back(), "Converting rate or channels...");
  EXPECT_TRUE(temp.list().empty());
}

TEST_F(TextToSpeechTest, WithoutADocumentANewOneComesFirst) {
  host.presses = {{"Essai de parole.", 0}};
  run();
  EXPECT_EQ(host.newDocuments, 1);
  ASSERT_TRUE(host.active);
  EXPECT_NEAR(soundLength(host.active->sound), 2 * static_cast<int32_t>(spoken.size()), 16);
  EXPECT_EQ(host.finished.size(), 1u);

  // A second host declines the new document, so the command stops before the dialog. The engine's
  // call count stays at the one call from the first run.
  ScriptedHost cancelled;
  cancelled.newCancelled = true;
  cancelled.presses = {{"Essai", 0}};
  runTextToSpeech(cancelled, engines, settings, {temp.path(), &systemTempFiles()});
  EXPECT_EQ(cancelled.newDocuments, 1);
  EXPECT_EQ(cancelled.shownIndex, -2);  // the dialog never opened
  EXPECT_EQ(engines.calls.size(), 1u);
}

TEST_F(TextToSpeechTest, TheChosenEntryIsRememberedAndNamesItsEngine) {
  openDocument(22050, 1, 5000);
  // Entry 2 comes after the two SAPI5 voices, so it is the first SAPI4 engine, which is numbered
  // 0.
  host.presses = {{"Bonjour", 2}};
  run();
  EXPECT_EQ(host.shownVoices, (std::vector<std::string>{"Anna", "Marc", "Orateur (SAPI4)"}));
  EXPECT_EQ(host.shownIndex, 0);  // nothing stored yet
  ASSERT_EQ(engines.calls.size(), 1u);
  EXPECT_EQ(engines.calls[0].api, SpeechApi::Sapi4);
  EXPECT_EQ(engines.calls[0].number, 0);
  EXPECT_EQ(engines.calls[0].text, "Bonjour");
  EXPECT_EQ(engines.calls[0].lines[0], "Synthèse Vocale En cours");
  EXPECT_EQ(engines.calls[0].lines[1], "Veuillez patienter");
  EXPECT_EQ(host.titles.front(), kSpeechTaskTitle);
  // The fallback of -7 makes a missing setting fail the check.
  EXPECT_EQ(settings.readUserInt(kSettingsSection, "TextToSpeechVoice", -7), 2);

  // Next time the same entry is preselected; a stored entry beyond the list falls back into it.
  struct Case {
    int32_t stored;
    int shown;
  };
  // A stored entry is shown as is when it fits the list. Per these cases, 9 falls back to the last
  // entry (2) and -1 to the first (0).
  for (const Case& c : {Case{2, 2}, Case{1, 1}, Case{9, 2}, Case{-1, 0}}) {
    settings.writeUserInt(kSettingsSection, "TextToSpeechVoice", c.stored);
    ScriptedHost again;
    // With no presses the dialog is cancelled; only the preselected index is looked at.
    again.active = host.active;
    runTextToSpeech(again, engines, settings, {temp.path(), &systemTempFiles()});
    EXPECT_EQ(again.shownIndex, c.shown) << c.stored;
  }
}

TEST_F(TextToSpeechTest, TheSpokenFileIsAFreshTemporaryFileNeverTheCurrentFolders) {
  // A "Synthesized.wav" of the current folder (the scratch folder) and a name held by another
  // load are left alone.
  tvtest::writeFileBytes("Synthesized.wav", {1, 2, 3});
  TempOpen held;
  // Another load holds the lock for the name Temp1, so the spoken file must skip to Temp2.wav.
  auto otherLoad = systemTempFiles().createLock(temp.file("Temp1.lck"), &held);
  ASSERT_TRUE(otherLoad);
  openDocument(22050, 1, 5000);
  host.presses = {{"Essai de parole.", 0}};
  run();
  ASSERT_EQ(engines.calls.size(), 1u);
  EXPECT_EQ(engines.calls[0].path, temp.file("Temp2.wav"));
  EXPECT_EQ(tvtest::readFileBytes("Synthesized.wav"), (std::vector<uint8_t>{1, 2, 3}));
  // Releasing the lock removes its file, so the scratch folder can then be checked for emptiness.
  otherLoad.reset();
  EXPECT_TRUE(temp.list().empty());
  // Speech pasted into a 22050 Hz mono document keeps its exact sample count.
  EXPECT_EQ(soundLength(host.active->sound), 5000 + static_cast<int32_t>(spoken.size()));
}

TEST_F(TextToSpeechTest, AFailedOrCancelledSynthesisInsertsNothingAndKeepsTheDialogOpen) {
  struct Case {
    const char* name;
    VoiceAct act;
    SpeakFailure failure;
    const char* message;  // nullptr: no box
  };
  const Case cases[] = {
      {"no engine", VoiceAct::Fail, SpeakFailure::NoEngine, kNoSpeechEngineMessage},
      {"speak refused", VoiceAct::Fail, SpeakFailure::Speak, kSpeakFailedMessage},
      {"output unbound", VoiceAct::Fail, SpeakFailure::Output, kSpeechOutputMessage},
      {"finished without a file", VoiceAct::FinishWithoutFile, SpeakFailure::None, kSpeechOutputMessage},
      {"cancelled", VoiceAct::CancelMidway, SpeakFailure::None, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = ScriptedHost{};
    // The engines persist across cases, so their log is cleared here.
    engines.calls.clear();
    engines.act = c.act;
    engines.failure = c.failure;
    // Both presses fail the same way. Each press reaches the engine, which gives two calls and,
    // for failures with a message, two boxes.
    host.presses = {{"Essai de parole.", 1}, {"Encore", 0}};
    openDocument(22050, 1, 8000);
    run();
    EXPECT_EQ(host.accepted, (std::vector<bool>{false, false}));  // the dialog stayed open for the second try
    EXPECT_EQ(engines.calls.size(), 2u);
    expectUnchanged();
    if (c.message) {
      ASSERT_EQ(host.boxes.shown.size(), 2u);
      EXPECT_EQ(host.boxes.shown[0].text, c.message);
    } else {
      EXPECT_TRUE(host.boxes.shown.empty());
    }
    EXPECT_TRUE(temp.list().empty());
  }
}

TEST_F(TextToSpeechTest, WithoutAnyVoiceOkShowsTheNoEngineMessage) {
  engines.voices5.clear();
  engines.engines4.clear();
  openDocument(22050, 1, 8000);
  // With no entries the initial index is -1. OK with entry 0 or -1 shows the no-engine box without
  // reaching the engine.
  host.presses = {{"Essai", 0}, {"Essai", -1}};
  run();
  EXPECT_TRUE(host.shownVoices.empty());
  EXPECT_EQ(host.shownIndex, -1);
  ASSERT_EQ(host.boxes.shown.size(), 2u);
  EXPECT_EQ(host.boxes.shown[0].text, kNoSpeechEngineMessage);
  EXPECT_TRUE(engines.calls.empty());
  expectUnchanged();
}

TEST_F(TextToSpeechTest, AnEmptyTextStillMakesOneUndoStep) {
  struct Case {
    const char* name;
    VoiceAct act;
    const char* fixture;
  };
  // One case pastes a very short real recording; the other pastes a file whose data chunk is
  // empty. Both must still leave an undo step.
  for (const Case& c : {Case{"near-empty speech", VoiceAct::Speak, "vide.wav"},
                        Case{"empty data chunk", VoiceAct::SpeakNothing, "essai.wav"}}) {
    SCOPED_TRACE(c.name);
    host = ScriptedHost{};
    engines.act = c.act;
    engines.spokenFixture = speechFixture(c.fixture);
    openDocument(22050, 1, 8000);
    setSelection(*host.active, 100, 100, 100);
    host.presses = {{"", 0}};
    run();
    // The empty-data case inserts nothing, so the expected sound is just the original.
    const std::vector<int32_t> pasted = c.act == VoiceAct::Speak ? pcm16Samples(speechFixture(c.fixture)) : std::vector<int32_t>{};
    std::vector<int32_t> expected(original.begin(), original.begin() + 100);
    expected.insert(expected.end(), pasted.begin(), pasted.end());
    expected.insert(expected.end(), original.begin() + 100, original.end());
    EXPECT_EQ(samplesOf(host.active->sound), expected);
    EXPECT_TRUE(host.boxes.shown.empty());
    EXPECT_EQ(undoMenuState(host.active.get()).undoText, std::string("Annuler ") + kSpeechUndoLabel + "\tCtrl+Z");
    ASSERT_TRUE(undo(*host.active));
    EXPECT_FALSE(canUndo(*host.active));
    EXPECT_TRUE(temp.list().empty());
  }
}

TEST_F(TextToSpeechTest, ADocumentClosedDuringTheDialogGetsNothingAndTheFileGoes) {
  openDocument(22050, 1, 8000);
  host.presses = {{"Essai de parole.", 0}};
  // Closing the document during the dialog still lets the voice run once, but nothing is pasted or
  // finished, and the spoken file is deleted.
  host.duringDialog = [&] { host.active.reset(); };
  run();
  EXPECT_EQ(engines.calls.size(), 1u);
  EXPECT_TRUE(host.finished.empty());
  EXPECT_TRUE(temp.list().empty());
}

}  // namespace
