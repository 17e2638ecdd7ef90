// The own burner against the simulated recorder: the checks before a burn and their messages, the
// erase, the audio and data burns (what reaches the disc, sector by sector), and the drive's
// refusals the writes must ride out. Waits go through a counted clock, never real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "CdImage.h"
#include "cd/BurnChoices.h"
#include "cd/BurnCommands.h"
#include "cd/CdBurn.h"
#include "cd/CdRead.h"
#include "cd/Mmc.h"
#include "cd/SimulatedDrive.h"
#include "cd/SimulatedRecorder.h"
#include "settings/Settings.h"
#include "cd/IsoImage.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

// Hands out the test's recorder (kept by the test, so it can be looked at after the burn).
class Borrowed final : public IScsiDevice {
 public:
  explicit Borrowed(IScsiDevice& d) : d_(d) {}
  bool start(const ScsiCommand& c) override { return d_.start(c); }
  ScsiWait wait(IProgress& p, uint32_t ms, ScsiOutcome& o) override { return d_.wait(p, ms, o); }
  void abortAndDrain() override { d_.abortAndDrain(); }

 private:
  IScsiDevice& d_;
};

class OneRecorder final : public ICdDrives {
 public:
  explicit OneRecorder(SimulatedRecorder* r) : r_(r) {}
  int count() override { return r_ ? 1 : 0; }
  std::unique_ptr<IScsiDevice> open(int index) override {
    return r_ && index == 0 ? std::make_unique<Borrowed>(*r_) : nullptr;
  }

 private:
  SimulatedRecorder* r_;
};

struct Clock {
  uint64_t ms = 0;
  Pause pause() {
    return [this](uint32_t d) { ms += d; };
  }
};

std::vector<uint8_t> opcodes(const SimulatedRecorder& r) {
  std::vector<uint8_t> ops;
  for (auto& cdb : r.log) ops.push_back(cdb[0]);
  return ops;
}

size_t countOf(const SimulatedRecorder& r, uint8_t op) {
  auto ops = opcodes(r);
  return static_cast<size_t>(std::count(ops.begin(), ops.end(), op));
}

// Stereo 44100 Hz noise of full scale with the most negative 16-bit value, as 16-bit steps.
std::vector<int32_t> cdNoise(int32_t frames, uint32_t seed) {
  std::vector<int32_t> v = tvtest::noise(frames, 2, seed, 524272);
  for (int32_t& s : v) s = (s / 16) * 16;
  if (!v.empty()) v[0] = -524288;
  return v;
}

SourceRef sourceOf(const std::vector<int32_t>& samples, int32_t rate = 44100, int channels = 2,
                   int32_t peak = kPeakCeiling) {
  return SourceRef(new tvtest::VectorSource(rate, channels, samples, peak));
}

// The 16-bit samples of sectors as the disc holds them.
std::vector<int32_t> samplesOf(const std::vector<uint8_t>& bytes) {
  std::vector<int32_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)) * 16;
  return out;
}

BurnOutcome burnAudio(SimulatedRecorder& r, std::vector<SourceRef> tracks, RecorderSettings settings = {},
                      HeadlessProgress* progress = nullptr, Clock* clock = nullptr) {
  OneRecorder drives(&r);
  HeadlessProgress own;
  Clock ownClock;
  return burnAudioCd(drives, progress ? *progress : own, (clock ? *clock : ownClock).pause(), settings, std::move(tracks));
}

class MemoryImage final : public IDataImage {
 public:
  explicit MemoryImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool empty() const override { return bytes_.empty(); }
  bool layout(uint32_t firstSector, std::string&) override {
    first = firstSector;
    return true;
  }
  uint32_t sectorCount() const override { return static_cast<uint32_t>(bytes_.size() / 2048); }
  TaskResult write(ISectorSink& sink, IProgress&, std::string& message) override {
    for (size_t at = 0; at < bytes_.size(); at += 27 * 2048) {
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(27, (bytes_.size() - at) / 2048));
      if (!sink.writeSectors(bytes_.data() + at, n)) {
        message = sink.failureMessage();
        return TaskResult::Failed;
      }
    }
    return TaskResult::Done;
  }
  uint32_t first = 99;

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> imageBytes(uint32_t sectors) {
  std::vector<uint8_t> b(size_t(sectors) * 2048);
  uint32_t x = 12345;
  for (uint8_t& c : b) c = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 16);
  return b;
}

}  // namespace

TEST(BurnCommands, WriteParametersPageAndCommandBlocks) {
  auto audio = writeParameters(TrackKind::Audio, 0x10);
  auto data = writeParameters(TrackKind::Data, 0x20);
  std::vector<uint8_t> audioHead(audio.begin(), audio.begin() + 16), dataHead(data.begin(), data.begin() + 16);
  EXPECT_EQ(audioHead, (std::vector<uint8_t>{0, 0, 0x10, 0, 0, 0, 0, 0, 0x05, 0x32, 0x41, 0x40, 0x00, 0, 0, 0}));
  EXPECT_EQ(dataHead, (std::vector<uint8_t>{0, 0, 0x20, 0, 0, 0, 0, 0, 0x05, 0x32, 0x01, 0x06, 0x08, 0, 0, 0}));
  for (auto* p : {&audio, &data}) {
    EXPECT_EQ((*p)[8 + 14], 0x00);
    EXPECT_EQ((*p)[8 + 15], 0x96);
    for (size_t i = 8 + 16; i < p->size(); ++i) EXPECT_EQ((*p)[i], 0) << i;
  }
  uint8_t buf[60] = {};
  struct Case {
    ScsiCommand c;
    std::vector<uint8_t> cdb;
  } cases[] = {
      {modeSelect10(buf, 60, 1), {0x55, 0x10, 0, 0, 0, 0, 0, 0x00, 0x3C, 0}},
      {readInvisibleTrackInformation(buf, 28, 1), {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 28, 0}},
      {reserveTrack(300, 1), {0x53, 0, 0, 0, 0, 0, 0, 0x01, 0x2C, 0}},
      {closeSession(1), {0x5B, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0}},
      {blankMinimal(1), {0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {writeCommand(true, 0x010203, 27, buf, 2352, 1), {0xAA, 0, 0, 0x01, 0x02, 0x03, 0, 0, 0, 27, 0, 0}},
      {writeCommand(false, 0x010203, 27, buf, 2352, 1), {0x2A, 0, 0, 0x01, 0x02, 0x03, 0, 0, 27, 0}},
      {setCdSpeed(4071, 1), {0xBB, 0, 0xFF, 0xFF, 0x0F, 0xE7, 0, 0, 0, 0, 0, 0}},
      {startStopUnit(true, 1), {0x1B, 0, 0, 0, 0x03, 0}},
      {startStopUnit(false, 1), {0x1B, 0, 0, 0, 0x02, 0}},
  };
  for (const Case& k : cases) EXPECT_EQ(std::vector<uint8_t>(k.c.cdb, k.c.cdb + k.c.cdbLength), k.cdb);
  EXPECT_EQ(writeCommand(true, 0, 27, buf, 2352, 1).length, 27u * 2352);
}

TEST(BurnCommands, WriteSpeedIsLimitedByTheDrive) {
  struct Case {
    int speed;
    uint16_t max, kbps;
  } cases[] = {{52, 4234, 23 * 177}, {4, 52 * 177, 4 * 177}, {-1, 4234, 0xFFFF}, {0xFFFF, 4234, 0xFFFF}, {1, 100, 177}};
  for (const Case& c : cases) EXPECT_EQ(writeSpeedKBps(c.speed, c.max), c.kbps) << c.speed << " " << c.max;

  SimulatedRecorder r;
  r.caps.maxWriteKBps = 4234;
  RecorderSettings s;
  s.speed = 52;
  ASSERT_EQ(burnAudio(r, {sourceOf(cdNoise(588, 1))}, s).result, TaskResult::Done);
  EXPECT_EQ(r.speedKBps, 4071);
}

TEST(BurnCommands, RecorderSettingsLiveInTheirSection) {
  MemorySettings store;
  RecorderSettings s;
  s.internal = false;
  s.eraseCdRw = true;
  s.overburn = true;
  s.speed = 16;
  s.drive = 2;
  s.loadEject = true;
  writeRecorderSettings(store, s);
  EXPECT_EQ(store.readUserInt("CDRecorder", "Speed", 0), 16);
  EXPECT_TRUE(store.readUserBool("CDRecorder", "EraseCDRW", false));
  RecorderSettings back = readRecorderSettings(store);
  EXPECT_EQ(back.internal, false);
  EXPECT_EQ(back.overburn, true);
  EXPECT_EQ(back.drive, 2);
  EXPECT_EQ(back.loadEject, true);
  store.writeUserInt("CDRecorder", "Speed", 65535);  // the maximum as an unsigned 16-bit value
  EXPECT_EQ(readRecorderSettings(store).speed, -1);
}

// Every check: what the drive or disc does, the result and the message, and no write after a
// failed check.
TEST(BurnCheck, EachDriveAndDiscStateGivesItsMessage) {
  struct Case {
    const char* what;
    std::function<void(SimulatedRecorder&, RecorderSettings&)> arrange;
    TaskResult result;
    const char* message;
  } cases[] = {
      {"no medium", [](SimulatedRecorder& r, RecorderSettings&) { r.medium.present = false; }, TaskResult::Failed,
       "There appears to be no disk in the drive. Please check and try again."},
      {"becoming ready for 10 s", [](SimulatedRecorder& r, RecorderSettings&) { r.failNext(0x00, {2, 4, 1}, 20); },
       TaskResult::Done, ""},
      {"never ready", [](SimulatedRecorder& r, RecorderSettings&) { r.failNext(0x00, {2, 4, 1}, 1000); },
       TaskResult::Failed, "There appears to be no disk in the drive. Please check and try again."},
      {"medium changed after a load",
       [](SimulatedRecorder& r, RecorderSettings& s) {
         s.loadEject = true;
         r.failNext(0x00, {6, 0x28, 0}, 1);
         r.failNext(0x00, {2, 4, 1}, 3);
       },
       TaskResult::Done, ""},
      {"reset after power on", [](SimulatedRecorder& r, RecorderSettings&) { r.failNext(0x00, {6, 0x29, 0}, 1); },
       TaskResult::Done, ""},
      {"hardware error", [](SimulatedRecorder& r, RecorderSettings&) { r.failNext(0x00, {4, 0x44, 0}, 1); },
       TaskResult::Failed, "There appears to be no disk in the drive. Please check and try again."},
      {"no write parameters page", [](SimulatedRecorder& r, RecorderSettings&) { r.caps.page5 = false; },
       TaskResult::Failed, "The selected CD-ROM drive cannot write or record CDs. Please select another drive."},
      {"no write bits, no track at once",
       [](SimulatedRecorder& r, RecorderSettings&) {
         r.caps.writesCdR = r.caps.writesCdRw = false;
         r.caps.trackAtOnceFeature = false;
       },
       TaskResult::Failed, "The selected CD-ROM drive cannot write or record CDs. Please select another drive."},
      {"no write bits but track at once",
       [](SimulatedRecorder& r, RecorderSettings&) { r.caps.writesCdR = r.caps.writesCdRw = false; }, TaskResult::Done,
       ""},
      {"disc information fails once", [](SimulatedRecorder& r, RecorderSettings&) { r.failNext(0x51, {2, 4, 1}, 1); },
       TaskResult::Done, ""},
      {"disc information fails twice", [](SimulatedRecorder& r, RecorderSettings&) { r.failNext(0x51, {2, 0x3A, 0}, 2); },
       TaskResult::Failed, "There is no CD in the CD-ROM drive. Please insert a blank CDR and try again."},
      {"written CD-R", [](SimulatedRecorder& r, RecorderSettings&) { r.medium.status = 2; }, TaskResult::Failed,
       "The CD-R you are attempting to use has already been written to and you cannot overwrite it. Please insert "
       "another blank CD-R."},
      {"appendable CD-R", [](SimulatedRecorder& r, RecorderSettings&) { r.medium.status = 1; }, TaskResult::Failed,
       "The CD-R you are attempting to use has already been written to and you cannot overwrite it. Please insert "
       "another blank CD-R."},
      {"written CD-RW in a CD-R writer",
       [](SimulatedRecorder& r, RecorderSettings& s) {
         r.medium = {true, true, 2, 4440};
         r.caps.writesCdRw = false;
         s.eraseCdRw = true;
       },
       TaskResult::Failed, "The drive you have selected does not support CD-RWs. Please insert a blank CD-R and try again."},
      {"written CD-RW, erasing off", [](SimulatedRecorder& r, RecorderSettings&) { r.medium = {true, true, 2, 4440}; },
       TaskResult::Failed,
       "The CD-RW is not blank. To erase it, select the option \"Erase CDRWs if they are not blank\" and try again."},
      {"written CD-RW, erasing on",
       [](SimulatedRecorder& r, RecorderSettings& s) {
         r.medium = {true, true, 2, 4440};
         s.eraseCdRw = true;
       },
       TaskResult::Done, ""},
      {"erase refused",
       [](SimulatedRecorder& r, RecorderSettings& s) {
         r.medium = {true, true, 2, 4440};
         s.eraseCdRw = true;
         r.failNext(0xA1, {3, 0x0C, 0}, 1);
       },
       TaskResult::Failed, "There was an error erasing the CD-RW. Please try another disk or try using a lower speed."},
      {"erase that never ends",
       [](SimulatedRecorder& r, RecorderSettings& s) {
         r.medium = {true, true, 2, 4440};
         s.eraseCdRw = true;
         r.pollsInProgress = 100000;
       },
       TaskResult::Failed, "There was an error erasing the CD-RW. Please try another disk or try using a lower speed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatedRecorder r;
    RecorderSettings s;
    c.arrange(r, s);
    Clock clock;
    HeadlessProgress progress;
    BurnOutcome out = burnAudio(r, {sourceOf(cdNoise(2000, 3))}, s, &progress, &clock);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.message, c.message);
    if (c.result == TaskResult::Failed) {
      EXPECT_EQ(r.writesTaken(), 0);
      EXPECT_EQ(countOf(r, 0x53), 0u);
    } else {
      EXPECT_EQ(r.tracks.size(), 1u);
    }
    // The waits are bounded: 30 s for the unit, 5 s for the disc, 240 s for an erase.
    EXPECT_LE(clock.ms, 30000u + 5000u + 240000u + 240000u);
  }
  OneRecorder none(nullptr);
  HeadlessProgress progress;
  EXPECT_EQ(burnAudioCd(none, progress, Clock().pause(), {}, {}).message, "The CD drive you have selected cannot be accessed.");
}

TEST(BurnCheck, TheUnitIsPolledEveryHalfSecondForThirtySeconds) {
  SimulatedRecorder r;
  r.failNext(0x00, {2, 4, 1}, 1000);
  Clock clock;
  HeadlessProgress progress;
  burnAudio(r, {sourceOf(cdNoise(10, 1))}, {}, &progress, &clock);
  EXPECT_EQ(clock.ms, 30000u);
  EXPECT_EQ(countOf(r, 0x00), 61u);
}

TEST(BurnCheck, ErasingBlanksMinimallyAndCreepsTowardsTheEnd) {
  SimulatedRecorder r;
  r.medium = {true, true, 2, 4440};
  r.pollsInProgress = 10;
  RecorderSettings s;
  s.eraseCdRw = true;
  HeadlessProgress progress;
  std::vector<double> steps;
  progress.onProgress = [&](double f) { steps.push_back(f); };
  Clock clock;
  ASSERT_EQ(burnAudio(r, {sourceOf(cdNoise(100, 1))}, s, &progress, &clock).result, TaskResult::Done);
  auto blank = std::find_if(r.log.begin(), r.log.end(), [](auto& c) { return c[0] == 0xA1; });
  ASSERT_NE(blank, r.log.end());
  EXPECT_EQ((*blank)[1], 0x11);
  ASSERT_GE(steps.size(), 11u);
  EXPECT_DOUBLE_EQ(steps[1], 1.0 / 240);
  EXPECT_DOUBLE_EQ(steps[2], 1.0 / 240 + (1 - 1.0 / 240) / 240);
}

// Two tracks burnt and exported as CUE/BIN; the ripper reads back each track's samples exactly,
// padded with silence to whole sectors and, for the 2-second track, to 300 sectors.
TEST(BurnAudio, TracksReachTheDiscExactlyAndTheRipperReadsThemBack) {
  const std::vector<int32_t> two = cdNoise(2 * 44100, 7), odd = cdNoise(300 * 588 + 101, 8);
  SimulatedRecorder r;
  ASSERT_EQ(burnAudio(r, {sourceOf(two), sourceOf(odd)}).result, TaskResult::Done);
  ASSERT_EQ(r.tracks.size(), 2u);
  EXPECT_EQ(r.tracks[0].sectors(), 300u);
  EXPECT_EQ(r.tracks[1].start, 300u);
  EXPECT_EQ(r.tracks[1].sectors(), 301u);
  EXPECT_EQ(r.medium.status, 1);  // the audio session leaves the disc open for another session
  ScratchDir dir;
  ASSERT_TRUE(r.exportTo(dir.path()));
  std::string reason;
  auto drive = SimulatedDrive::open(dir.file("disc.cue"), reason);
  ASSERT_TRUE(drive) << reason;
  HeadlessProgress progress;
  DiscRecord disc;
  ASSERT_EQ(readTableOfContents(*drive, progress, disc), TaskResult::Done);
  ASSERT_EQ(disc.tracks.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    tvtest::VectorSink sink(44100, 2);
    ASSERT_EQ(ripTrack(*drive, progress, disc, i, sink), TaskResult::Done);
    const std::vector<int32_t>& in = i == 0 ? two : odd;
    std::vector<int32_t> want = in;
    want.resize(size_t(r.tracks[i].sectors()) * 588 * 2, 0);
    EXPECT_EQ(sink.samples, want) << "track " << i + 1;
  }
  // Each chunk: at most 27 sectors, at the next address, WRITE(12).
  uint32_t next = 0;
  for (auto& cdb : r.log)
    if (cdb[0] == 0xAA) {
      const uint32_t lba = (cdb[2] << 24) | (cdb[3] << 16) | (cdb[4] << 8) | cdb[5];
      const uint32_t n = (cdb[6] << 24) | (cdb[7] << 16) | (cdb[8] << 8) | cdb[9];
      EXPECT_EQ(lba, next);
      EXPECT_LE(n, 27u);
      next = lba + n;
    }
  EXPECT_EQ(next, 601u);
}

TEST(BurnAudio, SourcesAreAdaptedToCdFormatAndLimited) {
  // A mono 22050 Hz source beyond the 16-bit range: stereo at 44100 Hz, every sample within range.
  std::vector<int32_t> loud(22050, 0);
  for (size_t i = 0; i < loud.size(); ++i) loud[i] = (i / 50 % 2) ? 900000 : -900000;
  SimulatedRecorder r;
  ASSERT_EQ(burnAudio(r, {sourceOf(loud, 22050, 1, 0x7FFFFFFF)}).result, TaskResult::Done);
  ASSERT_EQ(r.tracks.size(), 1u);
  EXPECT_EQ(r.tracks[0].sectors(), 300u);  // 1 s of audio still reserves 300 sectors
  std::vector<int32_t> got = samplesOf(r.tracks[0].bytes);
  int32_t peak = 0;
  for (size_t i = 0; i < 44100 * 2; i += 2) {
    EXPECT_EQ(got[i], got[i + 1]);
    peak = std::max(peak, std::abs(got[i]));
  }
  EXPECT_GT(peak, 400000);
}

// The drive's refusals a write must ride out: the refused block is sent again, so nothing goes
// missing; failures end with the session closed and no success reported.
TEST(BurnAudio, RefusedWritesAreSentAgainAndFailuresAreReported) {
  const std::vector<int32_t> samples = cdNoise(400 * 588, 11);
  struct Case {
    const char* what;
    std::function<void(SimulatedRecorder&)> arrange;
    TaskResult result;
    bool complete;
  } cases[] = {
      {"WRITE(12) unknown", [](SimulatedRecorder& r) { r.caps.write12 = false; }, TaskResult::Done, true},
      {"WRITE(12) field refused", [](SimulatedRecorder& r) { r.failNext(0xAA, {5, 0x24, 0}, 1); }, TaskResult::Done, true},
      {"long write in progress", [](SimulatedRecorder& r) { r.failNext(0xAA, {2, 4, 8}, 3); }, TaskResult::Done, true},
      {"format in progress", [](SimulatedRecorder& r) { r.failNext(0xAA, {2, 4, 4}, 1); }, TaskResult::Done, true},
      {"medium error", [](SimulatedRecorder& r) { r.failNext(0xAA, {3, 0x0C, 0}, 1); }, TaskResult::Failed, false},
      {"no valid next writable address", [](SimulatedRecorder& r) { r.nextWritableValid = false; }, TaskResult::Failed,
       false},
      {"track information cut short", [](SimulatedRecorder& r) { r.trackInfoLength = 8; }, TaskResult::Failed, false},
      {"write parameters refused", [](SimulatedRecorder& r) { r.failNext(0x55, {5, 0x26, 0}, 1); }, TaskResult::Failed,
       false},
      {"cache flush fails", [](SimulatedRecorder& r) { r.failNext(0x35, {3, 0x0C, 0}, 1); }, TaskResult::Failed, true},
      {"cache flush in progress", [](SimulatedRecorder& r) { r.failNext(0x35, {2, 4, 7}, 4); }, TaskResult::Done, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatedRecorder r;
    c.arrange(r);
    BurnOutcome out = burnAudio(r, {sourceOf(samples)});
    EXPECT_EQ(out.result, c.result);
    if (c.result == TaskResult::Failed) {
      EXPECT_FALSE(out.message.empty());
    }
    if (c.complete) {
      ASSERT_EQ(r.tracks.size(), 1u);
      std::vector<int32_t> got = samplesOf(r.tracks[0].bytes);
      EXPECT_TRUE(got == samples);
    }
    if (c.result == TaskResult::Failed && c.complete) {
      EXPECT_EQ(countOf(r, 0x5B), 1u);  // still closed
    }
    if (!c.complete) {
      EXPECT_EQ(r.writesTaken(), 0);
    }
  }
}

TEST(BurnAudio, CapacityIsCheckedUnlessOverburning) {
  SimulatedRecorder r;
  r.medium.capacitySeconds = 10;
  const std::vector<int32_t> eleven = cdNoise(11 * 44100 + 500, 4);
  BurnOutcome out = burnAudio(r, {sourceOf(eleven)});
  EXPECT_EQ(out.result, TaskResult::Failed);
  EXPECT_EQ(out.message,
            "The CD has a capacity of 0:10 minutes and you are trying to write 0:11 minutes. Please insert a larger "
            "capacity CD or try fewer tracks.");
  EXPECT_EQ(r.writesTaken(), 0);
  RecorderSettings s;
  s.overburn = true;
  SimulatedRecorder over;
  over.medium.capacitySeconds = 10;
  ASSERT_EQ(burnAudio(over, {sourceOf(eleven)}, s).result, TaskResult::Done);
  EXPECT_TRUE(samplesOf(over.tracks[0].bytes) == [&] {
    auto w = eleven;
    w.resize(size_t(over.tracks[0].sectors()) * 588 * 2);
    return w;
  }());
}

TEST(BurnAudio, CancelLeavesTheDiscAsWritten) {
  SimulatedRecorder r;
  HeadlessProgress progress;
  progress.cancelWhen = [&](int) { return r.writesTaken() >= 3; };
  EXPECT_EQ(burnAudio(r, {sourceOf(cdNoise(400 * 588, 5))}, {}, &progress).result, TaskResult::Cancelled);
  EXPECT_EQ(r.writesTaken(), 3);
  EXPECT_EQ(countOf(r, 0x5B), 0u);
}

TEST(BurnData, TheImageIsWrittenFromTheNextWritableAddress) {
  const std::vector<uint8_t> bytes = imageBytes(100);
  SimulatedRecorder r;
  r.caps.write12 = false;
  OneRecorder drives(&r);
  HeadlessProgress progress;
  MemoryImage image(bytes);
  BurnOutcome out = burnDataCd(drives, progress, Clock().pause(), {}, image);
  ASSERT_EQ(out.result, TaskResult::Done) << out.message;
  EXPECT_EQ(image.first, 0u);
  ASSERT_EQ(r.tracks.size(), 1u);
  EXPECT_FALSE(r.tracks[0].audio);
  EXPECT_TRUE(r.tracks[0].bytes == bytes);
  EXPECT_EQ(r.medium.status, 2);
  ScratchDir dir;
  ASSERT_TRUE(r.exportTo(dir.path()));
  EXPECT_EQ(tvtest::readFileBytes(dir.file("disc.iso")), bytes);

  struct Case {
    const char* what;
    int capacitySeconds;
    std::vector<uint8_t> bytes;
    std::function<void(SimulatedRecorder&)> arrange;
    std::string message;
  } cases[] = {
      {"too small a disc", 1, bytes, [](SimulatedRecorder&) {},
       "The CD has a capacity of 0.15Mb and you are trying to write 0.20Mb. Please insert a larger capacity CD or "
       "try fewer tfiles."},
      {"no files", 4440, {}, [](SimulatedRecorder&) {}, "CD Write failed because there are no files to write."},
      {"a written CD-R", 4440, bytes, [](SimulatedRecorder& s) { s.medium.status = 2; },
       "The CD-R you are attempting to use has already been written to and you cannot overwrite it. Please insert "
       "another blank CD-R."},
      {"no valid next writable address", 4440, bytes, [](SimulatedRecorder& s) { s.nextWritableValid = false; },
       kBurnWriteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatedRecorder small;
    small.medium.capacitySeconds = c.capacitySeconds;
    c.arrange(small);
    OneRecorder smallDrives(&small);
    MemoryImage smallImage(c.bytes);
    out = burnDataCd(smallDrives, progress, Clock().pause(), {}, smallImage);
    EXPECT_EQ(out.result, TaskResult::Failed);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(small.writesTaken(), 0);
  }
}

// Files and folders burnt as an ISO image: the disc holds exactly the image file of the same tree.
TEST(BurnData, AnIsoTreeOnTheDiscEqualsItsImageFile) {
  ScratchDir dir;
  const std::string tree = dir.file("tree");
  std::filesystem::create_directories(tree + "/sous dossier/plus bas");
  tvtest::writeFileBytes(tree + "/lisez-moi.txt", std::vector<uint8_t>{'h', 'i'});
  tvtest::writeFileBytes(tree + "/sous dossier/plus bas/grand.bin", imageBytes(3));
  tvtest::writeFileBytes(tree + "/vide", {});
  FixedIsoClock clock(1700000000, 60);
  SimulatedRecorder r;
  OneRecorder drives(&r);
  HeadlessProgress progress;
  auto image = isoDataImage({tree}, "Essai 1", clock);
  BurnOutcome out = burnDataCd(drives, progress, Clock().pause(), {}, *image);
  ASSERT_EQ(out.result, TaskResult::Done) << out.message;
  ASSERT_EQ(r.tracks.size(), 1u);

  IsoLayout layout;
  std::string message;
  ASSERT_EQ(layout.build({{tree}, "Essai 1", 0}, clock, message), IsoBuildStatus::Ok) << message;
  MemorySectorSink sink;
  ASSERT_EQ(writeIsoImage(layout, sink, progress, message), TaskResult::Done) << message;
  EXPECT_TRUE(r.tracks[0].bytes == sink.bytes);
  EXPECT_EQ(r.tracks[0].bytes.size(), size_t(layout.totalSectors()) * 2048);
}

TEST(BurnChoices, SpeedListFileListAndTheSystemBurner) {
  std::vector<std::string> labels;
  for (size_t i = 0; i < burnSpeeds().size(); ++i) labels.push_back(burnSpeedLabel(i));
  EXPECT_EQ(labels, (std::vector<std::string>{"[MAX]", "1x", "2x", "4x", "6x", "8x", "10x", "12x", "16x", "20x", "24x",
                                              "32x", "40x", "52x"}));
  struct {
    int speed;
    size_t row;
  } rows[] = {{-1, 0}, {0xFFFF, 0}, {1, 1}, {52, 13}, {48, 12}, {3, 2}, {100, 13}};
  for (auto r : rows) EXPECT_EQ(burnSpeedIndex(r.speed), r.row) << r.speed;

  std::vector<std::string> paths;
  EXPECT_TRUE(addBurnPath(paths, "C:\\Musique\\"));
  EXPECT_FALSE(addBurnPath(paths, "C:\\Musique"));
  EXPECT_FALSE(addBurnPath(paths, "   "));
  EXPECT_TRUE(addBurnPath(paths, "C:\\"));
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\Musique", "C:\\"}));
  DataBurnRequest request;
  EXPECT_EQ(dataBurnRequestProblem(request), "CD Write failed because there are no files to write.");
  request.paths = paths;
  request.toIsoFile = true;
  EXPECT_EQ(dataBurnRequestProblem(request), kNoIsoFileName);
  request.isoPath = "x.iso";
  EXPECT_EQ(dataBurnRequestProblem(request), "");

  // Without the system's component the own burner is used; choosing the system burner anyway
  // reports that there is no recordable drive, and nothing is written.
  RecorderSettings system;
  system.internal = false;
  EXPECT_TRUE(effectiveSettings(system, false).internal);
  EXPECT_FALSE(effectiveSettings(system, true).internal);
  SimulatedRecorder r;
  OneRecorder drives(&r);
  HeadlessProgress progress;
  BurnOutcome out = runAudioBurn(system, false, drives, progress, Clock().pause(), {sourceOf(cdNoise(588, 1))});
  EXPECT_EQ(out.result, TaskResult::Failed);
  EXPECT_EQ(out.message, "No recordable CD detected");
  EXPECT_TRUE(r.log.empty());
}

TEST(BurnChoices, AnIsoImageFileOfTheChosenFiles) {
  ScratchDir dir;
  tvtest::writeFileBytes(dir.file("un.txt"), imageBytes(1));
  DataBurnRequest request;
  request.paths = {dir.file("un.txt")};
  request.label = "essai";
  request.toIsoFile = true;
  request.isoPath = dir.file("sortie.iso");
  HeadlessProgress progress;
  FixedIsoClock clock(1700000000, 0);
  BurnOutcome out = writeIsoImageFile(request, clock, progress);
  ASSERT_EQ(out.result, TaskResult::Done) << out.message;
  const std::vector<uint8_t> iso = tvtest::readFileBytes(request.isoPath);
  ASSERT_GT(iso.size(), 19u * 2048);
  EXPECT_EQ(std::string(iso.begin() + 16 * 2048 + 1, iso.begin() + 16 * 2048 + 6), "CD001");
  request.paths.clear();
  EXPECT_EQ(writeIsoImageFile(request, clock, progress).message, "CD Write failed because there are no files to write.");
}

TEST(BurnCheck, LoadBeforeEjectAfterAndCancelWhileWaiting) {
  SimulatedRecorder r;
  RecorderSettings s;
  s.loadEject = true;
  r.medium.present = false;  // the tray is out: the load brings the disc in
  ASSERT_EQ(burnAudio(r, {sourceOf(cdNoise(588, 2))}, s).result, TaskResult::Done);
  ASSERT_GE(r.log.size(), 2u);
  EXPECT_EQ(r.log.front(), (std::vector<uint8_t>{0x1B, 0, 0, 0, 0x03, 0}));
  EXPECT_EQ(r.log.back(), (std::vector<uint8_t>{0x1B, 0, 0, 0, 0x02, 0}));
  EXPECT_FALSE(r.medium.present);

  SimulatedRecorder waiting;
  waiting.failNext(0x00, {2, 4, 1}, 1000);
  HeadlessProgress progress;
  progress.cancelWhen = [](int pumps) { return pumps >= 3; };
  BurnOutcome out = burnAudio(waiting, {sourceOf(cdNoise(588, 2))}, {}, &progress);
  EXPECT_EQ(out.result, TaskResult::Cancelled);
  EXPECT_EQ(out.message, "");
  EXPECT_EQ(waiting.writesTaken(), 0);
  EXPECT_EQ(countOf(waiting, 0x00), 3u);
}
