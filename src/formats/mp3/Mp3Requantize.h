// From quantised values to spectral lines: requantisation with the scale factors, and the joint
// stereo decoding (middle/side and intensity) that turns the two coded channels into left and right.
#pragma once
#include <cstdint>

#include "formats/mp3/Mp3Header.h"
#include "formats/mp3/Mp3SideInfo.h"

namespace tv::mp3 {

// Which scale-factor bands of a granule are long and which short: long bands [0, longBands), short
// bands [firstShort, 13). Long blocks are 22 / 13, short blocks 0 / 0, mixed blocks in between.
struct MixedLayout {
  int longBands;
  int firstShort;
};
// The split of a mixed block (its long part covers the first 36 lines).
MixedLayout mixedLayout(const FrameHeader& header);
// The split of any granule, by its block type.
MixedLayout bandLayout(const FrameHeader& header, const GranuleInfo& info);

// Fills xr[0..575] from the quantised values: sign(v) · |v|^(4/3) · 2^(gain/4), with the gain from
// the global gain, the scale factors, pre-emphasis and, for short blocks, the sub-block gain.
// `nonzero` bounds the lines that may be non-zero (as returned by decodeSpectrum).
void requantize(const FrameHeader& header, const GranuleInfo& info, const Scalefactors& factors, const int32_t* values,
                int nonzero, float* xr);

// Joint stereo on one granule: `left` and `right` hold the two coded channels and become left and
// right. `right` info and factors carry the block type and the intensity positions. The bounds of
// non-zero lines are updated.
void decodeJointStereo(const FrameHeader& header, const GranuleInfo& rightInfo, const Scalefactors& rightFactors,
                       float* left, float* right, int& nonzeroLeft, int& nonzeroRight);

}  // namespace tv::mp3
