// The standard copy loop and the format adaptation in front of it.
#pragma once
#include <cstdint>
#include <string>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "store/SampleStream.h"
#include "store/Sound.h"

namespace tv {

// Moves the whole of `source` (from its position to its length) into `sink` in chunks of 8192
// frames, adapted to the sink's rate and channels and, when the source may leave the range the
// sink's format holds, limited to it. Cancelled when the progress reported a cancel; Failed for
// an unusable stream, a read that failed part-way, a format that cannot be adapted, or a
// sink that reported a write failure.
TaskResult pumpStream(const std::string& title, SourceRef source, SinkRef sink, IProgress& progress);

// Pumps `source` into a new block that becomes `target` (in every case: after a cancel or failure
// it holds whatever was written, so callers use a temporary and keep it only when Done).
TaskResult pumpIntoSound(const std::string& title, Sound& target, SourceRef source, IProgress& progress);

// Wraps the source so it delivers the given rate and channel count: fewer channels first, then the
// rate, then more channels, so resampling handles as few channels as possible.
void adaptFormat(SourceRef& source, int32_t sampleRate, int channels);

// Wraps the source in a peak limiter when it may reach beyond `limit` (see sampleReach).
void limitPeak(SourceRef& source, int32_t limit);

// 1 → 2 duplicates, 2 → 1 keeps channel 0; any other pair is left as it is.
void convertChannels(SourceRef& source, int channels);

}  // namespace tv
