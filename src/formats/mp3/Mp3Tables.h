// Fixed tables of layer III decoding from ISO/IEC 11172-3 and 13818-3 (scale-factor bands,
// pre-emphasis, scale-factor field sizes), indexed by FrameHeader::rateIndex where they depend on
// the sampling rate.
#pragma once
#include <cstdint>

namespace tv::mp3 {

struct BandTable {
  int16_t longBounds[23];   // start of long-block bands 0-21, then 576
  int16_t shortBounds[14];  // start of short-block bands 0-12 (per window), then 192
};

extern const BandTable kBandTables[9];

// Pre-emphasis added to the long-block scale factors when preflag is set (bands 0-21).
extern const uint8_t kPretab[22];

// MPEG-1: bit sizes of the two groups of scale factors for each scalefac_compress value.
extern const uint8_t kScalefactorSizes[16][2];

// MPEG-2: number of scale factors in each of the four groups, by table (0-5, chosen from
// scalefac_compress) and block kind (0 long, 1 short, 2 mixed).
extern const uint8_t kLsfScalefactorCounts[6][3][4];

}  // namespace tv::mp3
