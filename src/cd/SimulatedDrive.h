// A CD drive in software: it serves a CUE/BIN image (audio and raw data tracks) through the same
// IScsiDevice seam as the Windows pass-through device, so the unit tests, trelvox-cli and the
// editor's test build (never the shipping editor) drive the real CD code with it. It answers
// TEST UNIT READY, READ TOC (format 0, LBA or MSF, from a start track, cut to the allocation length
// while reporting the full length) and READ CD (2352-byte sectors); anything else is an illegal
// request. Faults come on demand, and it logs every command block it received.
//
// Commands complete after a number of polls of wait(), each poll standing for kPollMs of the
// device's time (no real waiting); data reach the caller's buffer only at completion — also when a
// command is abandoned (abortAndDrain, or the drive's end), as a driver still finishing a transfer
// would, so a caller that released a buffer too early writes into freed memory under the sanitizer.
// The later burner extends it as a recorder.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cd/CueSheet.h"
#include "cd/ScsiDevice.h"
#include "core/File.h"

namespace tv {

struct SimulatedFaults {
  std::set<int32_t> mediumErrors;  // READ CD over any of these LBAs: 3/11/00
  bool notReady = false;           // every command: 2/04/01 (becoming ready)
  bool noMedium = false;           // every command: 2/3A/00
  int busyCommands = 0;            // the next n commands end with status 8 (busy)
  bool garbageToc = false;         // READ TOC answers bytes that are no table of contents
  int neverComplete = -1;          // opcode of a command that never completes (−1: none)
  int pollsToComplete = 1;
};

class SimulatedDrive final : public IScsiDevice {
 public:
  static constexpr uint32_t kPollMs = 100;

  // Opens the sheet and its BIN (beside the sheet); null with a French reason when unusable.
  static std::unique_ptr<SimulatedDrive> open(const std::string& cuePath, std::string& reason);
  ~SimulatedDrive() override;

  bool start(const ScsiCommand& command) override;
  ScsiWait wait(IProgress& progress, uint32_t ms, ScsiOutcome& outcome) override;
  void abortAndDrain() override;

  bool pending() const { return pending_; }
  int32_t leadOut() const { return leadOut_; }
  const CueSheet& sheet() const { return sheet_; }

  SimulatedFaults faults;
  std::vector<std::vector<uint8_t>> log;  // every command block, in order
  int aborts = 0;                         // abortAndDrain calls that found a command outstanding

 private:
  SimulatedDrive() = default;
  void execute(ScsiOutcome& outcome);  // carries out the pending command into its buffer
  void readToc(ScsiOutcome& outcome);
  void readCd(ScsiOutcome& outcome);

  CueSheet sheet_;
  File bin_;
  int32_t leadOut_ = 0;
  ScsiCommand command_;
  bool pending_ = false;
  int polls_ = 0;
};

// The simulated drives of the test build and trelvox-cli: one drive per CUE sheet.
class SimulatedDrives final : public ICdDrives {
 public:
  explicit SimulatedDrives(std::vector<std::string> cuePaths) : cues_(std::move(cuePaths)) {}
  int count() override { return static_cast<int>(cues_.size()); }
  std::unique_ptr<IScsiDevice> open(int index) override;

 private:
  std::vector<std::string> cues_;
};

// Sense data as a drive reports it (fixed format, 14 bytes).
void setSense(ScsiOutcome& outcome, uint8_t key, uint8_t asc, uint8_t ascq);

}  // namespace tv
