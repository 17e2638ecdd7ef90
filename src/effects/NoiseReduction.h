// Spectral noise reduction. A noise profile holds, per channel and FFT bin, the noise magnitude:
// the level under which a given share of the frames of a noise recording (or of the selection
// itself, for the automatic mode) stays. The reduction then estimates the noise of every frame of
// N samples (hop N/4): a bin above its noise level keeps the noise level's share of it, a bin below
// it is all noise. The estimate goes back through a weighted overlap-add (Hamming analysis and
// synthesis) and is subtracted from the input, so a bin below the noise level is removed and a bin
// above it is reduced by the noise level.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "dsp/Fft.h"
#include "effects/RangeEffect.h"

namespace tv {

struct NoiseProfile {
  int32_t fftSize = 0;  // 0: no profile
  int channels = 0;
  std::vector<std::vector<double>> magnitudes;  // [channel][bin < fftSize / 2]
  bool valid() const { return fftSize > 0; }
};

// The profile taken by "Faire un Echantillonnage du Bruit", kept while the program runs.
NoiseProfile& sharedNoiseProfile();

// The progress title of taking a noise sample.
constexpr const char* kTakeNoiseSampleTitle = "Faire un Echantillonnage du Bruit";
constexpr const char* kNoiseSampleTitle = "Erreur de Réduction Manuelle du Bruit";
constexpr const char* kNoiseSampleTooLong =
    "Vous ne pouvez pas échantillonner une zone de votre fichier audio supérieure à 8 secondes. Veuillez sélectionner une "
    "zone plus courte.";
constexpr const char* kNoiseProfileMismatch =
    "L'échantillon de son que vous avez recueilli n'est pas compatible avec la sélection à laquelle vous tentez de "
    "l'appliquer.";
constexpr int32_t kNoiseSampleMaxSeconds = 8;

// N = 2^k, k ≥ 3 the smallest with 2^k ≥ a − a/4, a = rate / 33 (1024 at 44100 Hz); 0 when above 8192.
int32_t noiseFftSize(int32_t rate);

// Reads frames [start, end) of `source` in frames of N (no overlap) and builds the profile at
// `percentile` (0 … 100; 90 for a noise sample). Failed when the rate has no FFT size.
TaskResult takeNoiseProfile(SourceRef source, int32_t start, int32_t end, int percentile, IProgress& progress, NoiseProfile& out);

// Whether a profile can be applied to a source of this rate and channel count.
bool profileFits(const NoiseProfile& profile, int32_t rate, int channels);

class NoiseReductionFilter final : public FilterSource {
 public:
  NoiseReductionFilter(SourceRef wrapped, NoiseProfile profile);
  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return position_; }
  int32_t length() override { return input->length(); }
  void seek(int32_t frame) override;

 private:
  void prime();
  void step();

  NoiseProfile profile_;
  Fft fft_;
  int32_t n_, hop_;
  double norm_;                        // 1 / Σ w² over the overlapping frames
  std::vector<std::vector<double>> x_;    // per channel: the last N input samples
  std::vector<std::vector<double>> acc_;  // per channel: overlap-added noise estimate
  std::vector<double> re_, im_;
  std::vector<int32_t> in_, out_;
  int32_t offset_ = 0, position_ = 0;
  bool primed_ = false;
};

class NoiseReductionEffect final : public RangeEffect {
 public:
  // fromSample: apply sharedNoiseProfile(); otherwise take the profile from the range itself at
  // `threshold` percent.
  NoiseReductionEffect(bool fromSample, int32_t threshold) : fromSample_(fromSample), threshold_(threshold) {}
  std::string name() const override { return "Réduction des Bruits"; }
  std::string undoLabel() const override { return "Réduction du Bruit"; }
  TaskResult analyse(SourceRef input, IProgress& progress) override;
  SourceRef build(SourceRef source) override;
  // The message to show when analyse() failed, empty otherwise.
  const std::string& failure() const { return failure_; }

 private:
  bool fromSample_;
  int32_t threshold_;
  NoiseProfile profile_;
  std::string failure_;
};

}  // namespace tv
