// SCSI multimedia command blocks the CD code sends, built in one place (and their sense codes).
#pragma once
#include <cstdint>

#include "cd/ScsiDevice.h"

namespace tv {

constexpr int kSectorBytes = 2352;        // one audio sector: 588 stereo frames of 16-bit samples
constexpr int kFramesPerSector = 588;
constexpr int kSectorsPerSecond = 75;
constexpr int kLeadInSectors = 150;        // the two seconds before LBA 0 (MSF 00:02:00)
constexpr uint8_t kLeadOutTrack = 0xAA;

// TEST UNIT READY: 00 00 00 00 00 00.
ScsiCommand testUnitReady(uint32_t timeoutMs);
// READ TOC (0x43), format 0, addresses as LBA (msf false) or MSF, from `startTrack`.
ScsiCommand readTocCommand(uint8_t* buffer, uint16_t allocation, uint8_t startTrack, bool msf, uint32_t timeoutMs);
// READ CD (0xBE): any sector type, all 2352 bytes of each sector (byte 9 = 0xF0), data in.
ScsiCommand readCdCommand(uint8_t* buffer, uint32_t lba, uint32_t sectors, uint32_t timeoutMs);

}  // namespace tv
