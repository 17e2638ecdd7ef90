// The Equaliser ("Egalisateur"): the drawn curve turned into a symmetric 4095-tap linear-phase
// filter and applied by FFT overlap-save in double precision.
//
// The filter has zero delay: output frame n is centred on input frame n, so it reads 2047 frames
// ahead and 2047 behind (a seek to n starts reading at n − 2047, and the first frames of a
// selection never see a cold filter). Each block packs two channels into one complex transform
// (the kernel is real, so their results come back apart in the real and imaginary parts).
// Compared with the direct integer form (2048 multiply-adds per frame and channel), the result is
// within one step of rounding, with no 32-bit accumulator and no headroom shift.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/Fft.h"
#include "effects/EqCurve.h"
#include "effects/RangeEffect.h"

namespace tv {

class EqFilter final : public FilterSource {
 public:
  EqFilter(SourceRef wrapped, const EqCoefficients& h);
  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return position_; }
  int32_t length() override { return input->length(); }
  void seek(int32_t frame) override;

  static constexpr int32_t kHalfTaps = kEqBins - 1;  // 2047 frames each side
  static constexpr size_t kFftSize = 32768;
  static constexpr int32_t kHop = static_cast<int32_t>(kFftSize) - 2 * kHalfTaps;

 private:
  void prime();
  void nextBlock();

  Fft fft_;
  std::vector<double> kernelRe_, kernelIm_;     // spectrum of the centred kernel, scaled by 2^-15
  std::vector<std::vector<double>> history_;    // per channel: kFftSize frames of input
  std::vector<double> re_, im_;
  std::vector<int32_t> in_;                     // interleaved read buffer, kHop frames
  std::vector<int32_t> out_;                    // interleaved output block, kHop frames
  int32_t offset_ = kHop;                       // frames of out_ already delivered
  int32_t position_ = 0;
  int32_t clampTo_ = 0;
  bool primed_ = false;
};

class EqualizerEffect final : public RangeEffect {
 public:
  explicit EqualizerEffect(EnvelopePoints points) : points_(std::move(points)) {}
  std::string name() const override { return "Egaliser"; }
  std::string undoLabel() const override { return "Egalisateur"; }
  SourceRef build(SourceRef source) override;
  const EnvelopePoints& points() const { return points_; }

 private:
  EnvelopePoints points_;
};

}  // namespace tv
