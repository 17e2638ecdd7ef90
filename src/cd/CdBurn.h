// Burning with the own burner: an audio CD from a list of sources (one track each, track at once)
// and a data CD from an image given as 2048-byte sectors. Both check the drive and disc first, and
// close the session after a failed write so the disc stays readable; Cancel leaves it as written.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cd/Recorder.h"
#include "store/SampleStream.h"

namespace tv {

// The sectors of a data image laid out from a first sector (the disc's next writable address, or
// 0 for a file), read in order.
class ISectorSource {
 public:
  virtual ~ISectorSource() = default;
  virtual uint32_t sectorCount() const = 0;
  // Fills `count` sectors of 2048 bytes, the next ones in order; false on a read failure (a source
  // file that shrank or vanished since the layout).
  virtual bool read(uint8_t* out, uint32_t count) = 0;
};
using SectorSourceFactory = std::function<std::unique_ptr<ISectorSource>(uint32_t firstSector, std::string& error)>;

// "m:ss" of a length in milliseconds, as the capacity message shows it.
std::string minutesAndSeconds(int64_t ms);
std::string audioCapacityMessage(int64_t capacityMs, int64_t wantedMs);
std::string dataCapacityMessage(uint64_t capacitySectors, uint64_t wantedSectors);

extern const char* const kNoFilesToWrite;
extern const char* const kBurnWriteFailed;

// Sectors an audio track of `frames` stereo frames takes on the disc, and what is reserved for it.
uint32_t audioSectors(int64_t frames);
uint32_t reservedSectors(int64_t frames);

BurnOutcome burnAudioCd(ICdDrives& drives, IProgress& progress, const Pause& pause, const RecorderSettings& settings,
                        std::vector<SourceRef> tracks);
BurnOutcome burnDataCd(ICdDrives& drives, IProgress& progress, const Pause& pause, const RecorderSettings& settings,
                       const SectorSourceFactory& image);

}  // namespace tv
