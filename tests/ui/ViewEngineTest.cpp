#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "support/TestSupport.h"
#include "ui/ViewEngine.h"

using namespace tv;
using tvtest::soundFrom;
using tvtest::StoreTest;

namespace {

class RecordingSurface : public ViewSurface {
 public:
  void columnsChanged(int32_t x0, int32_t x1) override {
    std::lock_guard<std::mutex> g(m);
    spans.push_back({x0, x1});
  }
  std::mutex m;
  std::vector<std::pair<int32_t, int32_t>> spans;
};

// A 100-frame burst in the middle of every 1000 frames, each louder than the one before.
std::vector<int32_t> bursts(int32_t frames) {
  std::vector<int32_t> v(static_cast<size_t>(frames), 0);
  for (int32_t i = 0; i < frames; ++i)
    if (i % 1000 >= 400 && i % 1000 < 500) v[static_cast<size_t>(i)] = 2048 * ((i / 1000) % 200 + 1);
  return v;
}

std::vector<uint8_t> uppers(ViewEngine& e) {
  std::vector<uint8_t> out;
  e.withColumns([&](const ViewScale& s, const uint8_t* up, const uint8_t*) { out.assign(up, up + s.width); });
  return out;
}

class ViewEngineTest : public StoreTest {};

}  // namespace

TEST_F(ViewEngineTest, ComputesScrollsAndKeepsItsOwnChain) {
  Sound doc = soundFrom(44100, 1, bursts(400000));
  const BlockId block = doc.first->block;
  RecordingSurface surface;
  {
    ViewEngine engine(surface);
    engine.resize(202, 51);  // 200 columns
    engine.attach(doc, {});
    // The worker's copy of the chain and the reader over it each hold a reference.
    EXPECT_EQ(blockStore().refCount(block), 3);
    engine.showRange(0, 200000);
    ASSERT_TRUE(engine.waitIdle(10000));
    std::vector<uint8_t> full = uppers(engine);
    ASSERT_EQ(full.size(), 200u);
    // 1000 frames per column: column x starts a burst of value 2048 × (x + 1) → byte x + 1.
    for (int x = 0; x < 200; ++x) ASSERT_EQ(full[x], x + 1) << x;

    // A pure scroll by 50 columns: the result equals a fresh computation of the new range.
    engine.showRange(50000, 200000);
    ASSERT_TRUE(engine.waitIdle(10000));
    std::vector<uint8_t> scrolled = uppers(engine);
    for (int x = 0; x < 200; ++x) ASSERT_EQ(scrolled[x], (x + 50) % 200 + 1) << x;
    {
      std::lock_guard<std::mutex> g(surface.m);
      ASSERT_FALSE(surface.spans.empty());
      EXPECT_EQ(surface.spans.back(), (std::pair<int32_t, int32_t>{0, 200}));
    }
    EXPECT_LT(engine.peakBytesRead(), 250000u / 256 * 2 + 2 * 16384 * 2);

    // The document's chain is emptied on the interface thread: the worker still draws its copy.
    clearSound(doc);
    EXPECT_EQ(blockStore().refCount(block), 2);
    engine.showRange(0, 200000);
    ASSERT_TRUE(engine.waitIdle(10000));
    EXPECT_EQ(uppers(engine)[10], 11);

    // From samples when zoomed in: 100 frames per column.
    engine.showRange(5000, 20000);
    ASSERT_TRUE(engine.waitIdle(10000));
    std::vector<uint8_t> zoomed = uppers(engine);
    EXPECT_EQ(zoomed[3], 0);
    EXPECT_EQ(zoomed[4], 6);  // the burst at 5400
    EXPECT_EQ(zoomed[5], 0);
    EXPECT_EQ(zoomed[14], 7);
    EXPECT_GT(engine.framesRead(), 0u);

    engine.detach();
    EXPECT_FALSE(engine.attached());
  }
  EXPECT_EQ(blockStore().refCount(block), 0);  // the last chain is gone: files deleted
}

TEST_F(ViewEngineTest, ResizeRecomputesAtTheNewWidth) {
  Sound doc = soundFrom(44100, 1, bursts(100000));
  RecordingSurface surface;
  ViewEngine engine(surface);
  engine.resize(102, 51);
  engine.attach(doc, {});
  engine.showRange(0, 100000);
  ASSERT_TRUE(engine.waitIdle(10000));
  EXPECT_EQ(uppers(engine).size(), 100u);
  engine.resize(52, 51);
  ASSERT_TRUE(engine.waitIdle(10000));
  std::vector<uint8_t> half = uppers(engine);
  ASSERT_EQ(half.size(), 50u);
  EXPECT_EQ(half[1], 4);  // 2000 frames per column: the bursts at 2400 and 3400
}
