// The plain and SSE2 versions of the load's inner loops give the same results, and those are the
// reference conversions (fromS16, the highs and lows of each lane).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "formats/SampleCodecs.h"
#include "store/SampleKernels.h"

using namespace tv;

namespace {

struct Material {
  const char* name;
  std::vector<int16_t> samples;
};

// Noise, full scale both ways, the most negative sample alone and runs of it, and lengths that
// leave every remainder of 8 (the SSE2 widening's step) and of 4 (the fold's).
std::vector<Material> materials() {
  std::vector<Material> out;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> any(INT16_MIN, INT16_MAX);
  for (size_t n : {0u, 1u, 3u, 4u, 7u, 8u, 9u, 15u, 17u, 4099u}) {
    std::vector<int16_t> v(n);
    for (auto& s : v) s = static_cast<int16_t>(any(rng));
    out.push_back({"noise", v});
  }
  std::vector<int16_t> full(37);
  for (size_t i = 0; i < full.size(); ++i) full[i] = i % 2 ? INT16_MAX : INT16_MIN;
  out.push_back({"full scale", full});
  out.push_back({"most negative", std::vector<int16_t>(13, INT16_MIN)});
  out.push_back({"most positive", std::vector<int16_t>(11, INT16_MAX)});
  std::vector<int16_t> lone(21, 0);
  lone[18] = INT16_MIN;  // in the tail the vector loop leaves
  out.push_back({"lone minimum in the tail", lone});
  return out;
}

std::vector<uint8_t> littleEndian(const std::vector<int16_t>& v) {
  std::vector<uint8_t> b;
  for (int16_t s : v) {
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return b;
}

std::vector<KernelPath> paths() {
  std::vector<KernelPath> p{KernelPath::Plain};
  if (kernelPathAvailable(KernelPath::Sse2)) p.push_back(KernelPath::Sse2);
  return p;
}

TEST(SampleKernelsTest, WideningMatchesFromS16OnEveryPath) {
  for (const Material& m : materials()) {
    const std::vector<uint8_t> bytes = littleEndian(m.samples);
    std::vector<int32_t> want(m.samples.size());
    for (size_t i = 0; i < want.size(); ++i) want[i] = fromS16(m.samples[i]);
    for (KernelPath p : paths()) {
      // One sentinel past the end: nothing beyond `count` is written.
      std::vector<int32_t> got(m.samples.size() + 1, 0x5A5A5A5A);
      widenS16(bytes.data(), got.data(), m.samples.size(), p);
      EXPECT_EQ(got.back(), 0x5A5A5A5A) << m.name << " n=" << m.samples.size();
      got.pop_back();
      EXPECT_EQ(got, want) << m.name << " n=" << m.samples.size() << " path=" << static_cast<int>(p);
    }
  }
}

TEST(SampleKernelsTest, FoldGivesEachLanesHighAndLowOnEveryPath) {
  for (const Material& m : materials()) {
    std::vector<int32_t> s(m.samples.size());
    for (size_t i = 0; i < s.size(); ++i) s[i] = fromS16(m.samples[i]);
    const size_t whole = s.size() & ~size_t{3};
    // Lanes that start from earlier values, as the block writer's running group does.
    PeakLanes want = {{5, -3, 0, INT32_MIN}, {-5, 3, 0, INT32_MAX}};
    const PeakLanes start = want;
    for (size_t i = 0; i < whole; ++i) {
      want.hi[i % 4] = std::max(want.hi[i % 4], s[i]);
      want.lo[i % 4] = std::min(want.lo[i % 4], s[i]);
    }
    for (KernelPath p : paths()) {
      PeakLanes got = start;
      foldPeakLanes(s.data(), whole, got, p);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(got.hi[k], want.hi[k]) << m.name << " lane " << k << " path=" << static_cast<int>(p);
        EXPECT_EQ(got.lo[k], want.lo[k]) << m.name << " lane " << k << " path=" << static_cast<int>(p);
      }
    }
  }
}

// Values of the whole int32 range (blocks hold any), where a signed comparison done wrong shows.
TEST(SampleKernelsTest, FoldHandlesTheWholeInt32Range) {
  const std::vector<int32_t> s = {INT32_MIN, INT32_MAX, -1, 0, 1, INT32_MIN + 1, INT32_MAX - 1, -524288};
  for (KernelPath p : paths()) {
    PeakLanes got = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    foldPeakLanes(s.data(), s.size(), got, p);
    EXPECT_EQ(got.hi[0], 1);
    EXPECT_EQ(got.hi[1], INT32_MAX);
    EXPECT_EQ(got.hi[2], INT32_MAX - 1);
    EXPECT_EQ(got.hi[3], 0);
    EXPECT_EQ(got.lo[0], INT32_MIN);
    EXPECT_EQ(got.lo[1], INT32_MIN + 1);
    EXPECT_EQ(got.lo[2], -1);
    EXPECT_EQ(got.lo[3], -524288);
  }
}

TEST(SampleKernelsTest, Sse2IsChosenWhereThisProcessorHasIt) {
#if defined(__x86_64__)
  EXPECT_EQ(bestKernelPath(), KernelPath::Sse2);  // part of every x86-64 processor
#endif
  EXPECT_TRUE(kernelPathAvailable(KernelPath::Plain));
}

}  // namespace
