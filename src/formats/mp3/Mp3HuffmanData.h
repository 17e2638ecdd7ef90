// The code tables of layer III's entropy coding, as data (see Mp3HuffmanData.cpp).
#pragma once
#include <cstdint>

namespace tv::mp3 {

struct HuffmanCodeTable {
  uint8_t size;     // values per coordinate (x and y run from 0 to size - 1); 0: the table codes nothing
  uint8_t linbits;  // escape bits that follow a 15 (tables 16-31)
  const uint8_t* lengths;  // size × size code lengths, x major
  const uint16_t* codes;   // size × size code words
};

// Tables 0-31 for pairs (the big-values region); 0, 4 and 14 have no codes.
extern const HuffmanCodeTable kPairCodeTables[32];
// Tables A and B for quadruples (the count1 region), indexed by v·8 + w·4 + x·2 + y.
extern const HuffmanCodeTable kQuadCodeTables[2];

}  // namespace tv::mp3
