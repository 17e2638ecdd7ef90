// Reading a disc through an IScsiDevice: its table of contents, and one track's samples ripped
// into a sink (44100 Hz stereo, 16-bit samples × 16), double-buffered so that one read is under
// way while the previous one is converted and written.
#pragma once
#include <cstdint>

#include "cd/DiscRecord.h"
#include "cd/ScsiDevice.h"
#include "core/Progress.h"
#include "core/TaskResult.h"
#include "store/SampleStream.h"

namespace tv {

constexpr uint32_t kTocWaitMs = 20000;
constexpr uint32_t kReadWaitMs = 40000;
constexpr int kFirstReadSectors = 13;
constexpr int kReadSectors = 27;

// Reads and checks the table of contents into `disc` (tracks named "Track NN"); Failed leaves
// `disc` without tracks.
TaskResult readTableOfContents(IScsiDevice& drive, IProgress& progress, DiscRecord& disc);

// Rips track `index` of `disc` into `sink` (which must be 44100 Hz stereo). A track without sectors
// fails on its own; Cancel stops after the read under way; a failed read fails the track. Whatever
// the end, no command is left outstanding on the drive.
TaskResult ripTrack(IScsiDevice& drive, IProgress& progress, const DiscRecord& disc, size_t index, SampleSink& sink);

}  // namespace tv
