// A CD recorder in software, the writing sibling of SimulatedDrive: a blank, appendable or complete
// CD-R or CD-RW of a given capacity in a drive of given capabilities. It answers the commands the
// burner sends (capabilities, write parameters, disc and track information, reservation, writes,
// cache flush, closing, blanking, speed, load and eject) as a drive would: writes are taken only at
// the next writable address, in whole blocks of the size the write parameters chose, within the
// disc (plus a small overburn margin); a reserved track must be filled before the next one or the
// session is closed. Sense codes come on demand, per opcode. What was written can be exported as
// a CUE/BIN (audio tracks) or an .iso (a data track), for the ripper and the ISO readers to check.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "cd/ScsiDevice.h"

namespace tv {

struct RecorderMedium {
  bool present = true;
  bool rewritable = false;
  uint8_t status = 0;           // 0 blank, 1 appendable, 2 complete
  int capacitySeconds = 80 * 60;
};

struct RecorderCapabilities {
  bool writesCdR = true, writesCdRw = true;
  bool trackAtOnceFeature = true;  // GET CONFIGURATION answers feature 0x2D
  bool page5 = true;               // MODE SENSE of the write parameters page works
  uint16_t maxWriteKBps = 52 * 177;
  bool write12 = true;             // false: WRITE(12) is an invalid command
};

struct ScriptedSense {
  uint8_t key, asc, ascq;
};

struct SimulatedTrack {
  uint32_t start = 0;
  uint32_t reserved = 0;     // 0: not reserved (grows as written)
  uint32_t blockBytes = 2352;
  bool audio = true;
  std::vector<uint8_t> bytes;
  uint32_t sectors() const { return static_cast<uint32_t>(bytes.size() / blockBytes); }
};

class SimulatedRecorder final : public IScsiDevice {
 public:
  static constexpr uint32_t kOverburnSectors = 2 * 60 * 75;

  SimulatedRecorder() = default;
  ~SimulatedRecorder() override;

  bool start(const ScsiCommand& command) override;
  ScsiWait wait(IProgress& progress, uint32_t ms, ScsiOutcome& outcome) override;
  void abortAndDrain() override;

  // The next `times` commands of `opcode` end with this sense (before doing anything).
  void failNext(uint8_t opcode, ScriptedSense sense, int times = 1);

  RecorderMedium medium;
  RecorderCapabilities caps;
  int pollsInProgress = 3;        // TEST UNIT READY polls that report 2/04/07 after BLANK or CLOSE
  bool nextWritableValid = true;  // false: track information without a valid next writable address
  uint32_t trackInfoLength = 28;  // bytes of track information the drive answers at most
  uint16_t speedKBps = 0;         // last SET CD SPEED write speed
  std::vector<std::vector<uint8_t>> log;
  std::vector<SimulatedTrack> tracks;
  std::string exportFolder;       // when set: the disc is exported there at each close and at the end

  uint32_t nextWritable() const;
  int writesTaken() const { return writes_; }
  // disc.cue + disc.bin for audio tracks, disc.iso for a data track; false when nothing to export.
  bool exportTo(const std::string& folder) const;

 private:
  void execute(ScsiOutcome& outcome);
  void answer(ScsiOutcome& outcome, const std::vector<uint8_t>& data);
  void modeSense(ScsiOutcome& outcome);
  void modeSelect(ScsiOutcome& outcome);
  void getConfiguration(ScsiOutcome& outcome);
  void discInformation(ScsiOutcome& outcome);
  void trackInformation(ScsiOutcome& outcome);
  void reserve(ScsiOutcome& outcome);
  void write(ScsiOutcome& outcome);
  void close(ScsiOutcome& outcome);
  void blank(ScsiOutcome& outcome);
  bool openTrackUnfilled() const;

  ScsiCommand command_;
  bool pending_ = false;
  std::map<uint8_t, std::deque<ScriptedSense>> scripted_;
  int busyPolls_ = 0;      // TEST UNIT READY answers still "in progress"
  bool parametersSet_ = false;
  bool audioMode_ = true;
  bool multiSession_ = false;
  int writes_ = 0;
};

}  // namespace tv
