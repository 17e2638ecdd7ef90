/*
 * Converts between frames and milliseconds in 64 bits, then saturates the result to int32, and
 * turns milliseconds into time text and back.
 */
#include "document/Time.h"

#include <cstdio>

#include "core/Int.h"

namespace tv {

bool framesToMs(int32_t frames, int32_t sampleRate, int32_t& ms) {
  if (sampleRate <= 0) return false;
  const int64_t f = frames, r = sampleRate;
  // For example 110250 frames at 44100 Hz: 2 × 1000 + 22050 × 1000 / 44100 = 2500 ms.
  ms = saturate32(f / r * 1000 + (f % r) * 1000 / r);
  return true;
}

int32_t framesToMs(int32_t frames, int32_t sampleRate) {
  int32_t ms = 0;
  framesToMs(frames, sampleRate, ms);
  return ms;
}

int32_t msToFrames(int32_t ms, int32_t sampleRate) {
  const int64_t m = ms, r = sampleRate;
  // For example 2500 ms at 44100 Hz: 44100 × 2 + 44100 × 500 / 1000 = 110250 frames.
  return saturate32(r * (m / 1000) + r * (m % 1000) / 1000);
}

std::string formatTime(int32_t ms) {
  int64_t v = ms;
  const bool negative = v < 0;
  if (negative) v = -v;
  // For example 1999 ms becomes 2004, which prints as "0:00:02.00".
  v += 5;  // hundredths to the nearest
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld:%.2lld:%.2lld.%.2lld", negative ? "-" : "", static_cast<long long>(v / 3600000),
                static_cast<long long>(v / 60000 % 60), static_cast<long long>(v / 1000 % 60),
                static_cast<long long>(v / 10 % 100));
  return text;
}

int32_t parseTime(const std::string& text) {
  // Anything beyond int32 saturates in the end, so the running values are only kept from growing
  // past what 64 bits hold; capping them keeps every later step monotonic.
  constexpr int64_t kCap = int64_t{1} << 40;
  int64_t r = 0, w = 0, p = 1000;
  bool negative = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      const int64_t d = c - '0';
      if (p >= 1000) {
        // w holds the whole number of the current field, so growing it from w to 10w + d adds 1000
        // × (9w + d) ms to r.
        r += 1000 * (9 * w + d);
        w = w * 10 + d;
      } else {
        r += p * d;
        p /= 10;
      }
    } else if (c == ':') {
      // Trace of "1:02.5": '1' gives 1000, ':' gives 60000, '2' gives 62000, '.' sets p to 100,
      // '5' adds 500, giving 62500.
      r *= 60;
      w = 0;
    } else if (c == '.') {
      if (p >= 1000) p = 100;
    } else if (c == '-') {
      negative = true;
    }
    if (r > kCap) r = kCap;
    if (w > kCap) w = kCap;
  }
  return saturate32(negative ? -r : r);
}

}  // namespace tv
