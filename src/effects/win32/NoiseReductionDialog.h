// The noise reduction dialog ("Réduction des Bruits"): OK reduces the selection's noise
// automatically at the threshold; "Faire un Echantillonnage du Bruit" instead takes the selection
// (at most 8 seconds) as the noise sample kept for "Appliquer l'Échantillon de Bruit" and closes without
// changing anything.
#pragma once
#include <windows.h>

#include "effects/EffectCatalog.h"
#include "effects/EffectPreview.h"
#include "store/Sound.h"

namespace tv {

bool runNoiseReductionDialog(HWND parent, const EffectEntry& entry, EffectArgs& args, const Sound& selection,
                             IPreviewPlayer* player);

}  // namespace tv
