// Sample-rate conversion by a polyphase Kaiser-windowed sinc filter.
//
// The output frame n sits at input time n × M / L; it is the dot product of the taps around that
// input index with the coefficient row of the sub-phase (n × M) mod L. The ratio M / L is the
// exact ratio of the two rates whenever its phase count fits the table (every pair of the usual
// rates from 8000 to 192000 Hz does), so conversions keep their pitch exactly.
//
// The filter is designed from what the conversion must keep and remove: flat (within far less than
// 0.01 dB) up to 0.9 × the lower Nyquist frequency and at least 125 dB down from that Nyquist
// frequency on, so nothing folds back into the audible band; the tap count follows from that
// transition band (about 165 taps for 44.1 ↔ 48 kHz). The filter is designed in double precision
// and run in single precision with many partial sums (32 lanes, added in double at the end), which
// keeps rounding near −140 dB: 64-bit integer products would need 24-bit coefficients whose
// rounding alone costs about as much as the 120 dB the conversion must keep, and a single-precision
// multiply-add handles four stereo taps per instruction (eight with AVX2) where an integer one
// handles one value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "store/SampleStream.h"

namespace tv {

struct ResampleTable {
  static constexpr int32_t kMaxPhases = 4096;  // L (the table is L × taps doubles)
  static constexpr double kStopBandDb = 125;

  int32_t phases = 1;  // L
  int32_t step = 1;    // M
  int32_t taps = 1;    // per phase, odd
  int32_t half = 0;    // taps before the centre
  double cutoff = 0;   // centre of the transition, as a fraction of the input's Nyquist frequency
  std::vector<double> coefficients;  // phases × taps, each row summing to 1
  // What the inner loop reads: the rows in single precision, padded with zeros to a multiple of
  // 8 taps, and each coefficient twice in a row for stereo frames.
  int32_t stride = 0;
  std::vector<float> single, paired;

  // firstStage: the first of two stages of a large reduction: it only has to keep what the second
  // stage keeps and must not fold anything onto it, so its band is much wider.
  static ResampleTable design(int32_t fromRate, int32_t toRate, bool firstStage);
  const double* row(int32_t phase) const { return coefficients.data() + static_cast<size_t>(phase) * taps; }
  const float* singleRow(int32_t phase) const { return single.data() + static_cast<size_t>(phase) * stride; }
  const float* pairedRow(int32_t phase) const { return paired.data() + static_cast<size_t>(phase) * 2 * stride; }
};

// Chooses L and M for converting `fromRate` to `toRate`: the exact ratio toRate / fromRate in
// lowest terms when L ≤ kMaxPhases, else the closest fraction with such an L.
void chooseRatio(int32_t fromRate, int32_t toRate, int32_t* phases, int32_t* step);

class ResampleBlocks;

// How the outputs are computed: Fastest takes fast convolution for the few-phase ratios it suits
// (see ResampleBlocks) and the dot product for the others; Direct always takes the dot product.
enum class ResampleKernel { Fastest, Direct };

class Resampler final : public FilterSource {
 public:
  Resampler(SourceRef wrapped, int32_t rate, bool firstStage = false, ResampleKernel kernel = ResampleKernel::Fastest);
  ~Resampler() override;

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
  void produceBlocks(int32_t* out, int32_t count);

  ResampleTable table_;
  int64_t ringFrames_ = 0;
  std::vector<float> ring_;
  std::vector<int32_t> scratch_;
  int64_t ringStart_ = 0;  // input index of ring_[0]
  int64_t ringFill_ = 0;   // frames held
  int64_t index_ = 0;      // input index of the next output frame's centre tap
  int32_t subPhase_ = 0;
  int32_t position_ = 0;
  bool primed_ = false;
  std::unique_ptr<ResampleBlocks> blocks_;  // null: the dot product serves
  int64_t blockFirst_ = 0;                  // input index the computed block starts at
  bool blockValid_ = false;
};

// The stage adaptFormat uses: the source itself at the same rate, two stages when the target is
// below a quarter of the source rate (first to twice the target, then to the target).
SourceRef resample(SourceRef source, int32_t rate);

}  // namespace tv
