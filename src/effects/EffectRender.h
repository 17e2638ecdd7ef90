// The render loop shared by every effect: a block reader over the document's sound, the effect's
// stages on it, a block writer for the rendered range, then the splice into the sound. Its
// streaming twin, spliceStream, makes the same splice on the fly for a file read from start to end.
#pragma once
#include <cstdint>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "effects/RangeEffect.h"
#include "store/SampleStream.h"
#include "store/Sound.h"

namespace tv {

// Pumps frames [start, end) of `filter` into `writer` in chunks of at most 8192 frames with one
// buffer sized for the filter's channels, pumping the progress before each chunk. Done also for
// an empty range (nothing is written); Failed when a stream is unusable, the writer's format
// differs from the filter's, or the writer failed.
TaskResult pumpRange(SourceRef filter, SinkRef writer, int32_t start, int32_t end, IProgress& progress);

// Applies `effect` to [start, end) of `sound`: when Done the sound changed; when Cancelled or
// Failed the sound and the block files are as before. An empty or reversed range renders nothing
// and is Done. The progress shows effect.name() and its message. An effect
// whose stream has another channel count than the sound (mono in, stereo out) makes the whole
// sound take that channel count in the same step.
TaskResult renderSelection(Sound& sound, int32_t start, int32_t end, RangeEffect& effect, IProgress& progress);

// Whether an effect's splice has its ends in order and replaces frames of a sound or file of
// `length` frames only.
bool spliceFits(const Splice& s, int32_t length);

// The input of `inputLength` frames with one stretch replaced: the input before s.start, the
// effect's frames [s.start, s.outEnd), then the input from s.inEnd on (`effect` being the effect's
// stream over the same input). Each part is read contiguously, seeking the shared input (and the
// effect's stream over it) only when a part begins. Unusable (kSourceWrappedUnusable) when either
// stream is; kSourceInvalidFormat when the effect changes the channel count or rate without
// covering the whole input.
SourceRef spliceStream(SourceRef input, SourceRef effect, const Splice& s, int32_t inputLength);

}  // namespace tv
