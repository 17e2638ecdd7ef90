// The dynamic range compressor: one gain per 45 ms window, looked up from the window's mean-square
// level in a 256-entry table (unity below the threshold apart from the make-up gain, the ratio's
// factor per dB up to the limit, −1 dB per dB above it). The output is time-aligned with the input
// and the gain moves towards each window's target while the window before it plays: quickly when
// it falls (attack over 1¼ windows), slowly when it rises (release over two windows).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "effects/RangeEffect.h"

namespace tv {

constexpr int kCompressorRatios = 7;
struct CompressorRatio {
  const char* label;
  double factor;  // gain factor per dB above the threshold: 10^(−(1 − 1/R)/20)
};
const CompressorRatio& compressorRatio(int index);  // index clamped to 0 … 6

struct CompressorPreset {
  const char* name;
  int32_t threshold, ratio, limit;
};
constexpr CompressorPreset kCompressorPresets[] = {{"Hauteur Vocale Générale", -10, 1, 4}, {"Publicité TV / Radio", -6, 2, 3}};

using CompressorTable = std::array<int32_t, 256>;
// Threshold T clamped to −127 … 0 dB, limit to 0 … 12 dB; entries saturate at INT32_MAX.
CompressorTable compressorTable(int32_t thresholdDb, int32_t ratioIndex, int32_t limitDb);

class CompressorFilter final : public FilterSource {
 public:
  CompressorFilter(SourceRef wrapped, const CompressorTable& table);
  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return position_; }
  int32_t length() override { return input->length(); }
  void seek(int32_t frame) override;
  int32_t windowFrames() const { return n_; }

 private:
  int32_t measure(const std::vector<int32_t>& window) const;
  void prime();
  void nextWindow();

  CompressorTable table_;
  int32_t n_;
  std::vector<int32_t> current_, next_;
  int64_t gain_ = 0, step_ = 0, previousTarget_ = 0;
  int32_t offset_ = 0, position_ = 0;
  bool primed_ = false;
};

class CompressorEffect final : public RangeEffect {
 public:
  CompressorEffect(int32_t thresholdDb, int32_t ratioIndex, int32_t limitDb)
      : threshold_(thresholdDb), ratio_(ratioIndex), limit_(limitDb) {}
  std::string name() const override { return "Compresseur de Gamme Dynamique"; }
  std::string undoLabel() const override { return "Compresseur de Gamme d'Amplification"; }
  SourceRef build(SourceRef source) override;

 private:
  int32_t threshold_, ratio_, limit_;
};

}  // namespace tv
