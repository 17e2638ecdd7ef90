// The track dialog's work without the dialog: drives counted, a disc read and named, the chosen
// tracks ripped into new documents (44100 Hz stereo, the image's samples × 16), with the messages
// of the failures.
#include <gtest/gtest.h>

#include "../net/LoopbackServer.h"
#include "CdImage.h"
#include "cd/CdImport.h"
#include "cd/SimulatedDrive.h"
#include "store/Sound.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::CdImage;

namespace {

// Stands in for the application. runTask runs the job at once with a headless progress and logs
// its title, and newDocument records each document's name, samples, rate and channels instead of
// opening a window.
struct FakeHost : ICdImportHost {
  std::vector<std::string> tasks;
  std::vector<std::pair<std::string, std::vector<int32_t>>> documents;
  std::vector<int32_t> rates, channels;
  int cancelAtPump = 0;
  TaskResult runTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) override {
    tasks.push_back(title);
    HeadlessProgress p;
    // When cancelAtPump is some n above zero, the progress reports cancel from its nth pump on;
    // zero leaves cancelling off.
    if (cancelAtPump) p.cancelWhen = [this](int n) { return n >= cancelAtPump; };
    return job(p);
  }
  bool newDocument(Sound& sound, const std::string& name) override {
    documents.push_back({name, tvtest::samplesOf(sound)});
    rates.push_back(sound.sampleRate);
    channels.push_back(sound.channels);
    return true;
  }
};

// Drives whose first one serves `cue` with the given faults.
struct FaultyDrives : ICdDrives {
  std::string cue;
  SimulatedFaults faults;
  int drives = 1;
  int count() override { return drives; }
  // The index is not used: every drive opens the same CUE and carries the same faults, and a
  // failed open returns null with its reason dropped.
  std::unique_ptr<IScsiDevice> open(int index) override {
    std::string reason;
    auto d = SimulatedDrive::open(cue, reason);
    if (d) d->faults = faults;
    return d;
  }
};

// Gives the samples the rip should produce for sectors from up to to. Each 2352-byte sector is
// read as little-endian signed 16-bit pairs, and each pair is multiplied by 16, so the bytes 00 80
// give −32768 × 16 = −524288.
std::vector<int32_t> expected(const CdImage& image, int32_t from, int32_t to) {
  std::vector<int32_t> out;
  for (size_t i = size_t(from) * 2352; i < size_t(to) * 2352; i += 2) out.push_back(int16_t(image.bytes[i] | (image.bytes[i + 1] << 8)) * 16);
  return out;
}

// Lookup off, so selecting a drive makes no CDDB lookup.
CddbSettings noLookup() {
  CddbSettings s;
  s.lookup = false;
  return s;
}

class CdImportTest : public tvtest::StoreTest {};

}  // namespace

TEST_F(CdImportTest, NoDriveShowsTheMessageAndCloses) {
  FaultyDrives drives;
  drives.drives = 0;
  RecordingPrompts prompts;
  FakeHost host;
  CdImport import(drives, systemSockets(), prompts, host, noLookup());
  EXPECT_FALSE(import.countDrives());
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, kNoCdDriveMessage);
  EXPECT_EQ(host.tasks, std::vector<std::string>{"Insérez un CD dans les Lecteurs"});
}

TEST_F(CdImportTest, ChosenTracksBecomeDocumentsNamedAfterThem) {
  // Tracks start at sectors 0, 30 and 44, with the lead-out at 139.
  CdImage image = tvtest::writeCdImage(dir, {{30}, {14}, {95}});
  FaultyDrives drives;
  drives.cue = image.cue;
  drives.drives = 2;
  RecordingPrompts prompts;
  FakeHost host;
  CdImport import(drives, systemSockets(), prompts, host, noLookup());
  ASSERT_TRUE(import.countDrives());
  EXPECT_EQ(import.driveLabels(), (std::vector<std::string>{"CD-ROM 1", "CD-ROM 2"}));
  ASSERT_EQ(import.selectDrive(0), TaskResult::Done);
  auto rows = import.rows();
  ASSERT_EQ(rows.size(), 3u);
  // At 75 sectors a second, track 2's start (30) and length (14) are both under a second, so its
  // time reads 0:00.
  EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"Track 02", "0:00"}));
  // load takes row indexes and returns how many documents it opened.
  EXPECT_EQ(import.load({0, 2}), 2);
  EXPECT_TRUE(prompts.shown.empty());
  ASSERT_EQ(host.documents.size(), 2u);
  EXPECT_EQ(host.documents[0].first, "Track 01");
  EXPECT_EQ(host.documents[1].first, "Track 03");
  EXPECT_TRUE(host.documents[0].second == expected(image, 0, 30));
  // Track 3 runs from sector 30 + 14 = 44 to 44 + 95 = 139.
  EXPECT_TRUE(host.documents[1].second == expected(image, 44, 139));
  EXPECT_EQ(host.rates, (std::vector<int32_t>{44100, 44100}));
  EXPECT_EQ(host.channels, (std::vector<int32_t>{2, 2}));
}

// A medium error inside one track leaves that track's document unopened, names it in one box, and
// the other tracks are complete.
TEST_F(CdImportTest, AFailedTrackIsLeftOutAndNamed) {
  CdImage image = tvtest::writeCdImage(dir, {{30}, {40}, {20}});
  FaultyDrives drives;
  drives.cue = image.cue;
  // Sector 65 is 35 sectors into track 2, which spans sectors 30 to 69.
  drives.faults.mediumErrors = {30 + 35};
  RecordingPrompts prompts;
  FakeHost host;
  CdImport import(drives, systemSockets(), prompts, host, noLookup());
  ASSERT_TRUE(import.countDrives());
  ASSERT_EQ(import.selectDrive(0), TaskResult::Done);
  EXPECT_EQ(import.load({0, 1, 2}), 2);
  ASSERT_EQ(host.documents.size(), 2u);
  EXPECT_EQ(host.documents[0].first, "Track 01");
  EXPECT_EQ(host.documents[1].first, "Track 03");
  // Track 3 follows 30 + 40 sectors, so it spans 70 to 90.
  EXPECT_TRUE(host.documents[1].second == expected(image, 70, 90));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Ces pistes n'ont pas pu être lues depuis le CD :\nTrack 02");
}

TEST_F(CdImportTest, CancelStopsTheRemainingTracks) {
  CdImage image = tvtest::writeCdImage(dir, {{100}, {100}});
  FaultyDrives drives;
  drives.cue = image.cue;
  RecordingPrompts prompts;
  FakeHost host;
  CdImport import(drives, systemSockets(), prompts, host, noLookup());
  ASSERT_TRUE(import.countDrives());
  ASSERT_EQ(import.selectDrive(0), TaskResult::Done);
  // Set only after selectDrive, so the disc read is left alone and only the import task sees the
  // cancel.
  host.cancelAtPump = 2;
  EXPECT_EQ(import.load({0, 1}), 0);
  EXPECT_TRUE(host.documents.empty());
  EXPECT_EQ(host.tasks.back(), "Importer les Pistes du CD");
  // Both tracks are ripped inside one import task, not one task per track.
  EXPECT_EQ(std::count(host.tasks.begin(), host.tasks.end(), std::string("Importer les Pistes du CD")), 1);
  EXPECT_TRUE(prompts.shown.empty()) << "a cancel is no failure";
}

TEST_F(CdImportTest, AnUnreadableDiscListsNothingAndALookupThatFailsSaysSo) {
  CdImage image = tvtest::writeCdImage(dir, {{30}, {40}});
  FaultyDrives drives;
  drives.cue = image.cue;
  drives.faults.garbageToc = true;
  RecordingPrompts prompts;
  FakeHost host;
  CdImport unreadable(drives, systemSockets(), prompts, host, noLookup());
  ASSERT_TRUE(unreadable.countDrives());
  // A garbled table of contents fails the read and leaves no rows, and load then opens nothing.
  EXPECT_EQ(unreadable.selectDrive(0), TaskResult::Failed);
  EXPECT_TRUE(unreadable.rows().empty());
  EXPECT_EQ(unreadable.load({0}), 0);

  drives.faults.garbageToc = false;
  CddbSettings lookup;
  // Nobody listens on this port, and lookup is left as CddbSettings sets it by default. The rows
  // still come from the disc, and the failure is shown once.
  lookup.server = "127.0.0.1:" + std::to_string(tvtest::refusedPort());
  CdImport serverDown(drives, systemSockets(), prompts, host, lookup);
  ASSERT_TRUE(serverDown.countDrives());
  EXPECT_EQ(serverDown.selectDrive(0), TaskResult::Done);
  EXPECT_EQ(serverDown.rows().size(), 2u);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text,
            "L'opération a échoué lors de la tentative d'accès au serveur internet freeDB. Veuillez réessayer plus tard.");
}

// Only drives 0…7 may be loaded from.
TEST_F(CdImportTest, DrivesBeyondTheEighthAreRefused) {
  CdImage image = tvtest::writeCdImage(dir, {{10}});
  FaultyDrives drives;
  drives.cue = image.cue;
  drives.drives = 9;
  RecordingPrompts prompts;
  FakeHost host;
  CdImport import(drives, systemSockets(), prompts, host, noLookup());
  ASSERT_TRUE(import.countDrives());
  // Drive 8 still reads its disc, yet load opens nothing from it; drive 7 is the last one loaded
  // from.
  ASSERT_EQ(import.selectDrive(8), TaskResult::Done);
  EXPECT_EQ(import.load({0}), 0);
  ASSERT_EQ(import.selectDrive(7), TaskResult::Done);
  EXPECT_EQ(import.load({0}), 1);
}
