// Control identifiers of the Compressor and Distortion dialogs, shared by FilterDialogs.rc and the
// dialog code. The High-pass and Noise gate dialogs use the common effect dialog's identifiers.
#pragma once

#define TV_FD_FIRST 101    // first value field (threshold / degree)
#define TV_FD_SECOND 102   // second value field (limit / level)
#define TV_FD_RATIO 103    // the compressor's ratio list
#define TV_FD_PRESETS 150  // "Sélection des Préréglages", then the presets
