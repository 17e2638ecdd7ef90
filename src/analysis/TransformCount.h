// A running count of the transforms the analysis code has made, so that tests and the benchmark
// can tell a repaint from a recomputation.
#pragma once
#include <cstdint>

namespace tv {

uint64_t analysisTransforms();
void countAnalysisTransforms(uint64_t count);

}  // namespace tv
