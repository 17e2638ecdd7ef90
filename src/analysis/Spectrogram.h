// The spectrogram's data: F frames × B bins of 16-bit magnitudes (|X[k]| / N truncated, limited to
// 65535; for stereo the mean of the two channels'), computed once from a source as a cancellable
// task. Everything drawn afterwards reads these magnitudes and never transforms again.
#pragma once
#include <cstdint>
#include <vector>

#include "analysis/SpectrogramPlan.h"
#include "core/Progress.h"
#include "core/TaskResult.h"
#include "store/SampleStream.h"

namespace tv {


struct Spectrogram {
  SpectrogramPlan plan;
  std::vector<uint16_t> magnitudes;  // frame-major: [j × bins + k]

  bool empty() const { return magnitudes.empty(); }
  uint16_t at(int64_t frame, int bin) const { return magnitudes[static_cast<size_t>(frame * plan.bins + bin)]; }
};

// The magnitudes of one frame of N interleaved frames (1 or 2 channels) into `out` (B values).
void frameMagnitudes(const int32_t* frames, int channels, int size, uint16_t* out);

// Runs the plan over `source`: for every frame, progress.pump() (cancel ends with Cancelled and an
// empty result), the progress fraction j / F, then seek, read N frames, transform, store. Failed
// when the magnitudes cannot be allocated or the source cannot be read.
TaskResult computeSpectrogram(SampleSource& source, const SpectrogramPlan& plan, IProgress& progress,
                                  Spectrogram& out);

}  // namespace tv
