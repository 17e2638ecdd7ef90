// Whole-document conversion of sample rate and channel count ("Fichier->Convertir …").
#pragma once
#include <cstdint>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "store/Sound.h"

namespace tv {

constexpr const char* kConvertProgressText = "Converting rate or channels...";

// Converts `sound` to `rate` and `channels` through the copy loop (resampler, channel converter,
// limiter): Done also when nothing had to change. The result is written
// into new blocks and takes the sound's place only when complete: after a cancel or a failure the
// sound and its blocks are as they were.
TaskResult convertSoundFormat(Sound& sound, int32_t rate, int channels, IProgress& progress);

}  // namespace tv
