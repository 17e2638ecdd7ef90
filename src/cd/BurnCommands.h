// The SCSI multimedia command blocks of the recorder side (write parameters, disc and track
// information, reservation, writes, cache flush, closing, blanking, speed, load and eject), the
// write parameters page for audio and data, and the reading of the answers the burner relies on.
#pragma once
#include <array>
#include <cstdint>

#include "cd/ScsiDevice.h"

namespace tv {

constexpr int kDataSectorBytes = 2048;
constexpr int kWriteSectors = 27;            // sectors per WRITE
constexpr int kMinTrackSectors = 300;        // the shortest track a recorder accepts (4 s)
constexpr uint16_t kSpeedUnitKBps = 177;     // "1x" of an audio CD in kB/s
constexpr uint16_t kMaxSpeed = 0xFFFF;       // SET CD SPEED: as fast as the drive can
constexpr int kWriteParametersLength = 60;   // 8-byte mode header + 52-byte page 5

enum class TrackKind : uint8_t { Audio, Data };

// Mode header (medium type copied from MODE SENSE) followed by page 5 for `kind`.
std::array<uint8_t, kWriteParametersLength> writeParameters(TrackKind kind, uint8_t mediumType);

ScsiCommand modeSense10(uint8_t page, uint8_t* buffer, uint16_t allocation, uint32_t timeoutMs);
ScsiCommand modeSelect10(uint8_t* parameters, uint16_t length, uint32_t timeoutMs);
ScsiCommand getConfiguration(uint16_t feature, uint8_t* buffer, uint16_t allocation, uint32_t timeoutMs);
// Write speed in kB/s (kMaxSpeed for the maximum); the read speed is left at the maximum.
ScsiCommand setCdSpeed(uint16_t writeKBps, uint32_t timeoutMs);
ScsiCommand readDiscInformation(uint8_t* buffer, uint16_t allocation, uint32_t timeoutMs);
// READ TRACK INFORMATION of the invisible track (address type track, number 0xFF).
ScsiCommand readInvisibleTrackInformation(uint8_t* buffer, uint16_t allocation, uint32_t timeoutMs);
ScsiCommand reserveTrack(uint32_t sectors, uint32_t timeoutMs);
// WRITE(12) (0xAA) or WRITE(10) (0x2A) of `sectors` blocks of `blockBytes` at `lba`.
ScsiCommand writeCommand(bool twelve, uint32_t lba, uint32_t sectors, const uint8_t* data, uint32_t blockBytes,
                         uint32_t timeoutMs);
ScsiCommand synchronizeCache(uint32_t timeoutMs);
ScsiCommand closeSession(uint32_t timeoutMs);
ScsiCommand blankMinimal(uint32_t timeoutMs);
ScsiCommand startStopUnit(bool load, uint32_t timeoutMs);

// What the answers say, in the terms the checks use.
struct DriveCapabilities {
  bool writesCdR = false, writesCdRw = false;
  uint16_t maxWriteKBps = 0;
};
DriveCapabilities parseCapabilitiesPage(const uint8_t* modeData, uint32_t length);

struct DiscInformation {
  uint8_t status = 0;       // 0 empty, 1 appendable, 2 complete
  bool erasable = false;
  int capacitySeconds = 0;  // the last possible lead-out start, as minutes × 60 + seconds
};
bool parseDiscInformation(const uint8_t* data, uint32_t length, DiscInformation& info);

// The next writable address of the track information, only when the drive says it is valid and
// answered enough of it to hold it.
bool parseNextWritableAddress(const uint8_t* data, uint32_t length, uint32_t& lba);

// Sense codes the waits and the write fallback react to.
bool becomingReady(const ScsiOutcome& o);        // 2/04/01
bool unitAttention(const ScsiOutcome& o);        // sense key 6 (medium changed, reset)
bool operationInProgress(const ScsiOutcome& o);  // 2/04/04, 2/04/07, 2/04/08
bool invalidCommand(const ScsiOutcome& o);       // 5/20/00, 5/24/00

// The speed in "x" units actually asked for: limited to what the drive can write; −1 (stored as
// 0xFFFF or any negative value) means the maximum.
uint16_t writeSpeedKBps(int speedX, uint16_t maxWriteKBps);

}  // namespace tv
