// DC offset correction: a first pass sums every channel over the range (in double precision), the
// mean is truncated to an integer, and the stream subtracts each channel's mean.
#pragma once
#include <cstdint>
#include <vector>

#include "effects/RangeEffect.h"

namespace tv {

class DcOffsetEffect final : public RangeEffect {
 public:
  std::string name() const override { return "Correction de Décalage CC"; }
  TaskResult analyse(SourceRef input, IProgress& progress) override;
  SourceRef build(SourceRef source) override;
  const std::vector<int64_t>& means() const { return means_; }

 private:
  std::vector<int64_t> means_;
};

}  // namespace tv
