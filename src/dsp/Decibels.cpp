#include "dsp/Decibels.h"

#include <cmath>

#include "core/Int.h"

namespace tv {

namespace {

int clampDb(int64_t v) { return static_cast<int>(clamp64(v, -127, 127)); }

}  // namespace

int toDbByte(double x) {
  if (std::isnan(x)) return 0;
  if (x > 200) return 127;  // keeps the conversion to an integer defined
  if (x < -200) return -127;
  return clampDb(static_cast<int64_t>(x > 0 ? x + 0.5 : x - 0.5));
}

int gainToDb(int32_t gain) {
  if (gain <= 0) return kSilenceDb;
  const double db = 20.0 * std::log10(static_cast<double>(gain) / 16777216.0);
  return clampDb(static_cast<int64_t>(gain < 0x1000000 ? db - 0.5 : db + 0.5));
}

double dbToLinear(int db) { return std::pow(10.0, db * 0.05); }

int32_t dbToGain(int db) {
  if (db <= -127) return 0;
  if (db > 127) db = 127;
  if (db == 0) return 0x1000000;
  const double g = std::floor(std::pow(10.0, db / 20.0) * 16777216.0 + 0.5);
  return g >= 2147483647.0 ? 0x7FFFFFFF : static_cast<int32_t>(g);
}

int meanSquareToDb(uint64_t ms) {
  if (ms == 0) return kSilenceDb;
  const double db = 10.0 * std::log10(static_cast<double>(ms) * 1.1920903375594525e-7);
  return clampDb(static_cast<int64_t>(ms < 8388626 ? db - 0.5 : db + 0.5));
}

int meanSquareDb(const int32_t* samples, size_t count) {
  if (count == 0) return kSilenceDb;
  // (s >> 5)² reaches 2^52 for the most negative sample; the sum of 2^11 of them already needs
  // more than 64 bits, so the squares are summed as high (>> 13) and low (13 bits) parts.
  uint64_t high = 0, low = 0;
  for (size_t i = 0; i < count; ++i) {
    const int64_t v = samples[i] >> 5;
    const uint64_t sq = static_cast<uint64_t>(v * v);
    high += sq >> 13;
    low += sq & 0x1FFF;
  }
  // mean = (high × 2^13 + low) / count, without forming the 77-bit total.
  const uint64_t n = count;
  const uint64_t mean = (high / n) * 8192 + ((high % n) * 8192 + low) / n;
  return meanSquareToDb(mean);
}

int64_t msToFrames64(int32_t rate, int32_t ms) {
  return int64_t{rate} * (ms / 1000) + int64_t{rate} * (ms % 1000) / 1000;
}

int32_t msToFramesClamped(int32_t rate, int32_t ms) {
  return static_cast<int32_t>(clamp64(msToFrames64(rate, ms), 0, 2147483647));
}

}  // namespace tv
