// The Equaliser dialog: the curve over frequency in a point editor (linear or logarithmic axis),
// the curve generators with their settings dialogs, the flat reset. On OK `args` holds the curve
// and the generator row (EQPreset); the view is remembered in EQLinearView.
#pragma once
#include <windows.h>

#include "effects/EffectCatalog.h"
#include "effects/EffectPreview.h"

namespace tv {

// The preview button plays the curve as it stands over `previewCopy` through `player` (null: disabled).
bool runEqualizerDialog(HWND parent, const EffectEntry& entry, EffectArgs& args, const Sound& previewCopy,
                        IPreviewPlayer* player);

}  // namespace tv
