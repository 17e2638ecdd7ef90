#include "cd/Recorder.h"

#include <algorithm>

#include "cd/Mmc.h"
#include "settings/Settings.h"

namespace tv {

const char* const kDriveNotAccessible = "The CD drive you have selected cannot be accessed.";
const char* const kNoDiskInDrive = "There appears to be no disk in the drive. Please check and try again.";
const char* const kCannotWrite = "The selected CD-ROM drive cannot write or record CDs. Please select another drive.";
const char* const kNoCdInDrive = "There is no CD in the CD-ROM drive. Please insert a blank CDR and try again.";
const char* const kNoCdRwSupport =
    "The drive you have selected does not support CD-RWs. Please insert a blank CD-R and try again.";
const char* const kCdRwNotBlank =
    "The CD-RW is not blank. To erase it, select the option \"Erase CDRWs if they are not blank\" and try again.";
const char* const kCdRAlreadyWritten =
    "The CD-R you are attempting to use has already been written to and you cannot overwrite it. Please insert "
    "another blank CD-R.";
const char* const kEraseFailed =
    "There was an error erasing the CD-RW. Please try another disk or try using a lower speed.";

namespace {
constexpr const char* kSection = "CDRecorder";
constexpr int kResendLimit = 8;  // times one WRITE is sent again after a fallback or a wait

bool comingReady(const ScsiOutcome& o) { return becomingReady(o) || unitAttention(o); }
bool busy(const ScsiOutcome& o) { return operationInProgress(o) || becomingReady(o); }
}  // namespace

RecorderSettings readRecorderSettings(ISettings& s) {
  RecorderSettings r;
  r.internal = s.readUserBool(kSection, "Internal", true);
  r.eraseCdRw = s.readUserBool(kSection, "EraseCDRW", false);
  r.overburn = s.readUserBool(kSection, "Overburn", false);
  const int32_t speed = s.readUserInt(kSection, "Speed", -1);
  r.speed = speed <= 0 || speed >= 0xFFFF ? -1 : speed;  // −1 may come back as 65535 (uint16)
  r.drive = std::max(0, s.readUserInt(kSection, "CDDrive", 0));
  r.loadEject = s.readUserBool(kSection, "CDLoadEject", false);
  return r;
}

void writeRecorderSettings(ISettings& s, const RecorderSettings& r) {
  s.writeUserBool(kSection, "Internal", r.internal);
  s.writeUserBool(kSection, "EraseCDRW", r.eraseCdRw);
  s.writeUserBool(kSection, "Overburn", r.overburn);
  s.writeUserInt(kSection, "Speed", r.speed);
  s.writeUserInt(kSection, "CDDrive", r.drive);
  s.writeUserBool(kSection, "CDLoadEject", r.loadEject);
}

bool Recorder::run(const ScsiCommand& command, uint32_t waitMs, ScsiOutcome& outcome) {
  if (runScsi(drive_, progress_, command, waitMs, outcome) == ScsiWait::Cancelled) {
    cancelled_ = true;
    return false;
  }
  return outcome.ok();
}

bool Recorder::waitReady(uint32_t limitMs, bool (*keepWaiting)(const ScsiOutcome&), double* creep) {
  for (uint32_t waited = 0;;) {
    ScsiOutcome o;
    if (run(testUnitReady(kCommandTimeoutMs), kCommandTimeoutMs, o)) return true;
    if (cancelled_ || !keepWaiting(o) || waited >= limitMs) return false;
    if (progress_.pump()) {
      cancelled_ = true;
      return false;
    }
    pause_(kPollMs);
    waited += kPollMs;
    if (creep) {
      *creep += (1.0 - *creep) / 240.0;
      progress_.setProgress(*creep);
    }
  }
}

bool Recorder::readCapabilities() {
  uint8_t data[256] = {};
  ScsiOutcome o;
  if (!run(modeSense10(0x2A, data, sizeof data, kCommandTimeoutMs), kCommandTimeoutMs, o)) return false;
  caps_ = parseCapabilitiesPage(data, o.transferred);
  return true;
}

BurnOutcome Recorder::checkDriveAndDisc() {
  progress_.setText(0, "Checking drive and CD");
  ScsiOutcome o;
  if (settings_.loadEject) run(startStopUnit(true, kCommandTimeoutMs), kCommandTimeoutMs, o);
  // A unit that has just been loaded reports that it is becoming ready, or once that its medium
  // changed: both are the normal way to the ready state, not a missing disc.
  if (!waitReady(kReadyWaitMs, comingReady)) return cancelled_ ? BurnOutcome{TaskResult::Cancelled, {}} : BurnOutcome::failed(kNoDiskInDrive);

  uint8_t page5[64] = {};
  if (!run(modeSense10(0x05, page5, sizeof page5, kCommandTimeoutMs), kCommandTimeoutMs, o) || o.transferred < 8)
    return cancelled_ ? BurnOutcome{TaskResult::Cancelled, {}} : BurnOutcome::failed(kCannotWrite);
  mediumType_ = page5[2];
  readCapabilities();
  if (!caps_.writesCdR && !caps_.writesCdRw) {
    uint8_t feature[16] = {};
    const bool answered = run(getConfiguration(0x2D, feature, sizeof feature, kCommandTimeoutMs), kCommandTimeoutMs, o);
    const bool trackAtOnce = answered && o.transferred >= 12 && feature[8] == 0x00 && feature[9] == 0x2D;
    if (!trackAtOnce) return cancelled_ ? BurnOutcome{TaskResult::Cancelled, {}} : BurnOutcome::failed(kCannotWrite);
  }
  speedKBps_ = writeSpeedKBps(settings_.speed, caps_.maxWriteKBps);
  run(setCdSpeed(speedKBps_, kCommandTimeoutMs), kCommandTimeoutMs, o);  // a drive may round or refuse: burn anyway
  if (cancelled_) return {TaskResult::Cancelled, {}};

  uint8_t info[34] = {};
  bool read = run(readDiscInformation(info, sizeof info, kCommandTimeoutMs), kCommandTimeoutMs, o) &&
              parseDiscInformation(info, o.transferred, disc_);
  if (!read && !cancelled_) {
    waitReady(kDiscInfoRetryMs, busy);
    read = !cancelled_ && run(readDiscInformation(info, sizeof info, kCommandTimeoutMs), kCommandTimeoutMs, o) &&
           parseDiscInformation(info, o.transferred, disc_);
  }
  if (cancelled_) return {TaskResult::Cancelled, {}};
  if (!read) {
    ejectIfAsked();
    return BurnOutcome::failed(kNoCdInDrive);
  }
  if (disc_.status != 0) {
    if (!disc_.erasable) {
      ejectIfAsked();
      return BurnOutcome::failed(kCdRAlreadyWritten);
    }
    if (!caps_.writesCdRw) return BurnOutcome::failed(kNoCdRwSupport);
    if (!settings_.eraseCdRw) return BurnOutcome::failed(kCdRwNotBlank);
    BurnOutcome erased = eraseRewritable();
    if (erased.result != TaskResult::Done) return erased;
    // The blank disc's own figures (status, capacity) replace the written one's.
    if (run(readDiscInformation(info, sizeof info, kCommandTimeoutMs), kCommandTimeoutMs, o))
      parseDiscInformation(info, o.transferred, disc_);
    if (cancelled_) return {TaskResult::Cancelled, {}};
  }
  return {};
}

BurnOutcome Recorder::eraseRewritable() {
  progress_.setText(0, "Erasing CD-RW Disk");
  ScsiOutcome o;
  if (!run(blankMinimal(kCommandTimeoutMs), kCommandTimeoutMs, o))
    return cancelled_ ? BurnOutcome{TaskResult::Cancelled, {}} : BurnOutcome::failed(kEraseFailed);
  double creep = 0;
  progress_.setProgress(0);
  if (!waitReady(kEraseWaitMs, busy, &creep))
    return cancelled_ ? BurnOutcome{TaskResult::Cancelled, {}} : BurnOutcome::failed(kEraseFailed);
  return {};
}

bool Recorder::selectWriteParameters(TrackKind kind) {
  auto parameters = writeParameters(kind, mediumType_);
  ScsiOutcome o;
  return run(modeSelect10(parameters.data(), kWriteParametersLength, kCommandTimeoutMs), kCommandTimeoutMs, o);
}

bool Recorder::nextWritableAddress(uint32_t& lba) {
  uint8_t info[28] = {};
  ScsiOutcome o;
  if (!run(readInvisibleTrackInformation(info, sizeof info, kCommandTimeoutMs), kCommandTimeoutMs, o)) return false;
  // Only what the drive both sent and declared counts (the length field excludes itself).
  const uint32_t declared = ((uint32_t(info[0]) << 8) | info[1]) + 2;
  return parseNextWritableAddress(info, std::min(o.transferred, declared), lba);
}

bool Recorder::reserve(uint32_t sectors) {
  ScsiOutcome o;
  return run(reserveTrack(sectors, kCommandTimeoutMs), kCommandTimeoutMs, o);
}

bool Recorder::write(uint32_t lba, uint32_t sectors, const uint8_t* data, uint32_t blockBytes) {
  for (int attempt = 0; attempt <= kResendLimit; ++attempt) {
    ScsiOutcome o;
    if (run(writeCommand(writeTwelve_, lba, sectors, data, blockBytes, kWriteTimeoutMs), kWriteTimeoutMs, o)) return true;
    if (cancelled_) return false;
    // The refused block is sent again, at the same address with the same data.
    if (writeTwelve_ && invalidCommand(o)) {
      writeTwelve_ = false;
      continue;
    }
    if (operationInProgress(o) && waitReady(kWriteBusyWaitMs, busy)) continue;
    return false;
  }
  return false;
}

bool Recorder::flushCache() {
  for (uint32_t waited = 0;;) {
    ScsiOutcome o;
    if (run(synchronizeCache(kCacheWaitMs), kCacheWaitMs, o)) return true;
    if (cancelled_ || !(o.scsiStatus == 2 && o.senseKey() == 2 && o.asc() == 0x04 && o.ascq() == 0x07) ||
        waited >= kCacheWaitMs)
      return false;
    if (progress_.pump()) {
      cancelled_ = true;
      return false;
    }
    pause_(kPollMs);
    waited += kPollMs;
  }
}

bool Recorder::closeSession() {
  progress_.setText(0, "Writing Lead-in/Lead-out");
  ScsiOutcome o;
  if (!run(tv::closeSession(kCommandTimeoutMs), kCommandTimeoutMs, o)) return false;
  double creep = 0;
  if (!waitReady(kEraseWaitMs, busy, &creep)) return false;
  return flushCache();
}

void Recorder::ejectIfAsked() {
  if (!settings_.loadEject) return;
  ScsiOutcome o;
  runScsi(drive_, progress_, startStopUnit(false, kCommandTimeoutMs), kCommandTimeoutMs, o);
}

}  // namespace tv
