#include "WavFiles.h"

#include <algorithm>

#include "Driver.h"

namespace e2e {

namespace {

uint32_t le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

}  // namespace

std::string pcm16WavBytes(int32_t rate, int channels, const std::vector<int16_t>& samples) {
  std::string b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(static_cast<char>(v)); b.push_back(static_cast<char>(v >> 8)); };
  const auto data = static_cast<uint32_t>(samples.size() * 2);
  const auto block = static_cast<uint16_t>(channels * 2);
  b += "RIFF"; u32(36 + data); b += "WAVEfmt "; u32(16); u16(1); u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate)); u32(static_cast<uint32_t>(rate) * block); u16(block); u16(16);
  b += "data"; u32(data);
  b.reserve(b.size() + data);
  for (int16_t v : samples) u16(static_cast<uint16_t>(v));
  return b;
}

std::wstring writePcm16Wav(const std::wstring& name, int32_t rate, int channels, const std::vector<int16_t>& samples) {
  const std::wstring path = scratchFolder() + L"\\" + name;
  writeFile(path, pcm16WavBytes(rate, channels, samples));
  return path;
}

Pcm16Wav parsePcm16Wav(const std::string& b) {
  Pcm16Wav w;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
  bool pcm16 = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = le(b, at + 4, 4);
    const size_t body = at + 8;
    if (b.compare(at, 4, "fmt ") == 0 && size >= 16 && body + 16 <= b.size()) {
      const uint32_t tag = le(b, body, 2);  // PCM, or the extensible form of it
      pcm16 = (tag == 1 || tag == 0xFFFE) && le(b, body + 14, 2) == 16;
      w.channels = static_cast<int>(le(b, body + 2, 2));
      w.rate = static_cast<int32_t>(le(b, body + 4, 4));
    } else if (b.compare(at, 4, "data") == 0) {
      if (!pcm16) return Pcm16Wav{};
      const size_t end = std::min<size_t>(b.size(), body + size);
      for (size_t i = body; i + 1 < end; i += 2) w.samples.push_back(static_cast<int16_t>(le(b, i, 2)));
      return w;
    }
    at = body + size + (size & 1);
  }
  return Pcm16Wav{};
}

Pcm16Wav readPcm16Wav(const std::wstring& path) { return parsePcm16Wav(readFile(path)); }

}  // namespace e2e
