// Documents: names, selection operations, the typed-time dialog, creation and loading.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/DocumentCreate.h"
#include "document/DocumentRecent.h"
#include "document/Selection.h"
#include "formats/AudioFile.h"
#include "formats/Tags.h"
#include "settings/Settings.h"
#include "store/BlockStore.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ramp;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

class DocumentTest : public tvtest::StoreTest {};

std::vector<std::string> namesOf(const std::vector<DocumentRef>& docs) {
  std::vector<std::string> names;
  for (const DocumentRef& d : docs) names.push_back(displayName(*d));
  return names;
}

}  // namespace

TEST(DocumentNames, UntitledNamesTakeTheSmallestFreeNumber) {
  MemorySettings settings;
  settings.writeUserBool("Settings", "PromptSampleAndChannels", false);
  std::vector<DocumentRef> open;
  for (int i = 0; i < 3; ++i) open.push_back(createUntitledDocument(settings, namesOf(open), nullptr));
  EXPECT_EQ(namesOf(open), (std::vector<std::string>{"Sans Titre 1", "Sans Titre 2", "Sans Titre 3"}));
  open.erase(open.begin() + 1);
  open.push_back(createUntitledDocument(settings, namesOf(open), nullptr));
  EXPECT_EQ(displayName(*open.back()), "Sans Titre 2");

  EXPECT_EQ(untitledName({"SANS TITRE 1", "sans titre 2"}), "Sans Titre 3");
  std::vector<std::string> all;
  for (int n = 1; n <= 19; ++n) all.push_back("Sans Titre " + std::to_string(n));
  EXPECT_EQ(untitledName(all), "Sans Titre 1");
}

TEST(DocumentNames, DisplayNameFileNameAndTheRecentList) {
  MemorySettings settings;
  AudioDocument d;
  d.name = "C:\\Musique\\essai.wav";
  EXPECT_EQ(displayName(d), "essai.wav");
  EXPECT_TRUE(hasFileName(d));
  EXPECT_EQ(AddRecentFile(settings, d, 100), 1);
  d.name = "Sans Titre 4";
  EXPECT_EQ(displayName(d), "Sans Titre 4");
  EXPECT_FALSE(hasFileName(d));
  EXPECT_EQ(AddRecentFile(settings, d, 200), 0);  // not listed before it has a file name
  EXPECT_EQ(buildRecentMenu(settings).items.size(), 1u);
  d.name = "essai.wav";  // a bare name is not a place to save to
  EXPECT_FALSE(hasFileName(d));
}

TEST_F(DocumentTest, SelectionOperations) {
  DocumentRef doc = DocumentRef::create();
  doc->sound = soundFrom(8000, 1, ramp(1000, 1));
  setSelection(*doc, 500, 100, 42);
  EXPECT_EQ(doc->selectionStart, 100);
  EXPECT_EQ(doc->selectionEnd, 500);
  EXPECT_EQ(doc->cursor, 42);
  EXPECT_TRUE(hasSelection(*doc));

  doc->cursor = 300;
  selectFromStart(*doc);
  EXPECT_EQ(std::make_tuple(doc->selectionStart, doc->selectionEnd, doc->cursor), std::make_tuple(0, 300, 300));
  selectToEnd(*doc);
  EXPECT_EQ(std::make_tuple(doc->selectionStart, doc->selectionEnd, doc->cursor), std::make_tuple(300, 1000, 300));
  setViewRange(*doc, 200, 400);
  selectAll(*doc);
  EXPECT_EQ(std::make_tuple(doc->selectionStart, doc->selectionEnd, doc->cursor), std::make_tuple(0, 1000, 300));
  EXPECT_EQ(std::make_pair(doc->viewStart, doc->viewEnd), std::make_pair(0, 1000));

  setViewRange(*doc, -5, 5000);
  EXPECT_EQ(std::make_pair(doc->viewStart, doc->viewEnd), std::make_pair(0, 1000));

  doc->cursor = 700;
  markFirstPosition(*doc);
  doc->cursor = 200;
  markSecondPosition(*doc);
  EXPECT_EQ(std::make_tuple(doc->selectionStart, doc->selectionEnd, doc->cursor), std::make_tuple(200, 700, 700));

  doc->selectionStart = -50;
  doc->selectionEnd = 99999;
  clampSelection(*doc);
  EXPECT_EQ(std::make_pair(doc->selectionStart, doc->selectionEnd), std::make_pair(0, 1000));
}

TEST_F(DocumentTest, TypedTimesAreStoredLiveAsTypedAndCancelPutsTheSelectionBack) {
  DocumentRef doc = DocumentRef::create();
  doc->sound = soundFrom(8000, 1, ramp(80000, 1));
  setSelection(*doc, 8000, 16000, 0);
  SpecifiedRangeDialog dialog(*doc);
  EXPECT_EQ(dialog.startText(), "0:00:01.00");
  EXPECT_EQ(dialog.endText(), "0:00:02.00");

  dialog.fieldChanged(SpecifiedRangeDialog::Field::Start, "10");
  EXPECT_EQ(doc->selectionStart, 80000);  // stored at once, before OK
  dialog.fieldChanged(SpecifiedRangeDialog::Field::End, "");          // an empty field while typing changes nothing
  EXPECT_EQ(doc->selectionEnd, 16000);
  dialog.fieldChanged(SpecifiedRangeDialog::Field::End, "5");
  // Stored as typed (start after end); commands read the range in order, and it is not "empty".
  EXPECT_EQ(std::make_pair(doc->selectionStart, doc->selectionEnd), std::make_pair(80000, 40000));
  FrameRange r = selectedRange(*doc);
  EXPECT_EQ(std::make_pair(r.start, r.end), std::make_pair(40000, 80000));
  EXPECT_FALSE(r.empty());

  dialog.cancel();
  EXPECT_EQ(std::make_pair(doc->selectionStart, doc->selectionEnd), std::make_pair(8000, 16000));

  SpecifiedRangeDialog again(*doc);
  again.ok("", "0:00:03.5");
  EXPECT_EQ(std::make_pair(doc->selectionStart, doc->selectionEnd), std::make_pair(0, 28000));
}

// The shown length of a typed range: the distance between its ends in either order, and for ends at
// opposite extremes (a negative time and a huge one) the largest length, not a wrapped negative.
TEST_F(DocumentTest, TypedSelectionLengthsNeverWrap) {
  DocumentRef doc = DocumentRef::create();
  doc->sound = soundFrom(8000, 1, ramp(800, 1));
  struct Case {
    std::string start, end;
    int32_t start_frames, end_frames, length;
  };
  const Case cases[] = {
      {"1", "2", 8000, 16000, 8000},
      {"5", "1", 40000, 8000, 32000},
      {"-1", "1", -8000, 8000, 16000},
      {"-3000:00:00", "3000:00:00", INT32_MIN, INT32_MAX, INT32_MAX},  // 2^32 - 1 frames apart
      {"3000:00:00", "-3000:00:00", INT32_MAX, INT32_MIN, INT32_MAX},
      {"-3000:00:00", "-3000:00:00", INT32_MIN, INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    SpecifiedRangeDialog dialog(*doc);
    dialog.ok(c.start, c.end);
    EXPECT_EQ(doc->selectionStart, c.start_frames) << c.start;
    EXPECT_EQ(doc->selectionEnd, c.end_frames) << c.end;
    EXPECT_EQ(selectionLength(*doc), c.length) << c.start << " .. " << c.end;
  }
}

TEST(NewFile, DialogModelValidatesStoresAndTheNewDocumentTakesItsValues) {
  MemorySettings settings;
  NewFileDialogModel model(settings, NewFileDialogModel::Purpose::NewFile);
  EXPECT_STREQ(model.title(), "Nouveau Fichier");
  EXPECT_EQ(model.sampleRate(), 44100);
  EXPECT_EQ(model.channels(), 1);
  for (const char* bad : {"5999", "96001", "", "abc", "-44100"}) {
    auto refusal = model.accept(bad, 2);
    ASSERT_TRUE(refusal.has_value()) << bad;
    EXPECT_EQ(*refusal, "Les taux d'échantillonnage doivent se situer entre 6000 et 96000 échantillons par seconde.");
  }
  EXPECT_EQ(settings.readUserString("Settings", "SelectedSampleRate", "none"), "none");  // nothing stored
  EXPECT_FALSE(model.accept("22050", 2).has_value());
  EXPECT_EQ(settings.readUserInt("Settings", "SelectedSampleRate", 0), 22050);
  EXPECT_EQ(settings.readUserInt("Settings", "SelectedChannels", 0), 2);

  int shown = 0;
  auto okDialog = [&](NewFileDialogModel& m) {
    ++shown;
    return !m.accept("11025", 1).has_value();
  };
  DocumentRef doc = createUntitledDocument(settings, {}, okDialog);
  ASSERT_TRUE(doc);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(doc->sound.sampleRate, 11025);
  EXPECT_EQ(doc->sound.channels, 1);
  EXPECT_EQ(doc->modified, 0);
  EXPECT_EQ(soundLength(doc->sound), 0);

  EXPECT_FALSE(createUntitledDocument(settings, {}, [](NewFileDialogModel&) { return false; }));  // Cancel

  // Without the prompt the "Default…" values apply; values no document could use fall back.
  settings.writeUserBool("Settings", "PromptSampleAndChannels", false);
  settings.writeUserInt("Settings", "DefaultSampleRate", 0);
  settings.writeUserInt("Settings", "DefaultChannels", 3);
  doc = createUntitledDocument(settings, {}, okDialog);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(doc->sound.sampleRate, 44100);
  EXPECT_EQ(doc->sound.channels, 1);
  settings.writeUserInt("Settings", "DefaultSampleRate", 48000);
  settings.writeUserInt("Settings", "DefaultChannels", 2);
  doc = createUntitledDocument(settings, {}, okDialog);
  EXPECT_EQ(doc->sound.sampleRate, 48000);
  EXPECT_EQ(doc->sound.channels, 2);

  NewFileDialogModel defaults(settings, NewFileDialogModel::Purpose::Defaults);
  EXPECT_STREQ(defaults.title(), "Régler les Paramètres par Défaut");
  EXPECT_EQ(defaults.sampleRate(), 48000);
}

TEST_F(DocumentTest, LoadingAWavFileAndFailures) {
  const std::string path = dir.file("in.wav");
  auto data = ramp(20000, 2, -5000, 1);
  for (int32_t& v : data) v *= 16;  // exactly representable in 16 bits
  {
    SinkRef sink = createAudioSink(path, 22050, 2);
    ASSERT_TRUE(sink->usable());
    sink->write(data.data(), 20000);
  }
  HeadlessProgress progress;
  TaskResult result = TaskResult::Cancelled;
  std::string error;
  DocumentRef doc = loadDocumentFile(path, progress, &result, &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(result, TaskResult::Done);
  EXPECT_EQ(progress.lines[0], "Chargement du fichier in.wav");  // the name without its folder
  EXPECT_EQ(doc->name, path);
  EXPECT_EQ(doc->modified, 0);
  EXPECT_EQ(doc->sound.sampleRate, 22050);
  EXPECT_EQ(doc->sound.channels, 2);
  EXPECT_EQ(samplesOf(doc->sound), data);
  EXPECT_GE(progress.pumps, 3);  // 20000 frames in chunks of 8192

  HeadlessProgress cancelling;
  cancelling.cancelWhen = [](int pumps) { return pumps == 2; };
  EXPECT_FALSE(loadDocumentFile(path, cancelling, &result));
  EXPECT_EQ(result, TaskResult::Cancelled);
  // The load stopped where it was cancelled (it did not read on to the end of the 20000 frames) and
  // took back the blocks it had begun.
  EXPECT_EQ(cancelling.pumps, 2);
  EXPECT_EQ(blockFiles().size(), 2u) << "the cancelled load left blocks behind";

  error.clear();
  EXPECT_FALSE(loadDocumentFile(dir.file("missing.wav"), progress, &result, &error));
  EXPECT_EQ(result, TaskResult::Failed);
  EXPECT_FALSE(error.empty());
  // Nothing of the failed or cancelled loads stays in the store.
  EXPECT_TRUE(blockFiles().size() == 2u);  // the one loaded document still open: its block and peaks
  EXPECT_EQ(progress.lines[0], "Chargement du fichier in.wav");

#ifndef _WIN32  // (Windows cannot remove the folder while this instance holds its lock file)
  // A working folder that cannot take the blocks: the message names the folder, not the file.
  namespace fs = std::filesystem;
  doc.reset();
  const fs::path blocks = fs::u8path(blockFolder());
  fs::remove_all(blocks);
  error.clear();
  EXPECT_FALSE(loadDocumentFile(path, progress, &result, &error));
  EXPECT_EQ(result, TaskResult::Failed);
  EXPECT_NE(error.find("dossier de travail"), std::string::npos) << error;
  EXPECT_EQ(error.find("corrupt"), std::string::npos) << error;
  fs::create_directories(blocks);
#endif
}

TEST_F(DocumentTest, DocumentFromSoundTakesTheSoundAndIsModified) {
  Sound s = soundFrom(8000, 1, ramp(100, 1));
  const BlockId block = s.first->block;
  DocumentRef doc = documentFromSound(s, {"Sans Titre 1"});
  EXPECT_EQ(s.first, nullptr);
  EXPECT_EQ(doc->sound.first->block, block);
  EXPECT_EQ(blockStore().refCount(block), 1);
  EXPECT_EQ(doc->name, "Sans Titre 2");
  EXPECT_EQ(doc->modified, 1);
  DocumentRef second = doc;
  EXPECT_EQ(doc->holders, 2);
  doc.reset();
  EXPECT_EQ(second->holders, 1);
  second.reset();
  EXPECT_EQ(blockStore().refCount(block), 0);
}

TEST_F(DocumentTest, LoadingTakesTheFilesTagsAndOnlyThose) {
  const std::string tagged = dir.file("tagged.wav"), plain = dir.file("plain.wav");
  for (const std::string& path : {tagged, plain}) {
    SinkRef sink = createAudioSink(path, 8000, 1);
    const auto data = tvtest::noise(3000, 1, 5);
    sink->write(data.data(), 3000);
  }
  ASSERT_EQ(WriteFileTags({{kTagTitle, "Chanson"}, {kTagArtist, "Artiste"}}, tagged), TagWriteResult::Written);
  HeadlessProgress progress;
  DocumentRef doc = loadDocumentFile(tagged, progress);
  ASSERT_TRUE(doc);
  EXPECT_EQ(getTag(doc->tags, kTagTitle), "Chanson");
  EXPECT_EQ(getTag(doc->tags, kTagArtist), "Artiste");
  EXPECT_EQ(soundLength(doc->sound), 3000);  // the tag chunks are not audio
  DocumentRef other = loadDocumentFile(plain, progress);
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->tags.empty());
}
