#include "cd/SimulatedDrive.h"

#include <algorithm>
#include <cstring>

#include "cd/Mmc.h"
#include "core/Path.h"

namespace tv {

void setSense(ScsiOutcome& outcome, uint8_t key, uint8_t asc, uint8_t ascq) {
  outcome.scsiStatus = 2;
  std::memset(outcome.sense, 0, sizeof outcome.sense);
  outcome.sense[0] = 0x70;
  outcome.sense[2] = key;
  outcome.sense[7] = 6;
  outcome.sense[12] = asc;
  outcome.sense[13] = ascq;
}

std::unique_ptr<SimulatedDrive> SimulatedDrive::open(const std::string& cuePath, std::string& reason) {
  File cue;
  if (!cue.open(cuePath, File::Mode::Read)) {
    reason = "Impossible d'ouvrir la feuille CUE " + cuePath + ".";
    return nullptr;
  }
  int64_t size = cue.size();
  if (size < 0 || size > (1 << 20)) {
    reason = "La feuille CUE " + cuePath + " est illisible.";
    return nullptr;
  }
  std::string text(static_cast<size_t>(size), '\0');
  text.resize(cue.read(text.data(), text.size()));
  std::unique_ptr<SimulatedDrive> drive(new SimulatedDrive);
  if (!parseCueSheet(text, drive->sheet_, reason)) return nullptr;
  // The BIN is named relative to the sheet's folder.
  std::string folder = cuePath.substr(0, cuePath.size() - fileNameOf(cuePath).size());
  std::string binPath = folder + drive->sheet_.binFile;
  if (!drive->bin_.open(binPath, File::Mode::Read)) {
    reason = "Impossible d'ouvrir l'image " + binPath + ".";
    return nullptr;
  }
  const int64_t binBytes = drive->bin_.size();
  if (binBytes <= 0 || binBytes % kSectorBytes != 0 || binBytes / kSectorBytes > 0x7FFFFFFF - 150) {
    reason = "L'image " + binPath + " n'est pas faite de secteurs entiers de 2352 octets.";
    return nullptr;
  }
  drive->leadOut_ = static_cast<int32_t>(binBytes / kSectorBytes);
  if (drive->sheet_.tracks.back().start >= drive->leadOut_) {
    reason = "Une piste de la feuille CUE commence après la fin de l'image.";
    return nullptr;
  }
  return drive;
}

SimulatedDrive::~SimulatedDrive() { abortAndDrain(); }

bool SimulatedDrive::start(const ScsiCommand& command) {
  if (pending_) return false;  // one command at a time, as the seam promises
  log.emplace_back(command.cdb, command.cdb + command.cdbLength);
  command_ = command;
  pending_ = true;
  polls_ = 0;
  return true;
}

ScsiWait SimulatedDrive::wait(IProgress& progress, uint32_t ms, ScsiOutcome& outcome) {
  outcome = ScsiOutcome{};
  if (!pending_) {
    outcome.failedAtTransport = true;
    return ScsiWait::Done;
  }
  const bool hangs = faults.neverComplete == command_.cdb[0];
  uint32_t spent = 0;
  for (;;) {
    if (!hangs && ++polls_ >= faults.pollsToComplete) {
      execute(outcome);
      pending_ = false;
      return ScsiWait::Done;
    }
    if (progress.pump()) return ScsiWait::Cancelled;
    spent += kPollMs;
    if (spent >= ms) return ScsiWait::TimedOut;
  }
}

void SimulatedDrive::abortAndDrain() {
  if (!pending_) return;
  ++aborts;
  // The transfer under way still lands in the buffer before the abort takes effect.
  ScsiOutcome ignored;
  if (faults.neverComplete != command_.cdb[0]) execute(ignored);
  pending_ = false;
}

void SimulatedDrive::execute(ScsiOutcome& outcome) {
  if (faults.noMedium) return setSense(outcome, 2, 0x3A, 0x00);
  if (faults.notReady) return setSense(outcome, 2, 0x04, 0x01);
  if (faults.busyCommands > 0) {
    --faults.busyCommands;
    outcome.scsiStatus = 8;
    return;
  }
  switch (command_.cdb[0]) {
    case 0x00: return;  // TEST UNIT READY
    case 0x43: return readToc(outcome);
    case 0xBE: return readCd(outcome);
    default: return setSense(outcome, 5, 0x20, 0x00);  // invalid command operation code
  }
}

void SimulatedDrive::readToc(ScsiOutcome& outcome) {
  const bool msf = (command_.cdb[1] & 0x02) != 0;
  const uint8_t startTrack = command_.cdb[6];
  const uint32_t allocation = (uint32_t(command_.cdb[7]) << 8) | command_.cdb[8];
  std::vector<uint8_t> answer(4);
  auto descriptor = [&](uint8_t control, uint8_t track, int32_t lba) {
    uint8_t d[8] = {0, control, track, 0};
    if (msf) {
      int32_t a = lba + kLeadInSectors;
      d[5] = static_cast<uint8_t>(a / (60 * 75));
      d[6] = static_cast<uint8_t>(a / 75 % 60);
      d[7] = static_cast<uint8_t>(a % 75);
    } else {
      for (int i = 0; i < 4; ++i) d[4 + i] = static_cast<uint8_t>(uint32_t(lba) >> (24 - 8 * i));
    }
    answer.insert(answer.end(), d, d + 8);
  };
  if (faults.garbageToc) {
    // A plausible header over descriptors whose addresses run backwards and no lead-out.
    for (int i = 0; i < 6; ++i) descriptor(0x10, static_cast<uint8_t>(i + 1), 60000 - 9000 * i);
  } else {
    const int first = sheet_.tracks.front().number, last = sheet_.tracks.back().number;
    if (startTrack > last && startTrack != kLeadOutTrack) return setSense(outcome, 5, 0x24, 0x00);
    for (const CueTrack& t : sheet_.tracks)
      if (t.number >= startTrack && startTrack != kLeadOutTrack) descriptor(t.audio ? 0x10 : 0x14, static_cast<uint8_t>(t.number), t.start);
    descriptor(0x10, kLeadOutTrack, leadOut_);
    answer[2] = static_cast<uint8_t>(first);
    answer[3] = static_cast<uint8_t>(last);
  }
  const size_t dataLength = answer.size() - 2;
  answer[0] = static_cast<uint8_t>(dataLength >> 8);
  answer[1] = static_cast<uint8_t>(dataLength);
  const size_t n = std::min<size_t>({answer.size(), allocation, command_.length});
  if (command_.buffer) std::memcpy(command_.buffer, answer.data(), n);
  outcome.transferred = static_cast<uint32_t>(n);
}

void SimulatedDrive::readCd(ScsiOutcome& outcome) {
  const uint8_t* c = command_.cdb;
  const int64_t lba = static_cast<int32_t>((uint32_t(c[2]) << 24) | (uint32_t(c[3]) << 16) | (uint32_t(c[4]) << 8) | c[5]);
  const uint32_t count = (uint32_t(c[6]) << 16) | (uint32_t(c[7]) << 8) | c[8];
  if (c[9] != 0xF0 && c[9] != 0x10) return setSense(outcome, 5, 0x24, 0x00);
  if (uint64_t(count) * kSectorBytes > command_.length || !command_.buffer) return setSense(outcome, 5, 0x24, 0x00);
  if (lba < 0 || lba + count > leadOut_) return setSense(outcome, 5, 0x21, 0x00);  // beyond the lead-out
  for (int32_t bad : faults.mediumErrors)
    if (bad >= lba && bad < lba + count) return setSense(outcome, 3, 0x11, 0x00);  // unrecovered read error
  if (!bin_.seek(lba * kSectorBytes) || bin_.read(command_.buffer, size_t(count) * kSectorBytes) != size_t(count) * kSectorBytes)
    return setSense(outcome, 3, 0x11, 0x00);
  outcome.transferred = count * kSectorBytes;
}

std::unique_ptr<IScsiDevice> SimulatedDrives::open(int index) {
  if (index < 0 || index >= count()) return nullptr;
  std::string reason;
  return SimulatedDrive::open(cues_[static_cast<size_t>(index)], reason);
}

}  // namespace tv
