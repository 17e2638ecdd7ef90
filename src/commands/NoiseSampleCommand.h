// "Échantillon de Bruit": the selection (the whole document when nothing is selected) becomes the
// noise sample that "Appliquer l'Échantillon de Bruit" then removes. At most 8 seconds; taken
// inside the progress dialog titled "Faire un Echantillonnage du Bruit", where Cancel keeps the
// sample taken before. The document does not change.
#pragma once
#include "commands/EffectCommand.h"
#include "effects/NoiseReduction.h"

namespace tv {

enum class NoiseSampleResult { NoDocument, TooLong, Cancelled, Failed, Taken };

NoiseSampleResult runTakeNoiseSampleCommand(IEffectHost& host);

}  // namespace tv
