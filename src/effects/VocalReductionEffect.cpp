#include "effects/VocalReductionEffect.h"

#include <algorithm>

#include "core/Int.h"

namespace tv {

VocalReductionFilter::VocalReductionFilter(SourceRef wrapped) : FilterSource(std::move(wrapped)) {
  if (channels != 2) status = kSourceInvalidFormat;
  peakBound = 0x200000;
}

void VocalReductionFilter::read(int32_t* buffer, int32_t count) {
  input->read(buffer, count);
  for (size_t i = 0; i < static_cast<size_t>(std::max(count, 0)) * 2; i += 2) {
    const int32_t d = std::clamp(saturate32(int64_t{buffer[i]} - buffer[i + 1]), -0x200000, 0x200000);
    buffer[i] = d;
    buffer[i + 1] = d;
  }
}

SourceRef VocalReductionEffect::build(SourceRef source) {
  if (source->channels != 2) return failedSource(kSourceInvalidFormat);
  return makeSource<VocalReductionFilter>(source);
}

}  // namespace tv
