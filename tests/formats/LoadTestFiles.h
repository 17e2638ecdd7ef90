// Files built byte by byte for the load dispatcher's tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace loadtest {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void putTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// A canonical 44-byte-header 16-bit PCM WAV holding `samples` (interleaved).
inline Bytes wavBytes(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples) {
  Bytes b;
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  putTag(b, "RIFF");
  put32(b, 36 + data);
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, 1);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * channels * 2);
  put16(b, channels * 2);
  put16(b, 16);
  putTag(b, "data");
  put32(b, data);
  for (int16_t s : samples) put16(b, static_cast<uint16_t>(s));
  return b;
}

}  // namespace loadtest
