// Automatic trim: the range of a sound worth keeping, decided from its blocks' peak files alone
// (no sample is read). Lives with the store so that the editor's command and the batch converter,
// which has no document, decide it the same way.
#pragma once
#include <cstdint>

#include "store/Sound.h"

namespace tv {

// 10^(dB / 20), the level factor of a threshold in decibels (clamped to −127 … 127); −127 dB is
// silence.
double thresholdLevelFactor(int32_t db);

struct TrimBounds {
  int32_t start = 0, end = 0;
};

// The frames automatic trim keeps: from one peak group before the first group louder than
// `thresholdDb` below the loudest peak, to the end of the last such group.
TrimBounds autoTrimBounds(const Sound& sound, int32_t thresholdDb);

}  // namespace tv
