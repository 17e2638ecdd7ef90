/*
 * Holds the steps and tables the encoder and decoder share, so that both rebuild the same values.
 * decodeLars turns coded log-area ratios into LARpp. interpolatedCoefficients blends the previous
 * and current LARpp for one kLarSegments range and maps the result through larToRp.
 * apcmExponentMantissa must run before apcmInverse, which uses its mant to index kFAC and its exp
 * as a shift; rpeGridPositioning then spreads the 13 pulses over a 40-sample sub-frame.
 */
#include "formats/gsm/GsmCommon.h"

#include "formats/gsm/GsmArith.h"

namespace tv::gsm {

// Indexed by bc, so callers must keep bc in 0 … 3; the decoder masks it with & 3.
const int16_t kQLB[4] = {3277, 11469, 21299, 32767};

namespace {

constexpr int16_t kMIC[8] = {-32, -32, -16, -16, -8, -8, -4, -4};
constexpr int16_t kB[8] = {0, 0, 2048, -2560, 94, -1792, -341, -1144};
constexpr int16_t kINVA[8] = {13107, 13107, 13107, 13107, 19223, 17476, 31454, 29708};
constexpr int16_t kFAC[8] = {18431, 20479, 22527, 24575, 26623, 28671, 30719, 32767};

// LARp to the reflection coefficient rp.
int16_t larToRp(int16_t LARp) {
  // Works on the magnitude and restores the sign at the end; abs_s maps −32768 to 32767, so the
  // negation stays in range.
  int16_t temp = abs_s(LARp);
  if (temp < 11059)
    temp = static_cast<int16_t>(temp * 2);
  else if (temp < 20070)
    temp = add(temp, 11059);
  else
    temp = add(static_cast<int16_t>(temp >> 2), 26112);
  return LARp < 0 ? static_cast<int16_t>(-temp) : temp;
}

}  // namespace

const LarSegment kLarSegments[4] = {{0, 13}, {13, 27}, {27, 40}, {40, 160}};

void decodeLars(const int16_t LARc[8], int16_t LARpp[8]) {
  for (int i = 0; i < 8; ++i) {
    // Example: LARc[0] = 32 gives add(32, −32) = 0; kB[0] is 0, so LARpp[0] = 0.
    int16_t temp1 = static_cast<int16_t>(add(LARc[i], kMIC[i]) * 1024);
    const int16_t temp2 = static_cast<int16_t>(kB[i] * 2);
    temp1 = sub(temp1, temp2);
    temp1 = mult_r(kINVA[i], temp1);
    LARpp[i] = add(temp1, temp1);
  }
}

void interpolatedCoefficients(int segment, const int16_t prev[8], const int16_t cur[8], int16_t rp[8]) {
  for (int i = 0; i < 8; ++i) {
    int16_t LARp;
    // Segment 0 is 3/4 previous + 1/4 current, 1 is half of each, 2 is 1/4 previous + 3/4 current,
    // and any other segment uses the current values only.
    switch (segment) {
      case 0:
        LARp = add(static_cast<int16_t>(prev[i] >> 2), static_cast<int16_t>(cur[i] >> 2));
        LARp = add(LARp, static_cast<int16_t>(prev[i] >> 1));
        break;
      case 1: LARp = add(static_cast<int16_t>(prev[i] >> 1), static_cast<int16_t>(cur[i] >> 1)); break;
      case 2:
        LARp = add(static_cast<int16_t>(prev[i] >> 2), static_cast<int16_t>(cur[i] >> 2));
        LARp = add(LARp, static_cast<int16_t>(cur[i] >> 1));
        break;
      default: LARp = cur[i]; break;
    }
    rp[i] = larToRp(LARp);
  }
}

void apcmExponentMantissa(int16_t xmaxc, int16_t& exp, int16_t& mant) {
  exp = 0;
  // For xmaxc in 0 … 63, mant ends in 0 … 7. Example: xmaxc 5 gives exp 0 and mant 5, then one
  // doubling gives 11 and exp −1, so mant = 3. xmaxc 40 gives exp 4 and mant 8, so mant = 0.
  if (xmaxc > 15) exp = static_cast<int16_t>((xmaxc >> 3) - 1);
  mant = static_cast<int16_t>(xmaxc - exp * 8);
  if (mant == 0) {
    exp = -4;
    mant = 7;
  } else {
    while (mant <= 7) {
      mant = static_cast<int16_t>(mant * 2 + 1);
      --exp;
    }
    mant = static_cast<int16_t>(mant - 8);
  }
}

void apcmInverse(const int16_t xMc[13], int16_t exp, int16_t mant, int16_t xMp[13]) {
  const int16_t temp1 = kFAC[mant];
  const int16_t temp2 = sub(6, exp);
  // The rounding term 1 << (temp2 − 1) is a right shift, hence 0, when temp2 is 0.
  const int16_t temp3 = temp2 > 0 ? static_cast<int16_t>(1 << (temp2 - 1)) : 0;
  for (int i = 0; i < 13; ++i) {
    // xMc 0 … 7 becomes the odd values −7 … 7; times 4096 this stays within ±28672.
    int16_t temp = static_cast<int16_t>(xMc[i] * 2 - 7);  // restore the sign
    temp = static_cast<int16_t>(temp * 4096);
    temp = mult_r(temp1, temp);
    temp = add(temp, temp3);
    xMp[i] = static_cast<int16_t>(temp >> temp2);
  }
}

void rpeGridPositioning(int16_t Mc, const int16_t xMp[13], int16_t ep[40]) {
  for (int k = 0; k < 40; ++k) ep[k] = 0;
  // Mc must be 0 … 3 so that Mc + 36 ≤ 39; the other 27 samples stay zero.
  for (int i = 0; i < 13; ++i) ep[Mc + 3 * i] = xMp[i];
}

}  // namespace tv::gsm
