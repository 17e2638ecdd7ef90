#include "formats/mp3/Mp3Reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "formats/mp3/Mp3ByteInput.h"
#include "formats/mp3/Mp3FrameDecoder.h"
#include "formats/mp3/Mp3Framing.h"
#include "formats/mp3/Mp3Simd.h"

namespace tv {

namespace {

using namespace tv::mp3;

constexpr int32_t kMp3PeakBound = 2097152;  // decoded audio may overshoot full scale
// Frames decoded before a seek target so that the overlap and the filter bank have settled.
constexpr int kSeekPreroll = 2;

// The decoder already works on the internal scale: bound to peakBound, round to nearest and
// interleave. Adding 1.5 · 2^23 leaves the rounded integer in the float's low mantissa bits (exact
// for |x| < 2^22). Four samples at a time; frames hold a multiple of four.
inline Int4 toInternal(Float4 v) {
  const Float4 bound = splat4(static_cast<float>(kMp3PeakBound));
  v = v < -bound ? -bound : v;
  v = v > bound ? bound : v;
  return reinterpret_cast<Int4>(v + splat4(12582912.0f)) - 0x4B400000;
}

void interleave(const float* planar, int32_t* out, int samples, int channels) {
  if (channels == 1) {
    for (int i = 0; i < samples; i += 4) store4i(out + i, toInternal(load4(planar + i)));
    return;
  }
  const float* right = planar + FrameDecoder::kChannelStride;
  for (int i = 0; i < samples; i += 4) {
    const Int4 l = toInternal(load4(planar + i));
    const Int4 r = toInternal(load4(right + i));
    store4i(out + 2 * i, __builtin_shufflevector(l, r, 0, 4, 1, 5));
    store4i(out + 2 * i + 4, __builtin_shufflevector(l, r, 2, 6, 3, 7));
  }
}

// Positions the caller sees are those of the delivered samples; the decoded stream runs
// layout.skipSamples ahead of them (the encoder and decoder delays of a gapless file).
class Mp3Source final : public SampleSource {
 public:
  Mp3Source(std::unique_ptr<ByteInput> input, const StreamLayout& layout)
      : SampleSource(layout.first.sampleRate, layout.first.channels, kMp3PeakBound),
        input_(std::move(input)),
        window_(*input_, input_->size()),
        layout_(layout),
        decoder_(static_cast<float>(kFullScale)),
        pcm_(static_cast<size_t>(1152) * layout.first.channels),
        floatPcm_(static_cast<size_t>(FrameDecoder::kChannelStride) * layout.first.channels) {
    seekDecoded(layout_.skipSamples);
  }

  void read(int32_t* buffer, int32_t count) override {
    const int ch = channels;
    while (count > 0) {
      int32_t n;
      if (position_ < 0) {
        n = static_cast<int32_t>(std::min<int64_t>(count, -static_cast<int64_t>(position_)));
        std::fill(buffer, buffer + static_cast<size_t>(n) * ch, 0);
      } else if (position_ >= layout_.length || (pcmPos_ >= pcmFrames_ && !decodeNext())) {
        // Past the announced length, or past the last frame: silence.
        n = count;
        std::fill(buffer, buffer + static_cast<size_t>(n) * ch, 0);
      } else {
        n = std::min({count, pcmFrames_ - pcmPos_, layout_.length - position_});
        std::copy(pcm_.begin() + static_cast<size_t>(pcmPos_) * ch, pcm_.begin() + static_cast<size_t>(pcmPos_ + n) * ch,
                  buffer);
        pcmPos_ += n;
      }
      buffer += static_cast<size_t>(n) * ch;
      count -= n;
      position_ = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(position_) + n, INT32_MAX));
    }
  }

  int32_t position() override { return position_; }
  int32_t length() override { return layout_.length; }

  void seek(int32_t frame) override {
    // Before the start the reads give silence first, then the stream from its beginning.
    seekDecoded(static_cast<int64_t>(std::max(frame, 0)) + layout_.skipSamples);
    position_ = frame;
  }

 private:
  // Makes `sample` (an index into the decoded stream) the next one read.
  void seekDecoded(int64_t sample) {
    const int64_t decodedEnd = decodedStart_ + pcmFrames_;  // sample index after the buffered frame
    if (sample >= decodedStart_ && sample <= decodedEnd && pcmFrames_ > 0 && !exhausted_) {
      // Within the frame at hand (or just after it): no new decoding.
      pcmPos_ = static_cast<int32_t>(sample - decodedStart_);
      return;
    }
    rewind();
    const int spf = layout_.first.samplesPerFrame;
    const int64_t target = sample / spf;  // MP3 frame holding the sample
    // Walk the frames before the target keeping only the bit reservoir, then decode the last few so
    // the overlap and the filter bank are right when the target frame starts.
    while (framesDone_ < target - kSeekPreroll && nextFrame(false)) {
    }
    while (framesDone_ < target && nextFrame(true)) {
    }
    if (framesDone_ < target) return;  // the data ends before the target: silence
    if (decodeNext()) pcmPos_ = static_cast<int32_t>(sample - target * spf);
  }

  void rewind() {
    decoder_.reset();
    nextOffset_ = layout_.audioStart;
    framesDone_ = 0;
    decodedStart_ = 0;
    pcmFrames_ = 0;
    pcmPos_ = 0;
    exhausted_ = false;
  }

  // Moves to the next frame of the stream, decoding it into pcm_ when `decode` is set. Damaged
  // stretches are skipped by searching for the next frame of the same stream.
  bool nextFrame(bool decode) {
    if (exhausted_) return false;
    const FrameHeader& first = layout_.first;
    int64_t at = nextOffset_;
    FrameHeader h;
    const uint8_t* header = window_.view(at, 4);
    const bool inPlace = header && parseFrameHeader(header, h) && sameStream(h, first) &&
                         at + h.frameBytes <= layout_.audioEnd;
    if (!inPlace && !findFrame(window_, at + (header ? 1 : 0), layout_.audioEnd, &first, at, h)) {
      exhausted_ = true;
      return false;
    }
    const uint8_t* frame = window_.view(at, h.frameBytes);
    if (!frame) {
      exhausted_ = true;
      return false;
    }
    if (decode) {
      decoder_.decode(h, frame, floatPcm_.data(), channels);
      interleave(floatPcm_.data(), pcm_.data(), h.samplesPerFrame, channels);
    } else {
      decoder_.skip(h, frame);
    }
    nextOffset_ = at + h.frameBytes;
    ++framesDone_;
    return true;
  }

  bool decodeNext() {
    const int64_t start = framesDone_ * layout_.first.samplesPerFrame;
    if (!nextFrame(true)) {
      pcmFrames_ = pcmPos_ = 0;
      return false;
    }
    decodedStart_ = start;
    pcmFrames_ = layout_.first.samplesPerFrame;
    pcmPos_ = 0;
    return true;
  }

  std::unique_ptr<ByteInput> input_;
  ByteWindow window_;
  StreamLayout layout_;
  FrameDecoder decoder_;
  std::vector<int32_t> pcm_;
  std::vector<float> floatPcm_;
  int64_t nextOffset_ = 0;
  int64_t framesDone_ = 0;    // MP3 frames taken from the stream so far
  int64_t decodedStart_ = 0;  // decoded-stream index of pcm_[0]
  int32_t pcmFrames_ = 0;
  int32_t pcmPos_ = 0;
  int32_t position_ = 0;
  bool exhausted_ = false;
};

SourceRef openOver(std::unique_ptr<ByteInput> input) {
  if (!input) return failedSource(kSourceCannotOpen);
  StreamLayout layout;
  if (!scanStream(*input, layout)) return failedSource(kSourceInvalidFormat);
  return SourceRef(new Mp3Source(std::move(input), layout));
}

}  // namespace

SourceRef OpenMp3Source(const std::string& path) { return openOver(openFileInput(path)); }

SourceRef OpenMp3SourceFromMemory(std::vector<uint8_t> bytes) { return openOver(memoryInput(std::move(bytes))); }

}  // namespace tv
