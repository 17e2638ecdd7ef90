// The table of contents and ripping through the simulated drive over generated CUE/BIN images:
// the samples must be the image's 16-bit samples × 16 exactly, the reads sized as the drive
// expects, and every failure, time-out and cancel must leave no command outstanding.
#include <gtest/gtest.h>

#include <vector>

#include "CdImage.h"
#include "cd/CdRead.h"
#include "cd/Mmc.h"
#include "cd/SimulatedDrive.h"

using namespace tv;
using tvtest::CdImage;
using tvtest::ScratchDir;

namespace {

class MemorySink : public SampleSink {
 public:
  MemorySink() : SampleSink(44100, 2) {}
  void write(const int32_t* b, int32_t n) override {
    EXPECT_LE(n, 8192);
    samples.insert(samples.end(), b, b + 2 * n);
  }
  std::vector<int32_t> samples;
};

std::unique_ptr<SimulatedDrive> openDrive(const CdImage& image) {
  std::string reason;
  auto drive = SimulatedDrive::open(image.cue, reason);
  EXPECT_TRUE(drive) << reason;
  return drive;
}

std::vector<int32_t> expectedSamples(const CdImage& image, int32_t from, int32_t to) {
  std::vector<int32_t> out;
  for (size_t i = size_t(from) * 2352; i < size_t(to) * 2352; i += 2)
    out.push_back(int16_t(image.bytes[i] | (image.bytes[i + 1] << 8)) * 16);
  return out;
}

// (LBA, sectors) of every READ CD in the log.
std::vector<std::pair<int32_t, int32_t>> reads(const SimulatedDrive& drive) {
  std::vector<std::pair<int32_t, int32_t>> r;
  for (auto& cdb : drive.log)
    if (cdb.size() == 12 && cdb[0] == 0xBE) {
      EXPECT_EQ(cdb[1], 0x00);
      EXPECT_EQ(cdb[9], 0xF0);
      r.push_back({int32_t((cdb[2] << 24) | (cdb[3] << 16) | (cdb[4] << 8) | cdb[5]), (cdb[6] << 16) | (cdb[7] << 8) | cdb[8]});
    }
  return r;
}

}  // namespace

TEST(CdToc, ReadsTheSimulatedDisc) {
  ScratchDir dir;
  CdImage image = writeCdImage(dir, {{14}, {100}, {40, false}});
  auto drive = openDrive(image);
  HeadlessProgress progress;
  DiscRecord disc;
  ASSERT_EQ(readTableOfContents(*drive, progress, disc), TaskResult::Done);
  ASSERT_EQ(disc.tracks.size(), 3u);
  EXPECT_EQ(disc.leadOut, image.leadOut);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(disc.tracks[i].start, image.starts[i]);
  EXPECT_TRUE(disc.tracks[2].data);
  ASSERT_EQ(drive->log.size(), 1u);
  EXPECT_EQ(drive->log[0], (std::vector<uint8_t>{0x43, 0, 0, 0, 0, 0, 1, 0x08, 0x00, 0}));
  EXPECT_EQ(progress.lines[0], "Loading Table of Contents");
}

TEST(CdToc, DriveFaultsFailWithoutTracksAndLeaveNothingOutstanding) {
  ScratchDir dir;
  CdImage image = writeCdImage(dir, {{20}, {20}});
  struct Case {
    const char* what;
    void (*arrange)(SimulatedFaults&);
    int cancelAtPump;
    TaskResult result;
  } cases[] = {
      {"not ready", [](SimulatedFaults& f) { f.notReady = true; }, 0, TaskResult::Failed},
      {"no medium", [](SimulatedFaults& f) { f.noMedium = true; }, 0, TaskResult::Failed},
      {"busy", [](SimulatedFaults& f) { f.busyCommands = 1; }, 0, TaskResult::Failed},
      {"garbage", [](SimulatedFaults& f) { f.garbageToc = true; }, 0, TaskResult::Failed},
      {"never completes", [](SimulatedFaults& f) { f.neverComplete = 0x43; }, 0, TaskResult::Failed},
      {"cancelled while slow", [](SimulatedFaults& f) { f.pollsToComplete = 50; }, 3, TaskResult::Cancelled},
  };
  for (auto& c : cases) {
    auto drive = openDrive(image);
    c.arrange(drive->faults);
    HeadlessProgress progress;
    if (c.cancelAtPump) progress.cancelWhen = [&](int p) { return p >= c.cancelAtPump; };
    DiscRecord disc;
    EXPECT_EQ(readTableOfContents(*drive, progress, disc), c.result) << c.what;
    EXPECT_TRUE(disc.tracks.empty()) << c.what;
    EXPECT_FALSE(drive->pending()) << c.what;
  }
}

TEST(CdRip, EveryTrackGivesTheImageSamplesTimesSixteen) {
  ScratchDir dir;
  CdImage image = writeCdImage(dir, {{14}, {13}, {1}, {95}, {27 + 13}, {12, false}});
  auto drive = openDrive(image);
  drive->faults.pollsToComplete = 3;
  HeadlessProgress progress;
  DiscRecord disc;
  ASSERT_EQ(readTableOfContents(*drive, progress, disc), TaskResult::Done);
  for (size_t t = 0; t < disc.tracks.size(); ++t) {
    MemorySink sink;
    ASSERT_EQ(ripTrack(*drive, progress, disc, t, sink), TaskResult::Done) << t;
    EXPECT_TRUE(sink.samples == expectedSamples(image, disc.tracks[t].start, disc.tracks[t].end)) << "track " << t;
    EXPECT_FALSE(drive->pending());
  }
  EXPECT_EQ(progress.lines[0], "Loading Track 06");
  EXPECT_EQ(progress.lines[1], "Ripping Digital Audio...");
  EXPECT_DOUBLE_EQ(progress.fraction, 1.0);
}

// The first read asks for at most 13 sectors, the following ones for at most 27.
TEST(CdRip, ReadsThirteenSectorsThenTwentySevens) {
  struct Case {
    int32_t sectors;
    std::vector<int32_t> expected;
  } cases[] = {
      {14, {13, 1}},
      {13, {13}},
      {1, {1}},
      {95, {13, 27, 27, 27, 1}},
  };
  for (auto& c : cases) {
    ScratchDir dir;
    CdImage image = writeCdImage(dir, {{5}, {c.sectors}});
    auto drive = openDrive(image);
    HeadlessProgress progress;
    DiscRecord disc;
    ASSERT_EQ(readTableOfContents(*drive, progress, disc), TaskResult::Done);
    MemorySink sink;
    ASSERT_EQ(ripTrack(*drive, progress, disc, 1, sink), TaskResult::Done);
    std::vector<int32_t> sizes;
    int32_t lba = 5;
    for (auto [at, n] : reads(*drive)) {
      EXPECT_EQ(at, lba) << "reads follow one another";
      lba += n;
      sizes.push_back(n);
    }
    EXPECT_EQ(sizes, c.expected) << c.sectors << " sectors";
  }
}

TEST(CdRip, FailuresAndCancelEndTheTrackWithNothingOutstanding) {
  ScratchDir dir;
  CdImage image = writeCdImage(dir, {{10}, {200}, {10}});
  struct Case {
    const char* what;
    void (*arrange)(SimulatedFaults&);
    int cancelAtPump;
    TaskResult result;
  } cases[] = {
      {"medium error in the middle", [](SimulatedFaults& f) { f.mediumErrors = {10 + 100}; }, 0, TaskResult::Failed},
      {"medium error on the first sector", [](SimulatedFaults& f) { f.mediumErrors = {10}; }, 0, TaskResult::Failed},
      {"read never completes", [](SimulatedFaults& f) { f.neverComplete = 0xBE; }, 0, TaskResult::Failed},
      {"cancelled", [](SimulatedFaults& f) { f.pollsToComplete = 2; }, 4, TaskResult::Cancelled},
  };
  for (auto& c : cases) {
    auto drive = openDrive(image);
    HeadlessProgress progress;
    DiscRecord disc;
    ASSERT_EQ(readTableOfContents(*drive, progress, disc), TaskResult::Done);
    c.arrange(drive->faults);
    if (c.cancelAtPump) progress.cancelWhen = [&](int p) { return p >= c.cancelAtPump; };
    MemorySink sink;
    EXPECT_EQ(ripTrack(*drive, progress, disc, 1, sink), c.result) << c.what;
    EXPECT_FALSE(drive->pending()) << c.what;
    EXPECT_LT(sink.samples.size(), size_t(200) * 588 * 2) << c.what;
  }
}

// A track whose end is not after its start has nothing to read: it fails alone, without a read and
// without dividing by its length.
TEST(CdRip, ATrackWithoutSectorsFailsAlone) {
  ScratchDir dir;
  CdImage image = writeCdImage(dir, {{10}, {10}});
  auto drive = openDrive(image);
  DiscRecord disc;
  HeadlessProgress progress;
  ASSERT_EQ(readTableOfContents(*drive, progress, disc), TaskResult::Done);
  disc.tracks[0].end = disc.tracks[0].start;
  size_t logged = drive->log.size();
  MemorySink sink;
  EXPECT_EQ(ripTrack(*drive, progress, disc, 0, sink), TaskResult::Failed);
  EXPECT_EQ(drive->log.size(), logged);
  EXPECT_EQ(ripTrack(*drive, progress, disc, 1, sink), TaskResult::Done);
  EXPECT_EQ(sink.samples.size(), size_t(10) * 588 * 2);
  EXPECT_EQ(ripTrack(*drive, progress, disc, 2, sink), TaskResult::Failed) << "no such track";
}

TEST(CueSheet, RefusesSheetsItCannotServe) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", true},
      {"FILE a.bin BINARY\r\nTRACK 01 AUDIO\r\nINDEX 00 00:00:00\r\nINDEX 01 00:02:00\r\nTRACK 02 MODE1/2352\r\nINDEX 01 01:00:00\r\n", true},
      {"", false},
      {"FILE \"a.bin\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", false},
      {"TRACK 01 AUDIO\nINDEX 01 00:00:00\n", false},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\n", false},
      {"FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n", false},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n", false},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n", false},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 01:00:00\nTRACK 02 AUDIO\nINDEX 01 00:10:00\n", false},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 00:10:00\n", false},
      {"FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE \"b.bin\" BINARY\n", false},
  };
  for (auto& c : cases) {
    CueSheet sheet;
    std::string reason;
    EXPECT_EQ(parseCueSheet(c.text, sheet, reason), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(reason.empty());
    }
  }
  CueSheet sheet;
  std::string reason;
  ASSERT_TRUE(parseCueSheet(cases[1].text, sheet, reason));
  EXPECT_EQ(sheet.binFile, "a.bin");
  ASSERT_EQ(sheet.tracks.size(), 2u);
  EXPECT_EQ(sheet.tracks[0].start, 150);
  EXPECT_EQ(sheet.tracks[1].start, 4500);
  EXPECT_FALSE(sheet.tracks[1].audio);
}

// The simulated drive's READ TOC as MMC has it: the full data length even when the allocation cuts
// the answer, addresses as LBA or as MSF (+150), from a start track.
TEST(SimulatedDriveToc, AllocationMsfAndStartTrack) {
  ScratchDir dir;
  CdImage image = writeCdImage(dir, {{300}, {150}, {75, false}});
  auto drive = openDrive(image);
  HeadlessProgress progress;
  struct Case {
    uint16_t allocation;
    uint8_t startTrack;
    bool msf;
    uint32_t transferred;
    std::vector<uint8_t> firstDescriptor;
  } cases[] = {
      {2048, 1, false, 4 + 8 * 4, {0, 0x10, 1, 0, 0, 0, 0, 0}},
      {12, 1, false, 12, {0, 0x10, 1, 0, 0, 0, 0, 0}},
      {2048, 1, true, 4 + 8 * 4, {0, 0x10, 1, 0, 0, 0, 2, 0}},
      {2048, 2, true, 4 + 8 * 3, {0, 0x10, 2, 0, 0, 0, 6, 0}},
      {2048, 3, false, 4 + 8 * 2, {0, 0x14, 3, 0, 0, 0, 450 >> 8, 450 & 0xFF}},
      {2048, 0xAA, true, 4 + 8, {0, 0x10, 0xAA, 0, 0, 0, 9, 0}},
  };
  for (auto& c : cases) {
    std::vector<uint8_t> buffer(std::max<size_t>(c.allocation, 64), 0xEE);
    ScsiOutcome outcome;
    ASSERT_EQ(runScsi(*drive, progress, readTocCommand(buffer.data(), c.allocation, c.startTrack, c.msf, 1000), 1000, outcome),
              ScsiWait::Done);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.transferred, c.transferred);
    const size_t declared = (buffer[0] << 8) | buffer[1];
    EXPECT_EQ(declared + 2, c.startTrack == 1 ? 4u + 8 * 4 : c.transferred) << "the full length, whatever the allocation";
    EXPECT_EQ(buffer[2], 1);
    EXPECT_EQ(buffer[3], 3);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 4, buffer.begin() + 12), c.firstDescriptor);
    if (c.allocation == 12) {
      EXPECT_EQ(buffer[12], 0xEE) << "nothing beyond the allocation";
    }
  }
  // Beyond the lead-out, a read is refused with 5/21/00.
  std::vector<uint8_t> sector(2352);
  ScsiOutcome outcome;
  ASSERT_EQ(runScsi(*drive, progress, readCdCommand(sector.data(), 525, 1, 1000), 1000, outcome), ScsiWait::Done);
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.senseKey(), 5);
  EXPECT_EQ(outcome.asc(), 0x21);
}
