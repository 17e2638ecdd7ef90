// Reading a block's peak file ("%d.grf": per 256 frames and channel a high and a low peak byte) for
// the waveform display and anything else that measures a sound without touching its samples.
#pragma once
#include <cstdint>
#include <vector>

#include "core/File.h"
#include "store/BlockStore.h"
#include "store/SegmentGain.h"  // scalePeakByte

namespace tv {

constexpr int32_t kPeakGroupFrames = 256;

// Sequential reader of one block's peak groups with a read-ahead buffer. A block without a peak
// file (silence, or a file that cannot be opened) reads as zero peaks; so do groups beyond the end
// of the file.
class PeakFileReader {
 public:
  PeakFileReader() = default;
  // Opens the peak file of `block` with `channels` channels; false (zero peaks) when it has none.
  bool open(BlockId block, int channels);
  void close();
  BlockId block() const { return block_; }

  // The 2 × channels bytes of group `g` (high, low per channel); null for a group before 0.
  // The pointer stays valid until the next call.
  const uint8_t* group(int64_t g);

  // Bytes taken from files since construction (for measurements).
  uint64_t bytesRead() const { return bytesRead_; }

 private:
  void fill(int64_t g);

  File file_;
  BlockId block_ = NO_BLOCK;
  int channels_ = 1;
  int64_t fileGroups_ = 0;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> zeros_;
  int64_t bufferFirst_ = 0;  // first group in buffer_
  int64_t bufferCount_ = 0;  // groups in buffer_
  uint64_t bytesRead_ = 0;
};

}  // namespace tv
