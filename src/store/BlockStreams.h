// The two streams that connect the block store to every other stream: a reader that plays a Sound
// and a writer that turns what it is given into one new block with its peak file.
#pragma once
#include <cstdint>

#include "store/SampleStream.h"
#include "store/Sound.h"

namespace tv {

// Plays a private deep copy of a sound (later edits of the original do not reach it).
SourceRef openBlockReader(const Sound& sound);

// Writes one new block; when the last handle goes (or finish() is called) `target` becomes exactly
// that block, with the writer's rate and channel count. A writer that cannot allocate or write its
// files is unusable or failed(): callers must not take `target` as a result then.
SinkRef openBlockWriter(Sound& target, int32_t sampleRate, int channels);

// One block written in two passes, so that a load can show the whole waveform before the samples
// are in. The peak writer writes only the peak file (and records the block's reach); when it
// finishes, `target` holds the block at its whole length although its sample file is still empty:
// such a sound may be drawn from its peaks, never read, saved or recorded in a journal. The sample
// writer then writes the samples of that block (the sound `peaked` the peak writer gave); it fails
// unless exactly as many frames come, and only on success does its `target` hold the block.
SinkRef openBlockPeakWriter(Sound& target, int32_t sampleRate, int channels);
SinkRef openBlockSampleWriter(Sound& target, const Sound& peaked);

// The two peak bytes of a group: high and low peak (value >> 11, capped at 255).
inline uint8_t peakHighByte(int32_t maxValue) {
  int64_t v = maxValue > 0 ? (int64_t{maxValue} >> 11) : 0;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}
inline uint8_t peakLowByte(int32_t minValue) {
  int64_t v = minValue < 0 ? ((-int64_t{minValue}) >> 11) : 0;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

}  // namespace tv
