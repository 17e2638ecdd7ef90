// The two loops every loaded sample passes through: widening 16-bit file samples to the internal
// scale and folding samples into peaks. Each has a plain version and an SSE2 version; the SSE2 one
// runs where the processor has it (the 32-bit Windows build targets processors without it, so it
// is chosen at run time). Both give exactly the same results.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tv {

enum class KernelPath { Plain, Sse2 };

// The fastest path this processor runs (Plain where SSE2 is missing or not x86).
KernelPath bestKernelPath();
// True when `path` can run here.
bool kernelPathAvailable(KernelPath path);

// Four running lanes of highs and lows: lane i takes samples i, i + 4, i + 8, …
struct PeakLanes {
  int32_t hi[4];
  int32_t lo[4];
};

// Folds `count` samples (a multiple of 4) into the lanes.
void foldPeakLanes(const int32_t* samples, size_t count, PeakLanes& lanes, KernelPath path = bestKernelPath());

// `count` little-endian signed 16-bit samples to the internal scale (× 16).
void widenS16(const uint8_t* in, int32_t* out, size_t count, KernelPath path = bestKernelPath());

}  // namespace tv
