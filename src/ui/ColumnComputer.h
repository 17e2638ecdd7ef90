// Computes the bar extents of a waveform view's pixel columns: one "upper" and one "lower" byte per
// column (0 … 255, 255 ≈ full scale). Above 256 samples per column the values come from the blocks'
// peak files alone, each entry scaled by its own segment's gain; at or below that from the samples.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "store/PeakFile.h"
#include "store/SampleStream.h"
#include "store/Sound.h"
#include "ui/ViewScale.h"

namespace tv {

// How a view shows its channels (the document's waveLayout): 0 positive up and negative down,
// 1 left channel up and right channel down, 2 the two channels in lanes of their own.
enum WaveLayout : int32_t { kLayoutPlusMinus = 0, kLayoutLeftRight = 1, kLayoutDualLanes = 2 };

struct ColumnOptions {
  int32_t layout = kLayoutPlusMinus;
  bool verticalZoom = false;  // values shown 8 times larger
};

// True when the view shows more than 256 samples per column (width × 256 < visibleLength).
bool usesPeakFiles(const ViewScale& scale);

class ColumnComputer {
 public:
  // `sound` is the caller's own copy of the chain (it must not change while columns are computed);
  // `source` reads the same sound for the sample method. Either may be null (zero columns).
  void attach(const Sound* sound, SampleSource* source);

  // Computes columns [x0, x1) of `scale` into upper[x] and lower[x]. `stop` is asked after every
  // column; the result is the number of columns finished (x1 − x0 when not stopped).
  int32_t compute(const ViewScale& scale, int32_t x0, int32_t x1, const ColumnOptions& options,
                  uint8_t* upper, uint8_t* lower, const std::function<bool()>& stop = {});

  uint64_t peakBytesRead() const { return peaks_.bytesRead() + closedBytes_; }
  uint64_t framesRead() const { return framesRead_; }

 private:
  int32_t computeFromPeaks(const ViewScale& scale, int32_t x0, int32_t x1, const ColumnOptions& o,
                           uint8_t* upper, uint8_t* lower, const std::function<bool()>& stop);
  int32_t computeFromSamples(const ViewScale& scale, int32_t x0, int32_t x1, const ColumnOptions& o,
                             uint8_t* upper, uint8_t* lower, const std::function<bool()>& stop);
  bool openPeaks(BlockId block);

  const Sound* sound_ = nullptr;
  SampleSource* source_ = nullptr;
  int32_t length_ = 0;
  PeakFileReader peaks_;
  uint64_t closedBytes_ = 0;
  uint64_t framesRead_ = 0;
  std::vector<int32_t> buffer_;
};

}  // namespace tv
