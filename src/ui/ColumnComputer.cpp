/*
 * Fills the upper and lower bar bytes of a waveform view's columns, either from the peak files of
 * the sound's blocks or from samples read through a SampleSource. attach caches the sound, the
 * source and the sound's length. compute clamps the column range and picks one of the two methods.
 * Both methods walk the columns left to right, ask `stop` after each one, and return how many
 * columns they wrote. The peak method keeps one PeakFileReader open, and bytes counted by
 * discarded readers are added to closedBytes_.
 */
#include "ui/ColumnComputer.h"

#include <algorithm>

namespace tv {

bool usesPeakFiles(const ViewScale& scale) {
  // Multiplied in 64 bits so the product cannot overflow; at exactly one peak group per column the
  // samples are still used.
  return int64_t{scale.width} * kPeakGroupFrames < scale.visibleLength;
}

void ColumnComputer::attach(const Sound* sound, SampleSource* source) {
  sound_ = sound;
  source_ = source;
  // The length is read only here and later clips every column, so the chain must stay unchanged
  // until the next attach.
  length_ = sound ? soundLength(*sound) : 0;
  // The discarded reader's bytes are banked first, so peakBytesRead stays a running total across
  // attaches and block changes.
  closedBytes_ += peaks_.bytesRead();
  peaks_ = PeakFileReader();
}

int32_t ColumnComputer::compute(const ViewScale& scale, int32_t x0, int32_t x1, const ColumnOptions& options,
                                uint8_t* upper, uint8_t* lower, const std::function<bool()>& stop) {
  x0 = std::clamp(x0, 0, scale.width);
  // Clamping x1 to at least x0 turns a reversed range into an empty one, which returns 0.
  x1 = std::clamp(x1, x0, scale.width);
  if (x0 == x1) return 0;
  if (scale.visibleLength <= 0 || !sound_) {
    std::fill(upper + x0, upper + x1, 0);
    std::fill(lower + x0, lower + x1, 0);
    return x1 - x0;
  }
  return usesPeakFiles(scale) ? computeFromPeaks(scale, x0, x1, options, upper, lower, stop)
                              : computeFromSamples(scale, x0, x1, options, upper, lower, stop);
}

bool ColumnComputer::openPeaks(BlockId block) {
  // While consecutive segments name the same block, the reader stays open and no file is reopened.
  if (peaks_.block() == block) return true;
  closedBytes_ += peaks_.bytesRead();
  peaks_ = PeakFileReader();
  return peaks_.open(block, sound_->channels);
}

int32_t ColumnComputer::computeFromPeaks(const ViewScale& scale, int32_t x0, int32_t x1, const ColumnOptions& o,
                                         uint8_t* upper, uint8_t* lower, const std::function<bool()>& stop) {
  const int ch = sound_->channels;
  const bool split = ch == 2 && o.layout != kLayoutPlusMinus;
  const int zoomShift = o.verticalZoom ? 13 : 16;
  // The segment holding the current column's first sample, and where it starts in the sound.
  const Segment* seg = sound_->first;
  int64_t segStart = 0;
  // seg and segStart carry over from column to column, so the skip loop only moves forward; this
  // relies on a column's first sample never decreasing as x grows.
  for (int32_t x = x0; x < x1; ++x) {
    const int64_t a = std::max<int64_t>(scale.pixelToSample(x), 0);
    const int64_t b = std::min<int64_t>(scale.pixelToSample(x + 1), length_);
    uint8_t up = 0, low = 0;
    while (seg && segStart + seg->length <= a) {
      segStart += seg->length;
      seg = seg->next;
    }
    int64_t c = segStart;
    for (const Segment* s = seg; s && c < b; c += s->length, s = s->next) {
      if (s->block == NO_BLOCK || s->length <= 0) continue;  // silence draws nothing
      const int64_t lo = std::max(a, c), hi = std::min(b, c + s->length);
      if (lo >= hi) continue;
      if (!openPeaks(s->block)) continue;  // no peak file: zero peaks
      // g0 and g1 are the first and last groups holding frames lo … hi − 1 of the block; the − 1
      // keeps a span ending on a group boundary out of the next group, so offset 0 and a span of
      // one group give g0 = g1 = 0.
      const int64_t g0 = (s->offset + (lo - c)) / kPeakGroupFrames;
      const int64_t g1 = (s->offset + (hi - c) - 1) / kPeakGroupFrames;
      // Maxima of this segment's raw bytes; the gain scaling is monotonic, so scaling the maxima
      // equals the maximum of the scaled entries, and every segment is scaled by its own gain.
      uint8_t rawUp = 0, rawLow = 0;
      for (int64_t g = g0; g <= g1; ++g) {
        const uint8_t* p = peaks_.group(g);
        if (!p) continue;
        // For stereo outside the plus/minus layout, upper takes both bytes of channel 0 and lower
        // both bytes of channel 1; otherwise byte 2k feeds upper and 2k + 1 feeds lower for each
        // channel k.
        if (split) {
          rawUp = std::max({rawUp, p[0], p[1]});
          rawLow = std::max({rawLow, p[2], p[3]});
        } else {
          for (int k = 0; k < ch; ++k) {
            rawUp = std::max(rawUp, p[2 * k]);
            rawLow = std::max(rawLow, p[2 * k + 1]);
          }
        }
      }
      up = std::max(up, scalePeakByte(rawUp, s->gain, zoomShift));
      low = std::max(low, scalePeakByte(rawLow, s->gain, zoomShift));
    }
    upper[x] = up;
    lower[x] = low;
    if (stop && stop()) return x + 1 - x0;
  }
  return x1 - x0;
}

int32_t ColumnComputer::computeFromSamples(const ViewScale& scale, int32_t x0, int32_t x1, const ColumnOptions& o,
                                           uint8_t* upper, uint8_t* lower, const std::function<bool()>& stop) {
  const int ch = source_ ? source_->channels : 1;
  const bool split = ch == 2 && o.layout != kLayoutPlusMinus;
  // The two shifts differ by 3 bits, the 8-fold zoom; with shift 11 a maximum of 300000 gives byte
  // 146, and 522240 or more gives 255.
  const int shift = o.verticalZoom ? 8 : 11;
  buffer_.resize(static_cast<size_t>(ch) * kFramesPerChunk);
  auto toByte = [shift](int64_t v) -> uint8_t {
    v = v > 0 ? v >> shift : 0;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
  };
  for (int32_t x = x0; x < x1; ++x) {
    const int64_t a = std::max<int64_t>(scale.pixelToSample(x), 0);
    const int64_t b = std::min<int64_t>(scale.pixelToSample(x + 1), length_);
    // Maxima start at 0, as in the peak files: a column of only negative samples has no upper bar.
    int64_t maxA = 0, maxB = 0;
    if (source_ && a < b) {
      // Seeking only when the stream is elsewhere lets adjacent columns read straight on.
      if (source_->position() != a) source_->seek(static_cast<int32_t>(a));
      for (int64_t left = b - a; left > 0;) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(left, kFramesPerChunk));
        source_->read(buffer_.data(), n);
        framesRead_ += static_cast<uint64_t>(n);
        left -= n;
        const int32_t* p = buffer_.data();
        if (split) {
          for (int32_t i = 0; i < n; ++i, p += 2) {
            // Negating in 64 bits keeps INT32_MIN from overflowing.
            maxA = std::max(maxA, p[0] < 0 ? -int64_t{p[0]} : int64_t{p[0]});
            maxB = std::max(maxB, p[1] < 0 ? -int64_t{p[1]} : int64_t{p[1]});
          }
        } else {
          for (int64_t i = 0, m = int64_t{n} * ch; i < m; ++i) {
            maxA = std::max(maxA, int64_t{p[i]});
            maxB = std::max(maxB, -int64_t{p[i]});
          }
        }
      }
    }
    upper[x] = toByte(maxA);
    lower[x] = toByte(maxB);
    if (stop && stop()) return x + 1 - x0;
  }
  return x1 - x0;
}

}  // namespace tv
