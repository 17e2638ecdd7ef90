// A CD recorder driven through an IScsiDevice: the drive and disc checks before a burn, the CD-RW
// erase, and the steps a burn is made of (write parameters, next writable address, reservation,
// writes with their fallback and waits, cache flush, closing the session, eject). The waits between
// polls go through `Pause`, so the tests run them on a counted clock instead of real time.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "cd/BurnCommands.h"
#include "cd/ScsiDevice.h"
#include "core/Progress.h"
#include "core/TaskResult.h"

namespace tv {

class ISettings;

// Section "CDRecorder".
struct RecorderSettings {
  bool internal = true;    // "Internal": the own burner rather than the system's
  bool eraseCdRw = false;  // "EraseCDRW"
  bool overburn = false;   // "Overburn": no capacity check
  int speed = -1;          // "Speed": "x" units, −1 for the maximum
  int drive = 0;           // "CDDrive"
  bool loadEject = false;  // "CDLoadEject"
};
RecorderSettings readRecorderSettings(ISettings& settings);
void writeRecorderSettings(ISettings& settings, const RecorderSettings& values);

// How a burn step ended; `message` is what the user is shown (empty on Done and Cancelled, and for
// failures the burn reports without a box of its own).
struct BurnOutcome {
  TaskResult result = TaskResult::Done;
  std::string message;
  static BurnOutcome failed(std::string text) { return {TaskResult::Failed, std::move(text)}; }
};

using Pause = std::function<void(uint32_t ms)>;

extern const char* const kDriveNotAccessible;
extern const char* const kNoDiskInDrive;
extern const char* const kCannotWrite;
extern const char* const kNoCdInDrive;
extern const char* const kNoCdRwSupport;
extern const char* const kCdRwNotBlank;
extern const char* const kCdRAlreadyWritten;
extern const char* const kEraseFailed;

constexpr uint32_t kPollMs = 500;
constexpr uint32_t kReadyWaitMs = 30000;
constexpr uint32_t kDiscInfoRetryMs = 5000;
constexpr uint32_t kEraseWaitMs = 240000;
constexpr uint32_t kWriteBusyWaitMs = 60000;
constexpr uint32_t kWriteTimeoutMs = 120000;
constexpr uint32_t kCacheWaitMs = 600000;
constexpr uint32_t kCommandTimeoutMs = 20000;

class Recorder {
 public:
  Recorder(IScsiDevice& drive, IProgress& progress, Pause pause, RecorderSettings settings)
      : drive_(drive), progress_(progress), pause_(std::move(pause)), settings_(settings) {}

  // Loads the tray when asked, waits for the unit, checks that it writes CDs, sets the speed and
  // reads the disc, erasing a written CD-RW when the settings allow it.
  BurnOutcome checkDriveAndDisc();
  BurnOutcome eraseRewritable();

  const DriveCapabilities& capabilities() const { return caps_; }
  const DiscInformation& disc() const { return disc_; }
  uint16_t speedKBps() const { return speedKBps_; }

  // The steps of a burn; false when the drive refused (Cancel shows in cancelled()).
  bool selectWriteParameters(TrackKind kind);
  bool nextWritableAddress(uint32_t& lba);
  bool reserve(uint32_t sectors);
  bool write(uint32_t lba, uint32_t sectors, const uint8_t* data, uint32_t blockBytes);
  bool flushCache();
  bool closeSession();  // close, wait for the lead-in and lead-out, flush
  void ejectIfAsked();
  bool cancelled() const { return cancelled_; }

 private:
  // Runs one command; false when it did not end well (outcome tells how), or was cancelled.
  bool run(const ScsiCommand& command, uint32_t waitMs, ScsiOutcome& outcome);
  // TEST UNIT READY every kPollMs while `keepWaiting` says the unit is on its way, at most `limitMs`.
  bool waitReady(uint32_t limitMs, bool (*keepWaiting)(const ScsiOutcome&), double* creep = nullptr);
  bool readCapabilities();

  IScsiDevice& drive_;
  IProgress& progress_;
  Pause pause_;
  RecorderSettings settings_;
  DriveCapabilities caps_;
  DiscInformation disc_;
  uint8_t mediumType_ = 0;
  uint16_t speedKBps_ = kMaxSpeed;
  bool writeTwelve_ = true;
  bool cancelled_ = false;
};

}  // namespace tv
