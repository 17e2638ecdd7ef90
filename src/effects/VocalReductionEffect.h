// "Réduire la Piste Vocale": what is panned to the centre (usually the voice) cancels in left −
// right, which both channels then carry. Needs two channels.
#pragma once
#include "effects/RangeEffect.h"

namespace tv {

class VocalReductionFilter final : public FilterSource {
 public:
  explicit VocalReductionFilter(SourceRef wrapped);
  void read(int32_t* buffer, int32_t count) override;
};

class VocalReductionEffect final : public RangeEffect {
 public:
  std::string name() const override { return "Reduce Vocals"; }
  std::string undoLabel() const override { return "Réduire la Piste Vocale"; }
  std::string progressMessage() const override { return "Please wait..."; }
  SourceRef build(SourceRef source) override;
};

}  // namespace tv
