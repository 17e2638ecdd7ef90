// MSB-first bit reader over a byte buffer. The buffer must be followed by at least
// kBitReaderPadding readable bytes (zeros), so peeks near the end never leave it; callers bound
// their reads by bit counts they have checked against the data's true size.
#pragma once
#include <cstdint>

namespace tv::mp3 {

constexpr int kBitReaderPadding = 16;

class BitReader {
 public:
  BitReader() = default;
  BitReader(const uint8_t* data, int64_t bitPosition = 0) : data_(data), pos_(bitPosition) {}

  // The next 32 bits, left aligned; at least 25 of them are real (the rest zero).
  uint32_t peek32() const {
    const uint8_t* p = data_ + (pos_ >> 3);
    const uint32_t v = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                       (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
    return v << (pos_ & 7);
  }
  void skip(int bits) { pos_ += bits; }
  // Reads 0 to 25 bits.
  uint32_t read(int bits) {
    if (bits == 0) return 0;
    const uint32_t v = peek32() >> (32 - bits);
    pos_ += bits;
    return v;
  }
  bool readBit() { return read(1) != 0; }

  int64_t position() const { return pos_; }
  const uint8_t* data() const { return data_; }
  void setPosition(int64_t bits) { pos_ = bits; }

 private:
  const uint8_t* data_ = nullptr;
  int64_t pos_ = 0;
};

}  // namespace tv::mp3
