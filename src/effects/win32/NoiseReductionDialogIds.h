// Control identifiers of the noise reduction dialog, shared by NoiseReductionDialog.rc and its code.
#pragma once

#define TV_NR_THRESHOLD 101  // SSNoiseThreshold, percent
#define TV_NR_PRESETS 150    // "Sélection des Préréglages", then the catalog's presets
#define TV_NR_SAMPLE 160     // "Faire un Echantillonnage du Bruit": the selection becomes the noise sample
