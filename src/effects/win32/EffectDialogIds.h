// Control identifiers of the effect dialogs, shared by EffectDialogs.rc and the dialog code.
#pragma once

#define TV_FX_VALUE_FIRST 101   // the parameter fields, one per parameter in catalog order
#define TV_FX_GRAPH 120         // the point editor of the Envelope dialog
#define TV_FX_GRAPH_TEXT 121    // the position and level under the pointer
#define TV_FX_PREVIEW 140       // "Précédent" / "Stop"
#define TV_FX_PRESETS 150       // the preset list ("Sélection des Préréglages" first)
#define TV_FX_LABEL 160         // the value's label where one template serves several commands
#define TV_CONVERT_RATE 170     // the rate list of "Convertir le Taux d'Echantillonnage"
