// The stream stage of a VST 2 plug-in: reads the source, hands each block to processReplacing as
// per-channel floats and gives back the plug-in's output on the internal scale.
//  - No instance at all (no module loaded): the source passes through unchanged.
//  - An instance that is not usable (no effect record, no magic, a module that faulted), a plug-in
//    without processReplacing, or a call that fails or faults: the stage fills silence and reports
//    kSourceReadError, so the copy loop fails instead of passing garbage off as the result.
//  - The plug-in is started once (open, sample rate, block size, mains on) before the first block
//    and stopped (mains off, close) when the stage goes, so its state carries across blocks.
//  - There are max(plug-in inputs, plug-in outputs, source channels) buffers of each kind, zeroed
//    where the source has no channel; source channel c takes output c (the last output when the
//    plug-in has fewer outputs than the source has channels).
//  - Output floats that are not numbers become 0; others are clamped to ±2^30 before truncation,
//    and the stage's peak bound says so, so the copy loop's limiter brings them into range.
#pragma once
#include <memory>
#include <vector>

#include "effects/VstPlugin.h"
#include "store/SampleStream.h"

namespace tv {

// Float output of a plug-in → internal sample.
int32_t vstSampleFromFloat(float v);

class VstFilter final : public FilterSource {
 public:
  // `plugin` null: pass-through.
  VstFilter(SourceRef input, std::shared_ptr<VstPlugin> plugin);
  ~VstFilter() override;
  void read(int32_t* out, int32_t frames) override;

 private:
  bool startOnce();
  void fail(int32_t* out, int32_t frames);

  std::shared_ptr<VstPlugin> plugin_;
  int started_ = 0;  // 0 not yet, 1 started, -1 could not start
  int32_t lanes_ = 0;
  std::vector<float> inStore_, outStore_;
  std::vector<float*> in_, out_;
};

}  // namespace tv
