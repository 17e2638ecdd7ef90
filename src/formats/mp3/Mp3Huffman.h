// Entropy decoding of a granule's spectrum: the big-values pairs and the count1 quadruples.
#pragma once
#include <cstdint>

#include "formats/mp3/Mp3BitReader.h"
#include "formats/mp3/Mp3SideInfo.h"

namespace tv::mp3 {

// Decodes the 576 quantised values of one granule and channel from `bits`, which stands after the
// scale factors; `endBit` is where this granule's part2_3 data ends. Values are signed integers
// (escape values included). Returns the number of leading lines that may be non-zero: every line at
// or past it is 0.
int decodeSpectrum(BitReader& bits, int64_t endBit, const GranuleInfo& info, int32_t* values);

}  // namespace tv::mp3
