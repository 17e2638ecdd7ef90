#include <algorithm>
#include <cstring>
#include <vector>

#include "core/File.h"
#include "core/Int.h"
#include "store/BlockStreams.h"
#include "store/SegmentGain.h"

namespace tv {

namespace {

// The largest sampleReach() a segment can deliver: its block's recorded peak through its gain.
int64_t segmentReach(const Segment& s) {
  if (s.block == NO_BLOCK || s.length <= 0) return 0;
  return gainedReach(blockPeak(s.block), s.gain);
}

int32_t chainReach(const Sound& sound) {
  int64_t reach = 0;
  for (const Segment* s = sound.first; s; s = s->next) reach = std::max(reach, segmentReach(*s));
  return static_cast<int32_t>(std::min<int64_t>(reach, INT32_MAX));
}

class BlockReader final : public SampleSource {
 public:
  explicit BlockReader(const Sound& sound)
      : SampleSource(sound.sampleRate, sound.channels, chainReach(sound)), sound_(sound), cursor_(sound_.first),
        length_(soundLength(sound_)) {}

  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return position_; }
  int32_t length() override { return length_; }
  void seek(int32_t frame) override;

 private:
  void openSegment(const Segment& s, int64_t startFrame);
  void applyGain(int32_t* samples, size_t n) const;

  Sound sound_;
  const Segment* cursor_;
  int32_t position_ = 0;
  int32_t length_;
  File file_;
  int32_t left_ = 0;        // frames left in the current segment
  int32_t gain_ = UNITY_GAIN;  // the current segment's
};

void BlockReader::openSegment(const Segment& s, int64_t startFrame) {
  file_.close();
  left_ = static_cast<int32_t>(s.length - startFrame);
  gain_ = s.gain;
  if (s.block == NO_BLOCK) return;
  // A block file that cannot be opened or positioned is audio lost: the stream reports it.
  if (!file_.open(sampleFilePath(s.block), File::Mode::Read)) {
    status = kSourceReadError;
    return;
  }
  int64_t offset = (int64_t{s.offset} + startFrame) * channels * 4;
  if (offset > 0 && !file_.seek(offset)) status = kSourceReadError;
}

void BlockReader::applyGain(int32_t* samples, size_t n) const {
  if (gain_ == UNITY_GAIN) return;
  for (size_t i = 0; i < n; ++i) samples[i] = tv::applyGain(samples[i], gain_);
}

void BlockReader::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  const int ch = channels;
  if (position_ < 0) {  // leading silence still to come
    int32_t z = static_cast<int32_t>(std::min<int64_t>(count, -int64_t{position_}));
    std::memset(buffer, 0, sizeof(int32_t) * static_cast<size_t>(z) * ch);
    buffer += static_cast<size_t>(z) * ch;
    count -= z;
    position_ += z;
  }
  position_ = saturate32(int64_t{position_} + count);
  while (count > 0) {
    if (left_ > 0) {
      int32_t n = std::min(count, left_);
      size_t samples = static_cast<size_t>(n) * ch;
      if (!file_.isOpen()) {  // a silent segment, or a block that could not be opened
        std::memset(buffer, 0, samples * sizeof(int32_t));
      } else {
        size_t got = file_.read(buffer, samples * sizeof(int32_t)) / sizeof(int32_t);
        // A sample file shorter than its segment (damage, a full disk) reads as silence where it
        // ends, and the stream reports the loss.
        if (got < samples) {
          std::memset(buffer + got, 0, (samples - got) * sizeof(int32_t));
          status = kSourceReadError;
        }
        applyGain(buffer, got);
      }
      buffer += samples;
      left_ -= n;
      count -= n;
    } else {
      file_.close();
      if (!cursor_) break;
      openSegment(*cursor_, 0);
      cursor_ = cursor_->next;
    }
  }
  if (count > 0) std::memset(buffer, 0, sizeof(int32_t) * static_cast<size_t>(count) * ch);
}

void BlockReader::seek(int32_t frame) {
  file_.close();
  left_ = 0;
  position_ = frame;
  cursor_ = sound_.first;
  if (frame <= 0 || !cursor_) return;
  int64_t f = frame;
  while (cursor_ && f >= cursor_->length) {
    f -= cursor_->length;
    cursor_ = cursor_->next;
  }
  if (!cursor_) return;  // beyond the end: zeros from here
  openSegment(*cursor_, f);
  cursor_ = cursor_->next;
}

}  // namespace

SourceRef openBlockReader(const Sound& sound) { return makeSource<BlockReader>(sound); }

}  // namespace tv
