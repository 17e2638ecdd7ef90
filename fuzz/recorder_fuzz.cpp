// Fuzzes the readers of a recorder's answers the burner relies on: the capabilities page of MODE
// SENSE, the disc information and the track information's next writable address, each given
// exactly the bytes that arrived (on the heap, so a read beyond them is caught).
#include <cstdint>
#include <vector>

#include "cd/BurnCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  tv::DriveCapabilities caps = tv::parseCapabilitiesPage(bytes.data(), n);
  if ((caps.writesCdR || caps.writesCdRw || caps.maxWriteKBps) && n < 28) __builtin_trap();
  tv::DiscInformation info;
  if (tv::parseDiscInformation(bytes.data(), n, info) && (info.status > 3 || info.capacitySeconds > 255 * 60 + 255))
    __builtin_trap();
  uint32_t lba = 0;
  if (tv::parseNextWritableAddress(bytes.data(), n, lba) && n < 16) __builtin_trap();
  (void)tv::writeSpeedKBps(n > 0 ? static_cast<int8_t>(bytes[0]) * 1000 : -1, caps.maxWriteKBps);
  return 0;
}
