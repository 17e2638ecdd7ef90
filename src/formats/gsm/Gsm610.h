// GSM 06.10 full-rate speech codec (RPE-LTP), bit-exact fixed-point arithmetic after ETSI GSM
// 06.10: 160 samples of 13-bit speech (carried in the top bits of 16-bit words) to 260 bits of
// parameters per 20 ms frame. Frames are stored in the usual 33-byte packing: a 0xD signature
// nibble, then every parameter most significant bit first (the RTP payload layout of RFC 3551).
#pragma once
#include <cstdint>

namespace tv::gsm {

constexpr int kFrameSamples = 160;
constexpr int kFrameBytes = 33;

// The coded parameters of one frame.
struct FrameParams {
  int16_t LARc[8];     // log-area ratios, offset to be non-negative (6,6,5,5,4,4,3,3 bits)
  int16_t Nc[4];       // long-term lag per sub-frame, 40 … 120 (7 bits)
  int16_t bc[4];       // long-term gain code (2 bits)
  int16_t Mc[4];       // RPE grid position (2 bits)
  int16_t xmaxc[4];    // block amplitude code (6 bits)
  int16_t xMc[4][13];  // RPE pulse codes (3 bits each)
};

void packFrame(const FrameParams& p, uint8_t out[kFrameBytes]);
// Reads the parameters; false when the signature nibble is not 0xD (the bits are read anyway).
bool unpackFrame(const uint8_t in[kFrameBytes], FrameParams& p);

class Encoder {
 public:
  Encoder() { reset(); }
  void reset();
  void encode(const int16_t in[kFrameSamples], FrameParams& p);
  void encode(const int16_t in[kFrameSamples], uint8_t out[kFrameBytes]);

 private:
  void preprocess(const int16_t in[kFrameSamples], int16_t s[kFrameSamples]);
  void subframe(int j, const int16_t* d, FrameParams& p);

  // Offset compensation and pre-emphasis.
  int16_t z1_;
  int32_t L_z2_;
  int16_t mp_;
  // Short-term analysis: previous frame's decoded log-area ratios and the lattice memory.
  int16_t LARpp_[8];
  int16_t u_[8];
  // Reconstructed short-term residual: 120 past samples, then the current sub-frame.
  int16_t dp_[160];
};

class Decoder {
 public:
  Decoder() { reset(); }
  void reset();
  void decode(const FrameParams& p, int16_t out[kFrameSamples]);
  void decode(const uint8_t in[kFrameBytes], int16_t out[kFrameSamples]);

 private:
  int16_t LARpp_[8];
  int16_t v_[9];
  int16_t drp_[160];  // 120 past reconstructed residual samples, then the current sub-frame
  int16_t nrp_;
  int16_t msr_;
};

}  // namespace tv::gsm
