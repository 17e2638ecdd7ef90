// The WAV format record (WAVEFORMATEX and its extra bytes) as the program keeps it: a 1024-byte
// buffer, with typed access to the fields.
#pragma once
#include <array>
#include <cstdint>

#include "formats/ByteOrder.h"

namespace tv {

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatFloat = 3;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
constexpr size_t kWavFormatBufferSize = 1024;
constexpr size_t kWavFormatHeaderSize = 18;  // fields up to and including cbSize
constexpr uint16_t kMaxCbSize = kWavFormatBufferSize - kWavFormatHeaderSize;  // 1006

struct WavFormat {
  std::array<uint8_t, kWavFormatBufferSize> bytes{};

  uint16_t tag() const { return le16(&bytes[0]); }
  uint16_t channels() const { return le16(&bytes[2]); }
  uint32_t rate() const { return le32(&bytes[4]); }
  uint32_t avgBytesPerSecond() const { return le32(&bytes[8]); }
  uint16_t blockAlign() const { return le16(&bytes[12]); }
  uint16_t bitsPerSample() const { return le16(&bytes[14]); }
  uint16_t cbSize() const { return le16(&bytes[16]); }
  const uint8_t* extra() const { return &bytes[18]; }
  // Bytes of the record proper: 18 + cbSize, never beyond the buffer.
  size_t recordSize() const { return kWavFormatHeaderSize + (cbSize() > kMaxCbSize ? kMaxCbSize : cbSize()); }

  void setTag(uint16_t v) { putLe16(&bytes[0], v); }
  void setChannels(uint16_t v) { putLe16(&bytes[2], v); }
  void setRate(uint32_t v) { putLe32(&bytes[4], v); }
  void setAvgBytesPerSecond(uint32_t v) { putLe32(&bytes[8], v); }
  void setBlockAlign(uint16_t v) { putLe16(&bytes[12], v); }
  void setBitsPerSample(uint16_t v) { putLe16(&bytes[14], v); }
  void setCbSize(uint16_t v) { putLe16(&bytes[16], v); }

  // The sample format of an extensible record (its sub-format GUID starts with the plain tag).
  uint16_t effectiveTag() const {
    if (tag() == kWaveFormatExtensible && cbSize() >= 22) return le16(&bytes[24]);
    return tag();
  }

  // PCM (or float) with rate, channels and bits, block alignment and byte rate to match.
  static WavFormat pcm(uint32_t rate, uint16_t channels, uint16_t bits, uint16_t tag = kWaveFormatPcm);
};

// Bytes per stored sample for PCM: up to 8 bits → 1, 9–16 → 2, 17–24 → 3, more → 4.
inline int pcmBytesPerSample(int bits) { return bits <= 8 ? 1 : bits <= 16 ? 2 : bits <= 24 ? 3 : 4; }

}  // namespace tv
