// Reverse ("Inverser"): the range played backwards, frame by frame (the channel order inside a
// frame stays). The stream reads the range from its end in chunks, so any seekable source works.
#pragma once
#include "effects/RangeEffect.h"

namespace tv {

class ReverseEffect final : public RangeEffect {
 public:
  std::string name() const override { return "Reversing Sound"; }
  std::string undoLabel() const override { return "Inverser"; }
  std::string progressMessage() const override { return "Please wait..."; }
  SourceRef build(SourceRef source) override;
};

}  // namespace tv
