// Control identifiers of the Equaliser dialog and its curve generators' settings dialog, shared by
// EqualizerDialog.rc and the dialog code.
#pragma once

#define TV_EQ_RESET 102      // the flat curve
#define TV_EQ_GENERATOR 104  // the curve generators ("Sélectionner les Préréglages" first)
#define TV_EQ_LINEAR 105     // linear frequency axis (EQLinearView)
#define TV_EQ_SETTINGS 106   // the chosen generator's settings dialog
#define TV_EQ_GRAPH 120      // the point editor over frequency
#define TV_EQ_GRAPH_TEXT 121 // "%d Hz, %d %" under the pointer

#define TV_EQG_START 201     // StartFreq (Freq for one-frequency rows)
#define TV_EQG_END 202       // EndFreq
#define TV_EQG_SLOPE 203     // Slope
#define TV_EQG_AMP 204       // Amp
#define TV_EQG_APPLY 205     // "Appliquer"
#define TV_EQG_RESET 206     // the row's reset values
