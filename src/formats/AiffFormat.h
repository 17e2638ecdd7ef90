// AIFF files: 8-bit and 16-bit PCM read, 16-bit big-endian written.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "store/SampleStream.h"

namespace tv {

// Reader: status 4 when the file cannot be opened, 3 when the FORM/AIFF header, the COMM chunk or
// the SSND chunk is missing or COMM names an impossible rate or channel count, 5 for samples wider
// than 16 bits.
SourceRef OpenAiffSource(const std::string& path);
SinkRef CreateAiffSink(const std::string& path, int32_t rate, int channels);

// The sample rate held in an 80-bit IEEE extended number, rounded to the nearest integer; nullopt
// when it is not a whole rate between 1 and 196000 Hz after rounding (negative, zero, huge, NaN).
std::optional<int32_t> aiffRateFromExtended(const uint8_t bytes[10]);
// The 80-bit extended form of a rate, as the writer stores it.
void aiffRateToExtended(int32_t rate, uint8_t bytes[10]);

constexpr int32_t kMaxFileRate = 196000;

}  // namespace tv
