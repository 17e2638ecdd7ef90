#include "cd/Mmc.h"

namespace tv {

ScsiWait runScsi(IScsiDevice& device, IProgress& progress, const ScsiCommand& command, uint32_t waitMs,
                 ScsiOutcome& outcome) {
  outcome = ScsiOutcome{};
  if (!device.start(command)) {
    outcome.failedAtTransport = true;
    return ScsiWait::Done;
  }
  ScsiWait w = device.wait(progress, waitMs, outcome);
  if (w != ScsiWait::Done) device.abortAndDrain();
  return w;
}

ScsiCommand testUnitReady(uint32_t timeoutMs) {
  ScsiCommand c;
  c.cdbLength = 6;
  c.timeoutMs = timeoutMs;
  return c;
}

ScsiCommand readTocCommand(uint8_t* buffer, uint16_t allocation, uint8_t startTrack, bool msf, uint32_t timeoutMs) {
  ScsiCommand c;
  c.cdb[0] = 0x43;
  c.cdb[1] = msf ? 0x02 : 0x00;
  c.cdb[6] = startTrack;
  c.cdb[7] = static_cast<uint8_t>(allocation >> 8);
  c.cdb[8] = static_cast<uint8_t>(allocation);
  c.cdbLength = 10;
  c.direction = ScsiDirection::In;
  c.buffer = buffer;
  c.length = allocation;
  c.timeoutMs = timeoutMs;
  return c;
}

ScsiCommand readCdCommand(uint8_t* buffer, uint32_t lba, uint32_t sectors, uint32_t timeoutMs) {
  ScsiCommand c;
  c.cdb[0] = 0xBE;
  c.cdb[1] = 0x00;
  c.cdb[2] = static_cast<uint8_t>(lba >> 24);
  c.cdb[3] = static_cast<uint8_t>(lba >> 16);
  c.cdb[4] = static_cast<uint8_t>(lba >> 8);
  c.cdb[5] = static_cast<uint8_t>(lba);
  c.cdb[6] = static_cast<uint8_t>(sectors >> 16);
  c.cdb[7] = static_cast<uint8_t>(sectors >> 8);
  c.cdb[8] = static_cast<uint8_t>(sectors);
  c.cdb[9] = 0xF0;
  c.cdbLength = 12;
  c.direction = ScsiDirection::In;
  c.buffer = buffer;
  c.length = sectors * kSectorBytes;
  c.timeoutMs = timeoutMs;
  return c;
}

}  // namespace tv
