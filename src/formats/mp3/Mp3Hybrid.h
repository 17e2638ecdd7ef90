// The hybrid filter bank's second stage, from 576 spectral lines to 18 samples in each of the 32
// sub-bands: reordering of short blocks, alias reduction, IMDCT with the block-type windows,
// overlap-add with the previous granule and the frequency inversion of odd sub-bands.
#pragma once

#include "formats/mp3/Mp3Header.h"
#include "formats/mp3/Mp3SideInfo.h"

namespace tv::mp3 {

class HybridFilter {
 public:
  HybridFilter() { reset(); }
  void reset();
  // `xr` (576 lines, changed in place) holds the granule's spectrum, non-zero at most below
  // `nonzero`; `out[t][sb]` receives time slot t of sub-band sb.
  void process(const FrameHeader& header, const GranuleInfo& info, float* xr, int nonzero, float out[18][32]);

 private:
  alignas(16) float overlap_[18][32];  // second halves of the last IMDCTs, time slot by sub-band
};

}  // namespace tv::mp3
