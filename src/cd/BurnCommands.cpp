#include "cd/BurnCommands.h"

namespace tv {
namespace {

ScsiCommand command(std::initializer_list<uint8_t> head, uint8_t length, uint32_t timeoutMs) {
  ScsiCommand c;
  uint8_t i = 0;
  for (uint8_t b : head) c.cdb[i++] = b;
  c.cdbLength = length;
  c.timeoutMs = timeoutMs;
  return c;
}

void put16(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 8);
  at[1] = static_cast<uint8_t>(v);
}

void put32(uint8_t* at, uint32_t v) {
  put16(at, v >> 16);
  put16(at + 2, v);
}

ScsiCommand dataIn(ScsiCommand c, uint8_t* buffer, uint16_t allocation) {
  put16(c.cdb + 7, allocation);
  c.direction = ScsiDirection::In;
  c.buffer = buffer;
  c.length = allocation;
  return c;
}

bool sense(const ScsiOutcome& o, uint8_t key, uint8_t asc, uint8_t ascq) {
  return !o.failedAtTransport && o.scsiStatus == 2 && o.senseKey() == key && o.asc() == asc && o.ascq() == ascq;
}

}  // namespace

std::array<uint8_t, kWriteParametersLength> writeParameters(TrackKind kind, uint8_t mediumType) {
  std::array<uint8_t, kWriteParametersLength> p{};
  p[2] = mediumType;
  uint8_t* page = p.data() + 8;
  page[0] = 0x05;
  page[1] = 0x32;
  const bool audio = kind == TrackKind::Audio;
  page[2] = audio ? 0x41 : 0x01;  // track at once, with buffer-underrun protection for audio
  page[3] = audio ? 0x40 : 0x06;
  page[4] = audio ? 0x00 : 0x08;  // raw 2352-byte blocks, or Mode 1 2048-byte blocks
  put16(page + 14, 150);          // audio pause length
  return p;
}

ScsiCommand modeSense10(uint8_t page, uint8_t* buffer, uint16_t allocation, uint32_t timeoutMs) {
  return dataIn(command({0x5A, 0x00, page}, 10, timeoutMs), buffer, allocation);
}

ScsiCommand modeSelect10(uint8_t* parameters, uint16_t length, uint32_t timeoutMs) {
  ScsiCommand c = command({0x55, 0x10}, 10, timeoutMs);
  put16(c.cdb + 7, length);
  c.direction = ScsiDirection::Out;
  c.buffer = parameters;
  c.length = length;
  return c;
}

ScsiCommand getConfiguration(uint16_t feature, uint8_t* buffer, uint16_t allocation, uint32_t timeoutMs) {
  ScsiCommand c = command({0x46, 0x02}, 10, timeoutMs);  // only the one feature asked for
  put16(c.cdb + 2, feature);
  return dataIn(c, buffer, allocation);
}

ScsiCommand setCdSpeed(uint16_t writeKBps, uint32_t timeoutMs) {
  ScsiCommand c = command({0xBB}, 12, timeoutMs);
  put16(c.cdb + 2, kMaxSpeed);
  put16(c.cdb + 4, writeKBps);
  return c;
}

ScsiCommand readDiscInformation(uint8_t* buffer, uint16_t allocation, uint32_t timeoutMs) {
  return dataIn(command({0x51}, 10, timeoutMs), buffer, allocation);
}

ScsiCommand readInvisibleTrackInformation(uint8_t* buffer, uint16_t allocation, uint32_t timeoutMs) {
  return dataIn(command({0x52, 0x01, 0, 0, 0, 0xFF}, 10, timeoutMs), buffer, allocation);
}

ScsiCommand reserveTrack(uint32_t sectors, uint32_t timeoutMs) {
  ScsiCommand c = command({0x53}, 10, timeoutMs);
  put32(c.cdb + 5, sectors);
  return c;
}

ScsiCommand writeCommand(bool twelve, uint32_t lba, uint32_t sectors, const uint8_t* data, uint32_t blockBytes,
                         uint32_t timeoutMs) {
  ScsiCommand c = command({static_cast<uint8_t>(twelve ? 0xAA : 0x2A)}, twelve ? 12 : 10, timeoutMs);
  put32(c.cdb + 2, lba);
  if (twelve)
    put32(c.cdb + 6, sectors);
  else
    put16(c.cdb + 7, sectors);
  c.direction = ScsiDirection::Out;
  c.buffer = const_cast<uint8_t*>(data);  // out: the device only reads it
  c.length = sectors * blockBytes;
  return c;
}

ScsiCommand synchronizeCache(uint32_t timeoutMs) { return command({0x35}, 10, timeoutMs); }
ScsiCommand closeSession(uint32_t timeoutMs) { return command({0x5B, 0x01, 0x02}, 10, timeoutMs); }
ScsiCommand blankMinimal(uint32_t timeoutMs) { return command({0xA1, 0x11}, 12, timeoutMs); }
ScsiCommand startStopUnit(bool load, uint32_t timeoutMs) {
  return command({0x1B, 0, 0, 0, static_cast<uint8_t>(load ? 0x03 : 0x02)}, 6, timeoutMs);
}

DriveCapabilities parseCapabilitiesPage(const uint8_t* data, uint32_t length) {
  DriveCapabilities caps;
  if (length < 8) return caps;
  const uint32_t descriptors = (uint32_t(data[6]) << 8) | data[7];
  const uint32_t at = 8 + descriptors;
  if (length < at + 20 || (data[at] & 0x3F) != 0x2A) return caps;
  const uint8_t* page = data + at;
  caps.writesCdR = (page[3] & 0x01) != 0;
  caps.writesCdRw = (page[3] & 0x02) != 0;
  caps.maxWriteKBps = static_cast<uint16_t>((page[18] << 8) | page[19]);
  return caps;
}

bool parseDiscInformation(const uint8_t* data, uint32_t length, DiscInformation& info) {
  if (length < 24) return false;
  info.status = data[2] & 0x03;
  info.erasable = (data[2] & 0x10) != 0;
  info.capacitySeconds = data[21] * 60 + data[22];
  return true;
}

bool parseNextWritableAddress(const uint8_t* data, uint32_t length, uint32_t& lba) {
  if (length < 16 || (data[7] & 0x01) == 0) return false;
  lba = (uint32_t(data[12]) << 24) | (uint32_t(data[13]) << 16) | (uint32_t(data[14]) << 8) | data[15];
  return true;
}

bool becomingReady(const ScsiOutcome& o) { return sense(o, 2, 0x04, 0x01); }
bool unitAttention(const ScsiOutcome& o) { return !o.failedAtTransport && o.scsiStatus == 2 && o.senseKey() == 6; }
bool operationInProgress(const ScsiOutcome& o) {
  return sense(o, 2, 0x04, 0x04) || sense(o, 2, 0x04, 0x07) || sense(o, 2, 0x04, 0x08);
}
bool invalidCommand(const ScsiOutcome& o) { return sense(o, 5, 0x20, 0x00) || sense(o, 5, 0x24, 0x00); }

uint16_t writeSpeedKBps(int speedX, uint16_t maxWriteKBps) {
  if (speedX <= 0 || speedX >= 0xFFFF) return kMaxSpeed;
  // In 32 bits: 52 × 177 fits 16 bits, but the maximum's 0xFFFF × 177 would not.
  uint32_t kbps = uint32_t(speedX) * kSpeedUnitKBps;
  if (maxWriteKBps > 0 && kbps > maxWriteKBps) kbps = uint32_t(maxWriteKBps / kSpeedUnitKBps) * kSpeedUnitKBps;
  if (kbps == 0) kbps = kSpeedUnitKBps;
  return static_cast<uint16_t>(kbps);
}

}  // namespace tv
