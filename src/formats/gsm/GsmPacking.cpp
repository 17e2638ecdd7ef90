// The 33-byte frame: signature nibble 0xD, then the 260 parameter bits most significant first.
#include "formats/gsm/Gsm610.h"

namespace tv::gsm {

namespace {

// 36 LAR bits; with 56 bits per sub-frame and the 4 signature bits this gives 4 + 36 + 224 = 264
// bits, exactly 33 bytes.
constexpr int kLarBits[8] = {6, 6, 5, 5, 4, 4, 3, 3};

class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : out_(out) {}
  // ORs bits into out, so the buffer must start zeroed, as packFrame ensures; bits of value above
  // `bits` are dropped.
  void put(int value, int bits) {
    for (int b = bits - 1; b >= 0; --b) {
      const int bit = (value >> b) & 1;
      out_[pos_ / 8] = static_cast<uint8_t>(out_[pos_ / 8] | bit << (7 - pos_ % 8));
      ++pos_;
    }
  }

 private:
  uint8_t* out_;
  int pos_ = 0;
};

class BitReader {
 public:
  explicit BitReader(const uint8_t* in) : in_(in) {}
  // Bits are read most significant first and may cross byte boundaries; each field comes out
  // unsigned within its width.
  int16_t get(int bits) {
    int v = 0;
    for (int b = 0; b < bits; ++b) {
      v = v << 1 | ((in_[pos_ / 8] >> (7 - pos_ % 8)) & 1);
      ++pos_;
    }
    return static_cast<int16_t>(v);
  }

 private:
  const uint8_t* in_;
  int pos_ = 0;
};

}  // namespace

void packFrame(const FrameParams& p, uint8_t out[kFrameBytes]) {
  for (int i = 0; i < kFrameBytes; ++i) out[i] = 0;
  BitWriter w(out);
  w.put(0xD, 4);
  for (int i = 0; i < 8; ++i) w.put(p.LARc[i], kLarBits[i]);
  for (int j = 0; j < 4; ++j) {
    w.put(p.Nc[j], 7);
    w.put(p.bc[j], 2);
    w.put(p.Mc[j], 2);
    w.put(p.xmaxc[j], 6);
    for (int i = 0; i < 13; ++i) w.put(p.xMc[j][i], 3);
  }
}

// No range checks are made, so Nc can come out as 0 … 127; the decoder deals with lags outside 40
// … 120.
bool unpackFrame(const uint8_t in[kFrameBytes], FrameParams& p) {
  BitReader r(in);
  const bool signature = r.get(4) == 0xD;
  for (int i = 0; i < 8; ++i) p.LARc[i] = r.get(kLarBits[i]);
  for (int j = 0; j < 4; ++j) {
    p.Nc[j] = r.get(7);
    p.bc[j] = r.get(2);
    p.Mc[j] = r.get(2);
    p.xmaxc[j] = r.get(6);
    for (int i = 0; i < 13; ++i) p.xMc[j][i] = r.get(3);
  }
  return signature;
}

}  // namespace tv::gsm
