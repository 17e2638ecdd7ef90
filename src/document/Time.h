// Frames ↔ milliseconds and the time texts shown and typed wherever positions appear.
#pragma once
#include <cstdint>
#include <string>

namespace tv {

// frames / rate × 1000 + (frames % rate) × 1000 / rate, computed in 64 bits and saturated to
// int32. With a rate that is not positive `ms` is left as it was and the result is false.
bool framesToMs(int32_t frames, int32_t sampleRate, int32_t& ms);
// Convenience for callers that have a usable rate: 0 otherwise.
int32_t framesToMs(int32_t frames, int32_t sampleRate);

// rate × (ms / 1000) + rate × (ms % 1000) / 1000, in 64 bits, saturated to int32.
int32_t msToFrames(int32_t ms, int32_t sampleRate);

// "h:mm:ss.hh" to the nearest hundredth, with a leading "-" for negative times.
std::string formatTime(int32_t ms);

// Reads "h:m:s.ddd" in any combination ("2.5", "1:02.5", "-0.25"); other characters are skipped,
// decimals beyond the third are ignored; the result saturates to int32 however long the text.
int32_t parseTime(const std::string& text);

}  // namespace tv
