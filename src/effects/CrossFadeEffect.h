// Cross Fade: removes the inside of the selection and joins its beginning to its end with two
// linear fades. With gap, fi, fo = rate × ms div 1000 and the selection S … E:
//   P = S (or S + gap − fi when gap < fi), lead = S − P, Eo = lead + fo, Fi = lead + gap − fi,
//   Gi = lead + gap, H = max(Gi, Eo);
// output frame L (0 … H − 1) mixes A = input[P + L] and B = input[E − Gi + L] with
//   gain A: unity while L ≤ lead, (Eo − L) / fo while L < Eo, else 0;
//   gain B: 0 while L ≤ Fi, (L − Fi) / fi while L < Gi, else unity;
// and the H frames replace [P, E + H − Gi). Times are taken as at least 0, P as at least 0, and
// the gap is shortened when B would have to start before the first frame, so no silence is ever
// invented.
#pragma once
#include <cstdint>

#include "effects/RangeEffect.h"

namespace tv {

struct CrossFadeLayout {
  int64_t P = 0, lead = 0, Eo = 0, Fi = 0, Gi = 0, H = 0, fo = 0, fi = 0, bStart = 0;
};
// The layout for a selection [S, E) at `rate` (times in ms).
CrossFadeLayout crossFadeLayout(int32_t rate, int32_t S, int32_t E, int32_t fadeInMs, int32_t fadeOutMs, int32_t gapMs);

class CrossFadeEffect final : public RangeEffect {
 public:
  static constexpr int32_t kMaxMs = 3600000;
  CrossFadeEffect(int32_t fadeInMs, int32_t fadeOutMs, int32_t gapMs);
  std::string name() const override { return "Cross Fading"; }
  std::string undoLabel() const override { return "Fondu Enchaîné"; }
  TaskResult analyse(SourceRef input, IProgress& progress) override;  // takes the rate: the layout
  SourceRef build(SourceRef source) override;
  Splice splice(int32_t inputLength) const override;
  const CrossFadeLayout& layout() const { return layout_; }

 private:
  int32_t fadeInMs_, fadeOutMs_, gapMs_;
  CrossFadeLayout layout_;
};

}  // namespace tv
