// Automatic gain control: brings speech to a steady level without pumping. Two passes over the
// range: the analysis measures the speech-band level of every 20 ms block and derives one gain
// per block (docs/agc.md gives the curve and why); the stream then applies the gains, ramped
// linearly across each block, and a peak limiter at 524272 catches what the ramps let through.
#pragma once
#include <cstdint>
#include <vector>

#include "effects/RangeEffect.h"

namespace tv {

struct AgcCurve {
  int32_t blockFrames = 0;
  std::vector<int32_t> gains;  // 8.24, one per block of the range
};

// The curve's constants (see docs/agc.md).
struct AgcSettings {
  double targetDb = -10;     // speech-band level aimed at, dB byte scale (0 = RMS 92682)
  double maxBoostDb = 18;    // at most this much louder …
  double maxCutDb = 12;      // … or softer
  double gateAboveFloorDb = 10;  // a block is speech when this far above the noise floor …
  double gateMinDb = -45;        // … and at least this loud
  double attack = 0.5;           // share of a rise taken per block (levels over 2 blocks)
  double releaseDbPerBlock = 0.06;  // 3 dB per second …
  double fastReleaseDbPerBlock = 0.3;  // … 15 dB per second once the speech of the last second
  double fastReleaseBelowDb = 6;       // averages this far below the follower (a softer talker)
  int averageBlocks = 50;
};

// From the per-block speech-band levels (dB bytes) to per-block gains in dB.
std::vector<double> agcGainCurve(const std::vector<int>& levels, const AgcSettings& settings = {});

class AutoGainEffect final : public RangeEffect {
 public:
  std::string name() const override { return "Contrôle Automatique des Gains en cours"; }
  std::string undoLabel() const override { return "Gestion d'accroissement automatique"; }
  TaskResult analyse(SourceRef input, IProgress& progress) override;
  SourceRef build(SourceRef source) override;
  const AgcCurve& curve() const { return curve_; }
  const std::vector<int>& levels() const { return levels_; }

 private:
  AgcCurve curve_;
  std::vector<int> levels_;
};

}  // namespace tv
