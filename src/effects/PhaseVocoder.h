// The time-stretcher: a phase vocoder that changes the length of a sound without changing its
// pitch. ratio is the speed factor: the output lasts input length / ratio.
//
// Frames of N input frames (N = 2^k ≥ r − r div 4, r = rate >> 4: 4096 at 44.1 kHz, about 93 ms at
// any rate) are taken every Ha = Hs × ratio input frames, Hamming-windowed and transformed; they
// are written back every Hs output frames (N / 4, less for large ratios: see stretchHop),
// Hamming-windowed again and overlap-added with the sum of the squared windows divided out, so a
// ratio of 1 gives the input back. With the phases locked around each peak, a hop of N / 4 keeps
// pitch and level as a hop of N / 16 did and smears onsets less, at a quarter of the transforms.
// Frame j is centred on input frame round(j × Ha) and output frame j × Hs: output frame n stands
// for input frame n × ratio.
//
// Phases: each spectral peak (a bin louder than its two neighbours on each side) advances by its
// measured frequency over Hs — its phase change over the analysis hop, less the bin's own
// advance, wrapped to ±π and scaled by Hs / Ha, plus the bin's advance over Hs — and the bins
// around it keep their phase relation to it (identity phase locking). Advancing every bin on its
// own leaves the partials of one voice drifting against each other, which is heard as a hollow,
// reverberant "phasiness" on speech. Two channels are transformed together as the real and
// imaginary parts of one complex signal.
//
// Transients: a frame whose energy at least doubles over the previous one, with a good share of it
// above 3 kHz (a click, a drum hit, a consonant), and the frames after it while their energy still
// grows, are written with their own phases, which keeps the onset as sharp as the input's instead
// of smearing it over the frame; notes and voiced sounds do not trigger it, so their phases stay
// locked.
//
// Ratios are taken as 0.1 … 10. Seeking restarts the phases at the new place (the first frame after
// a seek is written with its own phases).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/Fft.h"
#include "store/SampleStream.h"

namespace tv {

// N for a rate.
int32_t stretchFrameSize(int32_t rate);
// Hs for N and a ratio: N / 4, halved (down to N / 16) while the analysis hop Hs × ratio would
// pass N / 2, where a peak's phase change over the hop no longer tells its frequency apart.
int32_t stretchHop(int32_t frameSize, double ratio);

class TimeStretcher final : public FilterSource {
 public:
  TimeStretcher(SourceRef input, double ratio);
  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return position_; }
  int32_t length() override;
  void seek(int32_t frame) override;

  int32_t frameSize() const { return n_; }
  int32_t synthesisHop() const { return hs_; }

 private:
  void prime();
  int64_t analysisCentre(int64_t frame) const;
  void loadInput(int64_t first);  // makes frames [first, first + N) of the input available
  void nextFrame();
  void transformPair(int c0, int c1);  // one or two channels through the vocoder

  double ratio_;
  int32_t n_, hs_;
  Fft fft_;
  std::vector<double> window_, norm_;
  // Input frames [inStart_, inStart_ + inFrames_) as doubles, interleaved.
  std::vector<double> in_;
  std::vector<int32_t> scratch_;
  int64_t inStart_ = 0, inFrames_ = 0, inNext_ = 0;  // inNext_: where the input stands
  bool primedInput_ = false;
  // Per channel: previous spectrum in and out (N/2 + 1 bins), the overlap-add sum.
  std::vector<double> prevEnergy_;  // per channel: the previous frame's energy
  std::vector<char> rising_;        // per channel: the previous frame was reset for a transient
  std::vector<std::vector<double>> prevInRe_, prevInIm_, prevOutRe_, prevOutIm_, sum_;
  std::vector<double> re_, im_, specRe_[2], specIm_[2], power_;
  std::vector<int32_t> peaks_;
  int64_t frame_ = 0;        // next frame to compute
  int64_t prevCentre_ = 0;   // input frame the previous frame was centred on
  int64_t sumStart_ = 0;     // output frame of sum_[c][0]
  bool first_ = true;        // the next frame is the first since priming
  std::vector<int32_t> ready_;  // finished output frames, interleaved
  size_t readyAt_ = 0;
  int64_t readyStart_ = 0;   // output frame of ready_[0]
  int32_t position_ = 0;
  bool primed_ = false;
};

SourceRef timeStretch(SourceRef source, double ratio);

}  // namespace tv
