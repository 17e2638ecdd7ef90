// Dialogic (OKI) 4-bit ADPCM, one channel. The predictor works in 12-bit units as the usual OKI
// decoders do (a code adds ±((2m+1) × step) / 8, the predictor saturates at −2048…2047), so files
// made here sound at the right level in other programs and theirs in ours. One 12-bit unit is 256
// on the internal scale.
#pragma once
#include <cstdint>

namespace tv {

class DialogicAdpcm {
 public:
  // Decodes one 4-bit code; returns the sample on the internal scale.
  int32_t decode(uint8_t code);
  // Encodes one internal sample; returns its 4-bit code and moves the state as the decoder will.
  uint8_t encode(int32_t sample);
  void reset() { predictor_ = 0, index_ = 0; }

  int32_t predictor() const { return predictor_; }
  int index() const { return index_; }

  static constexpr int32_t kUnit = 256;  // internal value of one 12-bit step

 private:
  void update(uint8_t code, int32_t step);
  int32_t predictor_ = 0;  // 12-bit units
  int index_ = 0;          // 0 … 48
};

}  // namespace tv
