// Control identifiers of the document's dialogs, shared by DocumentDialogs.rc and the dialog code.
#pragma once

// "Nouveau Fichier"
#define TV_NEW_RATE 101    // the sample rate field
#define TV_NEW_MONO 102    // the first of the two channel buttons
#define TV_NEW_STEREO 103

// "Sélectionner le Délai Spécifié"
#define TV_RANGE_START 101  // the start time field
#define TV_RANGE_END 102    // the end time field
