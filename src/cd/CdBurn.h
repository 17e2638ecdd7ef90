// Burning with the own burner: an audio CD from a list of sources (one track each, track at once)
// and a data CD from an image given as 2048-byte sectors. Both check the drive and disc first, and
// close the session after a failed write so the disc stays readable; Cancel leaves it as written.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cd/IsoImage.h"
#include "cd/Recorder.h"
#include "store/SampleStream.h"

namespace tv {

// A data image for a disc: laid out from the disc's next writable address, then streamed.
class IDataImage {
 public:
  virtual ~IDataImage() = default;
  virtual bool empty() const = 0;  // nothing to write
  // Lays the image out from `firstSector`; false with the message to show.
  virtual bool layout(uint32_t firstSector, std::string& message) = 0;
  virtual uint32_t sectorCount() const = 0;
  // Streams the sectors into `sink` in order, at most 27 at a time.
  virtual TaskResult write(ISectorSink& sink, IProgress& progress, std::string& message) = 0;
};

// The ISO 9660 + Joliet image of files and folders (each path an entry of the root).
std::unique_ptr<IDataImage> isoDataImage(std::vector<std::string> paths, std::string label, const IIsoClock& clock);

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
                       IDataImage& image);

}  // namespace tv
