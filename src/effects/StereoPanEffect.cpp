/*
 * Pans stereo audio through a two-row mix matrix. Each output channel is the sum of the input
 * channels times gains converted from a row of decibel values; the sum is kept in 64 bits and
 * saturated once. The filter always reports two channels and reads its input in chunks into its
 * own buffer at the input's width. StereoPanEffect builds the rows {panLeftDb, 0} and {0,
 * panRightDb} from a 0…100 position.
 */
#include "effects/StereoPanEffect.h"

#include <algorithm>
#include <cmath>

#include "core/Int.h"
#include "dsp/Decibels.h"
#include "dsp/Gain.h"

namespace tv {

MixMatrixFilter::MixMatrixFilter(SourceRef in, const std::vector<int>& leftRow, const std::vector<int>& rightRow)
    : FilterSource(std::move(in)), left_(channels, 0), right_(channels, 0) {
  // Input channels past the end of a row keep a raw gain of 0.
  for (size_t c = 0; c < left_.size(); ++c) {
    if (c < leftRow.size()) left_[c] = dbToGain(leftRow[c]);
    if (c < rightRow.size()) right_[c] = dbToGain(rightRow[c]);
  }
  // The gain vectors are sized from the input's channel count before the output is declared as two
  // channels.
  channels = 2;
  peakBound = 0x200000;
}

namespace {

// One product of the mix, summed unsaturated (in 64 bits) and saturated once per output.
inline int64_t mixTerm(int32_t s, int32_t g) { return gainProduct(s, g); }

}  // namespace

void MixMatrixFilter::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  const size_t inCh = left_.size();
  // Read into a buffer of the input's width in slices (the output may be wider than the input).
  const int32_t slice = kFramesPerChunk;
  in_.resize(static_cast<size_t>(slice) * inCh);
  while (count > 0) {
    const int32_t n = std::min(count, slice);
    input->read(in_.data(), n);
    // The two-input case uses fixed gains with no inner loop over channels.
    if (inCh == 2) {  // the usual case, without the inner loop
      const int32_t l0 = left_[0], l1 = left_[1], r0 = right_[0], r1 = right_[1];
      for (int32_t i = 0; i < n; ++i) {
        const int32_t a = in_[2 * static_cast<size_t>(i)], b = in_[2 * static_cast<size_t>(i) + 1];
        buffer[2 * i] = saturate32(mixTerm(a, l0) + mixTerm(b, l1));
        buffer[2 * i + 1] = saturate32(mixTerm(a, r0) + mixTerm(b, r1));
      }
    } else {
      for (int32_t i = 0; i < n; ++i) {
        const int32_t* f = in_.data() + static_cast<size_t>(i) * inCh;
        int64_t l = 0, r = 0;
        for (size_t c = 0; c < inCh; ++c) {
          l += mixTerm(f[c], left_[c]);
          r += mixTerm(f[c], right_[c]);
        }
        buffer[2 * i] = saturate32(l);
        buffer[2 * i + 1] = saturate32(r);
      }
    }
    buffer += static_cast<size_t>(n) * 2;
    count -= n;
  }
}

namespace {

// The square root gives a constant-power law: c = 0.5 yields 1.0 × 2^24, c = 1 about 1.414 × 2^24,
// and c = 0 yields 0.
int panDb(double c) { return gainToDb(static_cast<int32_t>(std::sqrt(c) * 1.4142 * 16777216.0)); }

}  // namespace

// Position 0 gives the left side c = 1 and the right side c = 0; position 100 gives the reverse.
int panLeftDb(int32_t position) { return panDb(1.0 - std::clamp(position, 0, 100) * 0.01); }
int panRightDb(int32_t position) { return panDb(std::clamp(position, 0, 100) * 0.01); }

StereoPanEffect::StereoPanEffect(int32_t position) : position_(std::clamp(position, 0, 100)) {}

SourceRef StereoPanEffect::build(SourceRef source) {
  // Only two-channel sources can be panned; any other width gives a failed source.
  if (source->channels != 2) return failedSource(kSourceInvalidFormat);
  return makeSource<MixMatrixFilter>(source, std::vector<int>{panLeftDb(position_), 0},
                                     std::vector<int>{0, panRightDb(position_)});
}

}  // namespace tv
