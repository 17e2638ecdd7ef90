// Dialogic (OKI) 4-bit ADPCM, one channel. The predictor works in 12-bit units as the usual OKI
// decoders do (a code adds ±((2m+1) × step) / 8, the predictor saturates at −2048…2047), so files
// made here sound at the right level in other programs and theirs in ours. One 12-bit unit is 256
// on the internal scale.
#pragma once
#include <algorithm>
#include <cstdint>

namespace tv {

extern const int16_t kDialogicSteps[49];
extern const int8_t kDialogicIndexAdjust[8];

// Inline: the file streams call these once per sample.
class DialogicAdpcm {
 public:
  // Decodes one 4-bit code; returns the sample on the internal scale.
  int32_t decode(uint8_t code) {
    update(code & 15, kDialogicSteps[index_]);
    return predictor_ * kUnit;
  }
  // Encodes one internal sample; returns its 4-bit code and moves the state as the decoder will.
  // A binary search over the decision levels, which lie halfway between the decoder's output
  // levels (multiples of a quarter step); working on the internal scale keeps the input's fine bits.
  uint8_t encode(int32_t sample) {
    const int32_t step = kDialogicSteps[index_];
    int64_t diff = int64_t{sample} - int64_t{predictor_} * kUnit;
    uint8_t code = 0;
    if (diff < 0) {
      code = 8;
      diff = -diff;
    }
    const int64_t unitStep = int64_t{step} * kUnit;
    if (diff >= unitStep) {
      code |= 4;
      diff -= unitStep;
    }
    if (diff >= unitStep / 2) {
      code |= 2;
      diff -= unitStep / 2;
    }
    if (diff >= unitStep / 4) code |= 1;
    update(code, step);
    return code;
  }
  void reset() { predictor_ = 0, index_ = 0; }

  int32_t predictor() const { return predictor_; }
  int index() const { return index_; }

  static constexpr int32_t kUnit = 256;  // internal value of one 12-bit step

 private:
  void update(uint8_t code, int32_t step) {
    const int32_t magnitude = code & 7;
    const int32_t diff = ((2 * magnitude + 1) * step) >> 3;
    predictor_ = std::clamp(predictor_ + ((code & 8) ? -diff : diff), int32_t{-2048}, int32_t{2047});
    index_ = std::clamp(index_ + kDialogicIndexAdjust[magnitude], 0, 48);
  }
  int32_t predictor_ = 0;  // 12-bit units
  int index_ = 0;          // 0 … 48
};

}  // namespace tv
