#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/File.h"
#include "store/BlockStreams.h"
#include "store/SampleKernels.h"

namespace tv {

namespace {

constexpr int32_t kPeakGroup = 256;
// Sample files take 1 MiB writes: a load issues one chunk of 64 KiB at a time, and under Wine
// every write is a trip through its file layer. Nothing is lost to a crash that was not already:
// the block belongs to no document until finish() has closed it.
constexpr size_t kSampleWriteBytes = size_t{1} << 20;

// Which files of the block a writer writes: both (the usual case), or one pass of a block written
// in two (its peak file first, then its samples).
enum class Part { Whole, PeaksOnly, SamplesOnly };

class BlockWriter final : public SampleSink {
 public:
  BlockWriter(Sound& target, int32_t rate, int ch);
  // The samples of the block `peaked` holds, whose peak file a PeaksOnly writer made.
  BlockWriter(Sound& target, const Sound& peaked);
  // Writes only the peak file of a new block.
  BlockWriter(Sound& target, int32_t rate, int ch, Part part);
  ~BlockWriter() override { finish(); }

  void write(const int32_t* buffer, int32_t count) override;
  void seek(int32_t frame) override;
  bool finish() override;
  bool failed() const override { return failed_; }
  // Blocks hold any int32: values beyond full scale are carried inside the editor and limited only
  // on their way into a file.
  int32_t ceiling() const override { return INT32_MAX; }

 private:
  void foldPeaks(const int32_t* frames, int32_t count);
  void writePeakGroup();
  void resetPeaks();
  bool finishSamples();

  Sound& target_;
  Segment segment_;
  File samples_;
  File peaks_;
  int32_t pending_ = 0;
  std::vector<int32_t> max_, min_;
  std::vector<uint8_t> groupBytes_;
  int64_t bytesPerFrame_;
  int64_t reach_ = 0;  // largest sampleReach() written
  Part part_ = Part::Whole;
  int64_t expectedFrames_ = -1;  // SamplesOnly: the length the peak pass found
  bool failed_ = false;
  bool finished_ = false;
};

BlockWriter::BlockWriter(Sound& target, int32_t rate, int ch) : BlockWriter(target, rate, ch, Part::Whole) {}

BlockWriter::BlockWriter(Sound& target, int32_t rate, int ch, Part part)
    : SampleSink(rate, ch), target_(target), max_(channels, 0), min_(channels, 0),
      groupBytes_(static_cast<size_t>(channels) * 2), bytesPerFrame_(int64_t{channels} * 4), part_(part) {
  segment_.block = allocateBlock();
  if (segment_.block == NO_BLOCK) {  // every identifier in use
    status |= 1;
    failed_ = true;
    return;
  }
  // Files are always created anew: an identifier may be reused after a crash left files behind.
  // A peak pass creates the sample file empty too, so no earlier file of that name is ever read.
  if (!samples_.open(sampleFilePath(segment_.block), File::Mode::CreateAlways) ||
      !peaks_.open(peakFilePath(segment_.block), File::Mode::CreateAlways)) {
    status |= 1;
    failed_ = true;
    return;
  }
  samples_.setBufferSize(kSampleWriteBytes);
}

BlockWriter::BlockWriter(Sound& target, const Sound& peaked)
    : SampleSink(peaked.sampleRate, peaked.channels), target_(target), bytesPerFrame_(int64_t{peaked.channels} * 4),
      part_(Part::SamplesOnly) {
  const Segment* s = peaked.first;
  // Only the block a peak pass made: one whole segment at unity gain.
  if (!s || s->next || s->block == NO_BLOCK || s->offset != 0 || s->gain != UNITY_GAIN) {
    status |= 1;
    failed_ = true;
    return;
  }
  segment_.block = s->block;
  expectedFrames_ = s->length;
  addBlockRef(segment_.block);  // held until finish(), as a new block's first reference is
  if (!samples_.open(sampleFilePath(segment_.block), File::Mode::CreateAlways)) {
    status |= 1;
    failed_ = true;
    return;
  }
  samples_.setBufferSize(kSampleWriteBytes);
}

void BlockWriter::resetPeaks() {
  std::fill(max_.begin(), max_.end(), 0);
  std::fill(min_.begin(), min_.end(), 0);
}

void BlockWriter::foldPeaks(const int32_t* frames, int32_t count) {
  const int ch = channels;
  if (ch == 1 || ch == 2) {
    const size_t samples = static_cast<size_t>(count) * static_cast<size_t>(ch);
    // Four samples at a time: (L, R, L, R) for stereo, four frames for mono. This loop runs over
    // every sample a document loads, records or renders, so it must keep up with the disk.
    PeakLanes lanes = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    size_t i = samples & ~size_t{3};
    foldPeakLanes(frames, i, lanes);
    int32_t* hiLane = lanes.hi;
    int32_t* loLane = lanes.lo;
    for (; i < samples; ++i) {  // the odd samples left: fold into the lane of their channel
      hiLane[i % 4] = std::max(hiLane[i % 4], frames[i]);
      loLane[i % 4] = std::min(loLane[i % 4], frames[i]);
    }
    for (size_t lane = 0; lane < 4; ++lane) {
      const size_t c = lane % static_cast<size_t>(ch);
      max_[c] = std::max(max_[c], hiLane[lane]);
      min_[c] = std::min(min_[c], loLane[lane]);
    }
    return;
  }
  for (int c = 0; c < ch; ++c) {
    int32_t hi = max_[c], lo = min_[c];
    const int32_t* p = frames + c;
    for (int32_t i = 0; i < count; ++i, p += ch) {
      hi = std::max(hi, *p);
      lo = std::min(lo, *p);
    }
    max_[c] = hi;
    min_[c] = lo;
  }
}

void BlockWriter::writePeakGroup() {
  for (int c = 0; c < channels; ++c) reach_ = std::max({reach_, sampleReach(max_[c]), sampleReach(min_[c])});
  for (int c = 0; c < channels; ++c) {
    groupBytes_[c * 2] = peakHighByte(max_[c]);
    groupBytes_[c * 2 + 1] = peakLowByte(min_[c]);
  }
  if (peaks_.isOpen() && !peaks_.write(groupBytes_.data(), groupBytes_.size())) failed_ = true;
  resetPeaks();
}

void BlockWriter::write(const int32_t* buffer, int32_t count) {
  if (count <= 0 || finished_) return;
  framesWritten += count;
  if (!samples_.isOpen()) return;
  if (part_ != Part::PeaksOnly && !samples_.write(buffer, static_cast<size_t>(count * bytesPerFrame_))) failed_ = true;
  if (part_ == Part::SamplesOnly) return;
  while (count > 0) {
    int32_t n = std::min(kPeakGroup - pending_, count);
    foldPeaks(buffer, n);
    buffer += static_cast<size_t>(n) * channels;
    count -= n;
    pending_ += n;
    if (pending_ == kPeakGroup) {
      writePeakGroup();
      pending_ = 0;
    }
  }
}

void BlockWriter::seek(int32_t frame) {
  if (frame < 0 || finished_) return;
  if (part_ != Part::Whole) {  // a pass holds one of the files only: going back is not possible
    failed_ = true;
    return;
  }
  framesWritten = frame;
  pending_ = frame % kPeakGroup;
  resetPeaks();
  if (!samples_.isOpen()) return;
  // The frames kept in the group the new position falls in still count for its peaks.
  if (pending_ > 0) {
    std::vector<int32_t> kept(static_cast<size_t>(pending_) * channels, 0);
    samples_.seek((int64_t{frame} - pending_) * bytesPerFrame_);
    size_t got = samples_.read(kept.data(), kept.size() * sizeof(int32_t)) / (sizeof(int32_t) * channels);
    foldPeaks(kept.data(), static_cast<int32_t>(got));
  }
  samples_.seek(int64_t{frame} * bytesPerFrame_);
  peaks_.seek(int64_t{channels} * (frame / kPeakGroup) * 2);
}

bool BlockWriter::finish() {
  if (finished_) return !failed_;
  finished_ = true;
  if (part_ == Part::SamplesOnly) return finishSamples();
  if (pending_ != 0) writePeakGroup();
  segment_.length = framesWritten;
  if (samples_.isOpen()) {
    // A writer sought back ends where it was sought to: cut what lies beyond.
    int64_t groups = (int64_t{framesWritten} + kPeakGroup - 1) / kPeakGroup;
    const int64_t sampleBytes = part_ == Part::PeaksOnly ? 0 : int64_t{framesWritten} * bytesPerFrame_;
    if (!samples_.truncate(sampleBytes)) failed_ = true;
    if (!peaks_.truncate(groups * channels * 2)) failed_ = true;
    if (!samples_.close()) failed_ = true;
    if (!peaks_.close()) failed_ = true;
  }
  clearSound(target_);
  target_.first = segmentCopy(segment_);
  target_.sampleRate = sampleRate;
  target_.channels = channels;
  // A writer sought back may have dropped its loudest frames: then the recorded peak is only a bound.
  blockStore().setBlockPeak(segment_.block, static_cast<int32_t>(std::min<int64_t>(reach_, INT32_MAX)));
  releaseBlock(segment_.block);
  return !failed_;
}

// The second pass: the samples must be exactly as many as the peak pass saw, or the block's two
// files would disagree; then `target` holds the block (its peak and reach already recorded).
bool BlockWriter::finishSamples() {
  if (segment_.block == NO_BLOCK) return false;
  if (framesWritten != expectedFrames_) failed_ = true;
  if (samples_.isOpen()) {
    if (!samples_.truncate(int64_t{framesWritten} * bytesPerFrame_)) failed_ = true;
    if (!samples_.close()) failed_ = true;
  }
  clearSound(target_);
  if (!failed_) {
    segment_.length = framesWritten;
    target_.first = segmentCopy(segment_);
    target_.sampleRate = sampleRate;
    target_.channels = channels;
  }
  releaseBlock(segment_.block);
  return !failed_;
}

}  // namespace

SinkRef openBlockWriter(Sound& target, int32_t sampleRate, int channels) {
  return makeSink<BlockWriter>(target, sampleRate, channels);
}

SinkRef openBlockPeakWriter(Sound& target, int32_t sampleRate, int channels) {
  return makeSink<BlockWriter>(target, sampleRate, channels, Part::PeaksOnly);
}

SinkRef openBlockSampleWriter(Sound& target, const Sound& peaked) { return makeSink<BlockWriter>(target, peaked); }

}  // namespace tv
