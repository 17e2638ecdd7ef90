/*
 * A single process-wide atomic tally. Its relaxed operations count correctly across threads but
 * order no other memory.
 */
#include "analysis/TransformCount.h"

#include <atomic>

namespace tv {

namespace {
std::atomic<uint64_t> transforms{0};
}

uint64_t analysisTransforms() { return transforms.load(std::memory_order_relaxed); }
void countAnalysisTransforms(uint64_t count) { transforms.fetch_add(count, std::memory_order_relaxed); }

}  // namespace tv
