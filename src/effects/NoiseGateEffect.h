// The four-band noise gate ("Réduction du Bruit" with a gate level): the signal above 50 Hz is split
// by one-pole low-passes at 400, 1100 and 2600 Hz into four bands; each band opens and closes on
// its own by the peak of each window (1/30 s), after the bands mask each other, with one window
// of look-ahead. Content below 50 Hz is always removed.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "effects/RangeEffect.h"

namespace tv {

constexpr int kGateBands = 4;

// The gate level is kept within −87 … 0 dB: lower ones would need reciprocal thresholds beyond
// 32 bits (or divide by a zero table entry at −127).
constexpr int32_t kGateMinDb = -87;

// The reciprocal threshold of a band at `db`: 65536 / 10^(db/20), from the dB table.
int32_t gateReciprocal(int db);
// The gain (8.24) of a band whose masked window peak is `peak`: closed below 131072 × 10^(dB/20),
// fully open above five times that, linear between.
int32_t gateGain(int64_t peak, int32_t reciprocal);

class BandGate final : public FilterSource {
 public:
  BandGate(SourceRef wrapped, int32_t levelDb);
  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return position_; }
  int32_t length() override { return input->length(); }
  void seek(int32_t frame) override;
  int32_t windowFrames() const { return v_; }

 private:
  struct Window {
    std::vector<int32_t> bands[kGateBands];  // interleaved frames of each band
    std::array<int32_t, kGateBands> targets{};
  };
  void readWindow(Window& w);
  void prime();
  void advance();

  int32_t k_[4];  // one-pole coefficients at 50, 400, 1100, 2600 Hz
  int32_t reciprocal_[kGateBands];
  int32_t v_;
  std::vector<int32_t> raw_;
  std::vector<int64_t> acc_;  // per channel: the four low-pass accumulators
  Window current_, next_;
  std::array<int64_t, kGateBands> gain_{}, step_{};
  int32_t offset_ = 0, position_ = 0;
  bool primed_ = false;
};

class NoiseGateEffect final : public RangeEffect {
 public:
  explicit NoiseGateEffect(int32_t levelDb) : level_(levelDb) {}
  std::string name() const override { return "Réduction des Bruits"; }
  std::string undoLabel() const override { return "Réduction du Bruit"; }
  SourceRef build(SourceRef source) override { return makeSource<BandGate>(source, level_); }

 private:
  int32_t level_;
};

}  // namespace tv
