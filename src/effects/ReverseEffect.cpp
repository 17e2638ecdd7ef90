/*
 * Plays frames [start, end) backwards. For each output block it seeks the input to the mirrored
 * block, reads it forward, then reverses the frame order in place. Frames outside the range pass
 * through at their own positions. The filter's own position_ is its only state, and every read
 * seeks the input, so seek only records a position.
 */
#include "effects/ReverseEffect.h"

#include <algorithm>
#include <cstring>

#include "core/Int.h"

namespace tv {

namespace {

class ReverseFilter final : public FilterSource {
 public:
  ReverseFilter(SourceRef in, int32_t start, int32_t end) : FilterSource(std::move(in)), start_(start), end_(end) {}
  int32_t position() override { return position_; }
  void seek(int32_t frame) override { position_ = frame; }

  void read(int32_t* buffer, int32_t count) override {
    const int ch = channels;
    while (count > 0) {
      const int64_t p = position_;
      int32_t n;
      if (p >= start_ && p < end_) {
        // Output frames p … p+n−1 are input frames start+end−1−p down to start+end−p−n.
        n = static_cast<int32_t>(std::min<int64_t>(count, int64_t{end_} - p));
        // With start 100, end 200, p = 100 and count 10: n = 10 and from = 190, so input frames
        // 190…199 are read and then reversed.
        const int64_t from = int64_t{start_} + end_ - p - n;
        input->seek(saturate32(from));
        input->read(buffer, n);
        // Whole frames are swapped, so the channel order inside each frame is kept.
        for (int32_t i = 0, j = n - 1; i < j; ++i, --j)
          std::swap_ranges(buffer + static_cast<size_t>(i) * ch, buffer + static_cast<size_t>(i + 1) * ch,
                           buffer + static_cast<size_t>(j) * ch);
      } else {
        // Outside the range the input passes as it is.
        const int64_t limit = p < start_ ? int64_t{start_} - p : INT32_MAX;
        n = static_cast<int32_t>(std::min<int64_t>(count, limit));
        input->seek(saturate32(p));
        input->read(buffer, n);
      }
      buffer += static_cast<size_t>(n) * ch;
      count -= n;
      position_ = saturate32(p + n);
    }
  }

 private:
  int32_t start_, end_;
  int32_t position_ = 0;
};

}  // namespace

SourceRef ReverseEffect::build(SourceRef source) { return makeSource<ReverseFilter>(source, start_, end_); }

}  // namespace tv
