// The peaks of a take while it is being recorded, for the recording dialog's live view: the
// recorder's thread adds what it writes, the dialog reads columns on the main thread.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "store/SampleStream.h"

namespace tv {

class LivePeaks {
 public:
  // One entry of highest and lowest sample per this many frames.
  static constexpr int32_t kFramesPerEntry = 256;

  void reset();
  // `count` interleaved frames of `channels` samples, following what came before.
  void add(const int32_t* frames, int32_t count, int channels);
  // The take was cut back to `frames` (automatic trim): entries beyond it go.
  void truncate(int32_t frames);
  int32_t frames() const;

  // `count` columns over what was recorded, each the highest and lowest sample (all channels) of
  // the entries it covers; column c covers the entries of frames [c × n / count, (c + 1) × n / count).
  // Returns the frame count n the columns were made of.
  int32_t columns(int count, std::vector<int32_t>& high, std::vector<int32_t>& low) const;

 private:
  mutable std::mutex lock_;
  std::vector<int32_t> high_, low_;
  int32_t frames_ = 0;
};

// A sink that passes everything on to `inner` and adds it to `peaks` on the way.
SinkRef tapPeaks(SinkRef inner, LivePeaks& peaks);

}  // namespace tv
