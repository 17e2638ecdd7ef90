// Sample-rate conversion by a polyphase Kaiser-windowed sinc filter.
//
// The output frame n sits at input time n × M / L; it is the dot product of the taps around that
// input index with the coefficient row of the sub-phase (n × M) mod L. L ≤ 255 phases; the exact
// ratio is used whenever it fits, so common conversions (44100 ↔ 48000, 8000 → 44100) keep their
// pitch exactly. Coefficients are integers and the products are summed in 64 bits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/SampleStream.h"

namespace tv {

struct ResampleTable {
  static constexpr int kTaps = 127;             // taps per phase
  static constexpr int kHalf = kTaps / 2;       // taps before the centre
  static constexpr int kScaleBits = 24;         // coefficient scale

  int32_t phases = 1;  // L
  int32_t step = 1;    // M
  double cutoff = 0;   // fraction of the input's Nyquist frequency
  std::vector<int32_t> coefficients;  // phases × kTaps

  // firstStage: the first of two stages of a large reduction (a lower cut-off leaves room for the second).
  static ResampleTable design(int32_t fromRate, int32_t toRate, bool firstStage);
  const int32_t* row(int32_t phase) const { return coefficients.data() + static_cast<size_t>(phase) * kTaps; }
};

// Chooses L and M for converting `fromRate` to `toRate` (M / L ≈ fromRate / toRate).
void chooseRatio(int32_t fromRate, int32_t toRate, int32_t* phases, int32_t* step);

class Resampler final : public FilterSource {
 public:
  Resampler(SourceRef wrapped, int32_t rate, bool firstStage = false);

  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return position_; }
  int32_t length() override;
  void seek(int32_t frame) override;

  const ResampleTable& table() const { return table_; }

 private:
  void prime();
  void refill(int64_t neededEnd);
  template <int Ch>
  void produce(int32_t* out, int32_t count);
  void produceAny(int32_t* out, int32_t count);

  ResampleTable table_;
  static constexpr int32_t kRingFrames = 32768 + ResampleTable::kTaps;
  std::vector<int32_t> ring_;
  int64_t ringStart_ = 0;  // input index of ring_[0]
  int64_t ringFill_ = 0;   // frames held
  int64_t index_ = 0;      // input index of the next output frame's centre tap
  int32_t subPhase_ = 0;
  int32_t position_ = 0;
  bool primed_ = false;
};

// The stage adaptFormat uses: the source itself at the same rate, two stages when the target is
// below a quarter of the source rate (first to twice the target, then to the target).
SourceRef resample(SourceRef source, int32_t rate);

}  // namespace tv
