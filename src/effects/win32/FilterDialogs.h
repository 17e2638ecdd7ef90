// The Compressor dialog (threshold, ratio list, limit; presets set all three) and the Distortion
// dialog (the degree as decimal text, refused outside 0 … 1; the level in dB; presets set the
// degree). On OK `args` holds the accepted values. Both preview `previewCopy` through `player` (null:
// the preview button stays disabled).
#pragma once
#include <windows.h>

#include "effects/EffectCatalog.h"
#include "effects/EffectPreview.h"

namespace tv {

bool runCompressorDialog(HWND parent, const EffectEntry& entry, EffectArgs& args, const Sound& previewCopy,
                         IPreviewPlayer* player);
bool runDistortionDialog(HWND parent, const EffectEntry& entry, EffectArgs& args, const Sound& previewCopy,
                         IPreviewPlayer* player);

}  // namespace tv
