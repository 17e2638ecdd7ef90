// Whole-document conversion of sample rate and channel count ("Fichier->Convertir …").
#pragma once
#include <cstdint>

#include "core/Progress.h"
#include "effects/EffectCommand.h"
#include "store/Sound.h"

namespace tv {

constexpr const char* kConvertProgressText = "Converting rate or channels...";
constexpr const char* kConvertUndoLabel = "Conversion";

// Converts `sound` to `rate` and `channels` through the copy loop (resampler, channel converter,
// limiter): 0 done (also when nothing had to change), 1 cancelled, 2 failed. The result is written
// into new blocks and takes the sound's place only when complete: after a cancel or a failure the
// sound and its blocks are as they were.
int convertSoundFormat(Sound& sound, int32_t rate, int channels, IProgress& progress);

enum class ConvertResult { NoDocument, Unchanged, Done, Cancelled, Failed };

// The command: stops playback, saves the undo state, converts inside the progress dialog and
// carries the selection, cursor and view over to the new rate.
ConvertResult runConvertCommand(IEffectHost& host, int32_t rate, int channels);

}  // namespace tv
