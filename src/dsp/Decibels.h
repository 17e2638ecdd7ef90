// Levels in decibels as the effects hold them: one signed byte, −127 … +127, where −127 also means
// silence. Conversions between those bytes, 8.24 gains and mean-square levels, and the
// milliseconds → frames rule every effect uses for its times.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tv {

constexpr int kSilenceDb = -127;

// round(20 × log10(g / 2^24)) away from zero, clamped to −127 … +127; a gain ≤ 0 is silence.
int gainToDb(int32_t gain);
// 10^(dB × 0.05).
double dbToLinear(int db);
// A floating level to a dB byte: x + 0.5 when x > 0, else x − 0.5, truncated, clamped; NaN → 0.
int toDbByte(double x);
// The dB table of the mixing filter: −127 and below give 0, otherwise round(10^(i/20) × 2^24)
// saturated at 0x7FFFFFFF (0 dB is exactly unity); indexes above +127 count as +127.
int32_t dbToGain(int db);

// Mean square of a block of samples as a dB byte: the mean of (s >> 5)² over every value, summed in
// 64 bits; 10 × log10(ms × 2^-23) rounded away from zero around 8388626, clamped. An empty block
// or a mean square of 0 gives −127.
int meanSquareDb(const int32_t* samples, size_t count);
int meanSquareToDb(uint64_t meanSquare);

// rate × (ms div 1000) + rate × (ms mod 1000) div 1000 in 64 bits (never overflows for any int32
// rate and ms); msToFramesClamped saturates the result to 0 … INT32_MAX.
int64_t msToFrames64(int32_t rate, int32_t ms);
int32_t msToFramesClamped(int32_t rate, int32_t ms);

}  // namespace tv
