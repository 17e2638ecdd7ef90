// The seam between the CD code and a drive: SCSI-MMC command blocks go in, data and sense come
// back. The Windows pass-through device (cd/win32/), the simulated drive over a CUE/BIN image
// (SimulatedDrive.h) and, later, the burner all speak it. One command is outstanding at a time:
// start() it, then wait() for it — pumping the progress, so a dialog stays responsive — and, when
// giving up on it, abortAndDrain() before its buffer is released: a driver may still be writing
// into the buffer of a command that timed out or was cancelled.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/Progress.h"

namespace tv {

enum class ScsiDirection : uint8_t { None, In, Out };

struct ScsiCommand {
  uint8_t cdb[16] = {};
  uint8_t cdbLength = 0;
  ScsiDirection direction = ScsiDirection::None;
  uint8_t* buffer = nullptr;
  uint32_t length = 0;
  // The device's own time-out for this command: never shorter than the wait the caller means to
  // make, so a slow command (a cache flush while burning) is not cut short under the caller.
  uint32_t timeoutMs = 0;
};

enum class ScsiWait : uint8_t { Done, Cancelled, TimedOut };

struct ScsiOutcome {
  uint8_t scsiStatus = 0;   // 0 good, 2 check condition, 8 busy
  uint8_t sense[14] = {};   // fixed-format sense data when scsiStatus is 2
  uint32_t transferred = 0; // bytes actually moved
  bool failedAtTransport = false;  // the request never reached the drive or the driver refused it
  bool ok() const { return !failedAtTransport && scsiStatus == 0; }
  uint8_t senseKey() const { return sense[2] & 0x0F; }
  uint8_t asc() const { return sense[12]; }
  uint8_t ascq() const { return sense[13]; }
};

class IScsiDevice {
 public:
  virtual ~IScsiDevice() = default;
  // False when the command failed at once (then there is nothing to wait for).
  virtual bool start(const ScsiCommand& command) = 0;
  // Waits at most `ms` for the started command, pumping `progress`; on Done, `outcome` tells how it
  // ended. Cancelled and TimedOut leave the command outstanding: call abortAndDrain().
  virtual ScsiWait wait(IProgress& progress, uint32_t ms, ScsiOutcome& outcome) = 0;
  // Cancels the outstanding command, if any, and returns only when the device no longer touches
  // its buffer.
  virtual void abortAndDrain() = 0;
};

// The CD drives of this machine (or of a test), in a fixed order; open(i) for 0 ≤ i < count().
class ICdDrives {
 public:
  virtual ~ICdDrives() = default;
  virtual int count() = 0;
  virtual std::unique_ptr<IScsiDevice> open(int index) = 0;
};

// Start, then wait; a wait that does not end in Done is abandoned cleanly (abortAndDrain).
ScsiWait runScsi(IScsiDevice& device, IProgress& progress, const ScsiCommand& command, uint32_t waitMs,
                 ScsiOutcome& outcome);

}  // namespace tv
