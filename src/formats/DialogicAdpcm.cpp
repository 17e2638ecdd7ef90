#include "formats/DialogicAdpcm.h"

#include "core/Int.h"

namespace tv {

namespace {

constexpr int32_t kSteps[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,   66,  73,
                                80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307,  337,
                                371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
constexpr int kIndexAdjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

void DialogicAdpcm::update(uint8_t code, int32_t step) {
  const int32_t magnitude = code & 7;
  const int32_t diff = ((2 * magnitude + 1) * step) >> 3;
  predictor_ = static_cast<int32_t>(clamp64(static_cast<int64_t>(predictor_) + ((code & 8) ? -diff : diff), -2048, 2047));
  index_ = static_cast<int>(clamp64(index_ + kIndexAdjust[magnitude], 0, 48));
}

int32_t DialogicAdpcm::decode(uint8_t code) {
  update(code & 15, kSteps[index_]);
  return predictor_ * kUnit;
}

uint8_t DialogicAdpcm::encode(int32_t sample) {
  const int32_t step = kSteps[index_];
  // Binary search over the decision levels, which lie halfway between the decoder's output levels
  // (multiples of a quarter step); working on the internal scale keeps the input's fine bits.
  int64_t diff = static_cast<int64_t>(sample) - static_cast<int64_t>(predictor_) * kUnit;
  uint8_t code = 0;
  if (diff < 0) {
    code = 8;
    diff = -diff;
  }
  const int64_t unitStep = static_cast<int64_t>(step) * kUnit;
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

}  // namespace tv
