// Small helpers the raw, AIFF/AU and GSM interop tests share: running a tool and capturing its
// output, and 16-bit sample files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tvtest {

inline std::vector<uint8_t> captureOutput(const std::string& command) {
  std::vector<uint8_t> out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
  pclose(p);
  return out;
}

inline std::vector<int16_t> s16FromBytes(const std::vector<uint8_t>& b) {
  std::vector<int16_t> v(b.size() / 2);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return v;
}

inline std::vector<uint8_t> s16ToBytes(const std::vector<int16_t>& v) {
  std::vector<uint8_t> b(v.size() * 2);
  for (size_t i = 0; i < v.size(); ++i) {
    b[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(v[i]) & 0xFF);
    b[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v[i]) >> 8);
  }
  return b;
}

// Internal samples of a 16-bit signal (× 16).
inline std::vector<int32_t> internalOf(const std::vector<int16_t>& v) {
  std::vector<int32_t> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) out[i] = int32_t{v[i]} * 16;
  return out;
}

}  // namespace tvtest
