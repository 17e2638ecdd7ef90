// GSM 06.10 decoder: RPE decoding, long-term synthesis, short-term synthesis filtering and
// post-processing (de-emphasis, up-scaling), in the standard's order and arithmetic.
#include <cstring>

#include "formats/gsm/Gsm610.h"
#include "formats/gsm/GsmArith.h"
#include "formats/gsm/GsmCommon.h"

namespace tv::gsm {

namespace {

// Lattice synthesis filter over samples [start, end): wt in, sr out.
void shortTermSynthesis(const int16_t rrp[8], int16_t v[9], const int16_t* wt, int16_t* sr, int start, int end) {
  for (int k = start; k < end; ++k) {
    int16_t sri = wt[k];
    for (int i = 8; i >= 1; --i) {
      sri = sub(sri, mult_r(rrp[i - 1], v[i - 1]));
      v[i] = add(v[i - 1], mult_r(rrp[i - 1], sri));
    }
    sr[k] = sri;
    v[0] = sri;
  }
}

}  // namespace

void Decoder::reset() {
  std::memset(LARpp_, 0, sizeof LARpp_);
  std::memset(v_, 0, sizeof v_);
  std::memset(drp_, 0, sizeof drp_);
  nrp_ = 40;
  msr_ = 0;
}

void Decoder::decode(const FrameParams& p, int16_t out[160]) {
  int16_t wt[160];
  int16_t* drp = drp_ + 120;  // drp[-120 … -1] past, drp[0 … 39] the sub-frame being made
  for (int j = 0; j < 4; ++j) {
    int16_t exp, mant, xMp[13], erp[40];
    apcmExponentMantissa(p.xmaxc[j] & 63, exp, mant);
    apcmInverse(p.xMc[j], exp, mant, xMp);
    rpeGridPositioning(static_cast<int16_t>(p.Mc[j] & 3), xMp, erp);

    // A lag outside 40 … 120 cannot be coded by a conforming encoder: keep the previous one.
    const int16_t Nr = p.Nc[j] < 40 || p.Nc[j] > 120 ? nrp_ : p.Nc[j];
    nrp_ = Nr;
    const int16_t brp = kQLB[p.bc[j] & 3];
    for (int k = 0; k < 40; ++k) {
      const int16_t drpp = mult_r(brp, drp[k - Nr]);
      drp[k] = add(erp[k], drpp);
      wt[40 * j + k] = drp[k];
    }
    std::memmove(drp_, drp_ + 40, 120 * sizeof(int16_t));
  }

  int16_t LARpp[8];
  decodeLars(p.LARc, LARpp);
  int16_t sr[160];
  for (int seg = 0; seg < 4; ++seg) {
    int16_t rrp[8];
    interpolatedCoefficients(seg, LARpp_, LARpp, rrp);
    shortTermSynthesis(rrp, v_, wt, sr, kLarSegments[seg].start, kLarSegments[seg].end);
  }
  std::memcpy(LARpp_, LARpp, sizeof LARpp_);

  for (int k = 0; k < 160; ++k) {
    msr_ = add(sr[k], mult_r(msr_, 28180));  // de-emphasis
    // Up-scaling, keeping the 13 significant bits.
    out[k] = static_cast<int16_t>(static_cast<uint16_t>(add(msr_, msr_)) & 0xFFF8u);
  }
}

void Decoder::decode(const uint8_t in[kFrameBytes], int16_t out[160]) {
  FrameParams p;
  unpackFrame(in, p);
  decode(p, out);
}

}  // namespace tv::gsm
