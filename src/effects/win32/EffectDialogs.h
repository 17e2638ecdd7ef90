// The effect dialogs: the fields of the catalog entry's parameters, the preset list, the preview
// button (disabled without a player or an empty selection) and, for the Envelope, the point editor.
#pragma once
#include <windows.h>

#include "effects/EffectCatalog.h"
#include "effects/EffectPreview.h"

namespace tv {

// Shows the effect's modal dialog (the template and procedure its catalog row names) over `args`; on OK `args` holds the accepted values (refused
// values keep the dialog open with a "Valeur Invalide" box). False when cancelled. The preview
// button plays `previewCopy` through `player` (null: the button stays disabled).
bool runEffectDialog(HWND parent, const EffectEntry& entry, EffectArgs& args, const Sound& previewCopy,
                     IPreviewPlayer* player);

// "Convertir le Taux d'Echantillonnage": a list of the usual rates, `rate` preselected when it is
// one of them. False when cancelled; on OK `rate` is the chosen rate.
bool runConvertRateDialog(HWND parent, int32_t& rate);

}  // namespace tv
