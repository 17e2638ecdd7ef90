#include "formats/DialogicAdpcm.h"

namespace tv {

// The 49 steps of the Dialogic/OKI table, in 12-bit units.
const int16_t kDialogicSteps[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,   66,  73,
                                    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307,  337,
                                    371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
// Step index change for code magnitudes 0 … 7.
const int8_t kDialogicIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace tv
