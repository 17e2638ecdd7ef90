// Catalog rows of the frequency-shaping and dynamics effects (equaliser, filters, distortion,
// compressor, gate, noise reduction, vocal reduction, click repair).
#pragma once
#include <vector>

#include "effects/EffectCatalog.h"

namespace tv {

// Puts the rows into `table`, replacing any placeholder row of the same name.
void addFilterEffects(std::vector<EffectEntry>& table);

}  // namespace tv
