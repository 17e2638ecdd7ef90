// The winding source: plays short grains of the wrapped source joined by cross-fades and jumps
// through it between grains, faster and faster, so that fast rewind and forward stay audible.
//
// A grain is rate / 90 frames (20 … 2730). Each output grain fades from where the previous grain
// would have continued into the new grain (a raised-cosine half window on the 2^24 scale), so at a
// speed of 1 the output is the source itself. Between grain starts the read head moves by speed ×
// grain frames; the speed grows linearly from `startSpeed` to `endSpeed` over the first 8000 ms of
// output and then stays there. Negative speeds rewind. The source ends when the head reaches frame
// 0 (rewinding) or the end of the wrapped source (forward).
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "store/SampleStream.h"

namespace tv {

constexpr int32_t kWindRampMs = 8000;

int32_t skipGrainFrames(int32_t sampleRate);

class SkipPlayer final : public FilterSource {
 public:
  SkipPlayer(SourceRef wrapped, double startSpeed, double endSpeed);

  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return outPosition_; }
  int32_t length() override;
  void seek(int32_t frame) override {}  // winding goes only one way

  // The document frame under the read head (safe to read from another thread).
  int32_t headPosition() const { return head_; }
  // Where the grain that output frame `outputFrame` belongs to started in the wrapped source: the
  // place heard when the device has played that far (safe from another thread; the grains of the
  // last few seconds are remembered).
  int32_t headAt(int32_t outputFrame) const;
  // The jump speed after `outputFrames` of output.
  double speedAt(int64_t outputFrames) const;

 private:
  void nextGrain();

  double startSpeed_, endSpeed_;
  int32_t grain_;
  std::vector<int32_t> window_;  // rising half window, grain_ entries on the 2^24 scale
  std::vector<int32_t> fadeOut_, fadeIn_, out_;
  int32_t outPosition_ = 0;
  int32_t used_ = 0;  // frames of out_ already delivered
  int64_t grainStart_ = 0;  // where the current grain starts in the wrapped source
  std::atomic<int32_t> head_{0};
  static constexpr int kHistory = 2048;  // grains: more than the player keeps in flight
  struct GrainMark {
    int32_t output = 0, source = 0;
  };
  mutable std::mutex historyLock_;
  std::vector<GrainMark> history_;
  size_t historyNext_ = 0;
  bool first_ = true;
  bool ended_ = false;
};

}  // namespace tv
