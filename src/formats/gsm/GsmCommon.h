// Tables and steps the GSM 06.10 encoder and decoder share: decoding of the log-area ratios,
// their interpolation over a frame, the short-term lattice coefficients, and the inverse APCM
// quantisation of the regular-pulse excitation.
#pragma once
#include <cstdint>

namespace tv::gsm {

extern const int16_t kQLB[4];  // long-term gains for bc = 0 … 3

// Coded log-area ratios to their decoded values (LARpp).
void decodeLars(const int16_t LARc[8], int16_t LARpp[8]);

// The coefficient set for samples [start, end) of a frame, interpolated between the previous
// frame's LARpp and the current one's, then turned into reflection coefficients.
struct LarSegment {
  int start, end;
};
extern const LarSegment kLarSegments[4];
void interpolatedCoefficients(int segment, const int16_t previous[8], const int16_t current[8], int16_t rp[8]);

// Exponent and mantissa of a decoded block amplitude code.
void apcmExponentMantissa(int16_t xmaxc, int16_t& exp, int16_t& mant);
// Pulse codes to pulse amplitudes.
void apcmInverse(const int16_t xMc[13], int16_t exp, int16_t mant, int16_t xMp[13]);
// Pulses placed on their grid in a 40-sample sub-frame.
void rpeGridPositioning(int16_t Mc, const int16_t xMp[13], int16_t ep[40]);

}  // namespace tv::gsm
