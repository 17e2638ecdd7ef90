// Catalog rows of the frequency-shaping and dynamics effects (equaliser, filters, distortion,
// compressor, gate, noise reduction, vocal reduction, click repair).
#pragma once
#include <vector>

#include "effects/EffectCatalog.h"

namespace tv {

// Appends the rows to `table`, in the order `trelvox-cli effect --list` shows them.
void addFilterEffects(std::vector<EffectEntry>& table);

}  // namespace tv
