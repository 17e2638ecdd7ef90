/*
 * Decodes a compressed WAV data chunk to 16-bit PCM through a codec stream and hands it out as
 * 32-bit samples scaled by 16. read takes whole frames from the decoded buffer and calls refill,
 * which reads file bytes into the source buffer, converts them and flushes the codec once the data
 * runs out. Until the end is reached, length is estimated from the average byte rate; after that
 * exactLength_ holds the true frame count. seek restarts the stream on a block boundary shortly
 * before the target and decodes forward to it. Positions below zero read as silence.
 */
#include "formats/CodecWavSource.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Int.h"

namespace tv {

namespace {

class CodecWavSource final : public SampleSource {
 public:
  CodecWavSource(File file, const WavLayout& layout, std::unique_ptr<IWavCodec> codec);

  void read(int32_t* out, int32_t count) override;
  int32_t position() override { return position_; }
  int32_t length() override;
  void seek(int32_t frame) override;

 private:
  int32_t takeDecoded(int32_t* out, int32_t frames);
  bool refill();
  void reset();
  int64_t framesForBytes(int64_t bytes) const;
  int64_t bytesForFrames(int64_t frames) const;

  File file_;
  std::unique_ptr<IWavCodec> codec_;
  int64_t dataOffset_, dataSize_;
  int64_t consumed_ = 0;  // data bytes read from the file
  int64_t rate_, avgBytes_, blockAlign_;
  std::vector<uint8_t> src_, dst_;
  uint32_t srcFill_ = 0;
  uint32_t dstStart_ = 0, dstFill_ = 0;  // decoded bytes waiting: dst_[dstStart_, dstFill_)
  int64_t frameBytes_;                   // of the decoded 16-bit PCM
  int32_t position_ = 0;
  int64_t exactLength_ = -1;
  bool start_ = true;  // the next conversion starts a new stream
};

// A missing codec, or one that gives no source size, leaves status kSourceNoCodec, and read then
// only writes silence.
CodecWavSource::CodecWavSource(File file, const WavLayout& layout, std::unique_ptr<IWavCodec> codec)
    : SampleSource(static_cast<int32_t>(layout.format.rate()), layout.format.channels(), kPeakCeiling),
      file_(std::move(file)), codec_(std::move(codec)), dataOffset_(layout.dataOffset), dataSize_(layout.dataSize) {
  const WavFormat& f = layout.format;
  rate_ = f.rate();
  // A zero byte rate falls back to the sample rate and blockAlign_ is at least 1, so the divisions
  // below never divide by zero.
  avgBytes_ = f.avgBytesPerSecond() ? f.avgBytesPerSecond() : f.rate();
  blockAlign_ = std::max<int64_t>(1, f.blockAlign());
  frameBytes_ = int64_t{channels} * 2;
  const uint32_t dstBytes = static_cast<uint32_t>(frameBytes_ * kFramesPerChunk);
  uint32_t srcBytes = codec_ ? codec_->sourceBytesFor(dstBytes) : 0;
  if (!codec_ || srcBytes == 0) {
    status = kSourceNoCodec;
    return;
  }
  // The source buffer holds at least one whole block, so a block-aligned conversion can always
  // make progress.
  src_.resize(std::max<uint32_t>(srcBytes, static_cast<uint32_t>(blockAlign_)));
  dst_.resize(dstBytes);
  file_.seek(dataOffset_);
}

// Splits into whole seconds and remainder so that bytes * rate cannot overflow: with 4055 bytes/s
// at 8000 Hz, 8110 bytes give 16000 frames and 100 bytes give 197.
int64_t CodecWavSource::framesForBytes(int64_t bytes) const {
  return bytes / avgBytes_ * rate_ + (bytes % avgBytes_) * rate_ / avgBytes_;
}

// The inverse, split the same way: 16000 frames at 8000 Hz and 4055 bytes/s give 8110 bytes.
int64_t CodecWavSource::bytesForFrames(int64_t frames) const {
  return frames / rate_ * avgBytes_ + (frames % rate_) * avgBytes_ / rate_;
}

// Only whole frames are taken; each little-endian signed 16-bit sample is multiplied by 16, so
// 32767 becomes 524272.
int32_t CodecWavSource::takeDecoded(int32_t* out, int32_t frames) {
  int32_t available = static_cast<int32_t>((dstFill_ - dstStart_) / frameBytes_);
  int32_t n = std::min(frames, available);
  const uint8_t* p = dst_.data() + dstStart_;
  for (int64_t i = 0; i < n * int64_t{channels}; ++i)
    out[i] = int32_t{static_cast<int16_t>(p[2 * i] | (p[2 * i + 1] << 8))} * 16;
  dstStart_ += static_cast<uint32_t>(n * frameBytes_);
  return n;
}

// Decodes more input; false when the stream has ended (nothing more will come).
bool CodecWavSource::refill() {
  // Keep a partial frame of output at the front.
  if (dstStart_ > 0) {
    std::memmove(dst_.data(), dst_.data() + dstStart_, dstFill_ - dstStart_);
    dstFill_ -= dstStart_;
    dstStart_ = 0;
  }
  // Read input into the free part of the source buffer, never past the data.
  const int64_t left = dataSize_ - consumed_;
  uint32_t want = static_cast<uint32_t>(std::min<int64_t>(src_.size() - srcFill_, std::max<int64_t>(left, 0)));
  uint32_t got = want ? static_cast<uint32_t>(file_.read(src_.data() + srcFill_, want)) : 0;
  // A read error stops the read loop, whose condition checks for kSourceReady.
  if (file_.failed()) status = kSourceReadError;
  if (got < want) dataSize_ = consumed_ + got;  // the file was shorter than it said
  consumed_ += got;
  srcFill_ += got;
  const bool exhausted = consumed_ >= dataSize_;

  uint32_t used = 0, produced = 0;
  // The codec is told that a stream starts only on the first conversion after construction or
  // reset.
  int flags = IWavCodec::kBlockAlign | (start_ ? IWavCodec::kStart : 0);
  bool ok = srcFill_ > 0 &&
            codec_->convert(src_.data(), srcFill_, dst_.data() + dstFill_, static_cast<uint32_t>(dst_.size()) - dstFill_,
                            flags, &used, &produced);
  start_ = false;
  used = std::min(used, srcFill_);
  if (srcFill_ > 0 && (!ok || (used == 0 && produced == 0 && !exhausted))) {
    // Damaged data (or a codec that makes no progress): drop a quarter of what waits and go on.
    used = std::max<uint32_t>(used, (srcFill_ + 3) / 4);
    produced = ok ? produced : 0;
  }
  // The reported output is held to the free part of dst_.
  dstFill_ += std::min<uint32_t>(produced, static_cast<uint32_t>(dst_.size()) - dstFill_);
  std::memmove(src_.data(), src_.data() + used, srcFill_ - used);
  srcFill_ -= used;
  // Any progress, or data still left in the file, means the caller may call again.
  if (produced > 0 || used > 0) return true;
  if (!exhausted) return true;
  // The data is used up: flush what the codec still holds.
  uint32_t tailUsed = 0, tail = 0;
  // The codec is flushed; any input it leaves is dropped, and no output ends the stream.
  codec_->convert(src_.data(), srcFill_, dst_.data() + dstFill_, static_cast<uint32_t>(dst_.size()) - dstFill_,
                  IWavCodec::kEnd, &tailUsed, &tail);
  srcFill_ = 0;
  dstFill_ += std::min<uint32_t>(tail, static_cast<uint32_t>(dst_.size()) - dstFill_);
  return tail > 0;
}

void CodecWavSource::read(int32_t* out, int32_t count) {
  if (count <= 0) return;
  const int ch = channels;
  int64_t pos = position_;
  // The position moves forward by the whole request at once, saturated; the loop below works from
  // the saved old value.
  position_ = saturate32(pos + count);
  // Frames before zero are silence: at position -3, reading 10 gives 3 zero frames and 7 decoded
  // ones.
  if (pos < 0) {
    int64_t z = std::min<int64_t>(count, -pos);
    std::memset(out, 0, sizeof(int32_t) * static_cast<size_t>(z * ch));
    out += z * ch;
    count -= static_cast<int32_t>(z);
  }
  while (count > 0 && status == kSourceReady) {
    int32_t n = takeDecoded(out, count);
    out += static_cast<size_t>(n) * ch;
    count -= n;
    // Stops once the position being filled has reached a known end.
    if (count == 0 || (exactLength_ >= 0 && int64_t{position_} - count >= exactLength_)) break;
    if (!refill() && dstFill_ - dstStart_ < frameBytes_) {
      // The end is found: the frame where decoding stopped becomes the exact length.
      exactLength_ = std::max<int64_t>(0, int64_t{position_} - count);
      break;
    }
  }
  // Frames that could not be decoded are filled with silence.
  if (count > 0) std::memset(out, 0, sizeof(int32_t) * static_cast<size_t>(count) * ch);
}

int32_t CodecWavSource::length() {
  // Until the end is known, the length is the position, plus the frames estimated for undecoded
  // bytes, plus the decoded frames waiting.
  if (exactLength_ >= 0) return saturate32(exactLength_);
  int64_t waiting = dataSize_ - consumed_ + srcFill_;
  int64_t frames = std::max<int64_t>(position_, 0) + framesForBytes(waiting) + (dstFill_ - dstStart_) / frameBytes_;
  return saturate32(frames);
}

// Drops buffered input and output and restarts the codec stream; the caller sets consumed_ and the
// file position.
void CodecWavSource::reset() {
  srcFill_ = dstStart_ = dstFill_ = 0;
  start_ = true;
}

void CodecWavSource::seek(int32_t frame) {
  if (status != kSourceReady) return;
  reset();
  // Seeking to zero or below rewinds to the data start; a negative position then reads silence
  // until it reaches zero.
  if (frame <= 0) {
    file_.seek(dataOffset_);
    consumed_ = 0;
    position_ = frame;
    return;
  }
  int64_t offset = bytesForFrames(frame);
  // A target past the data sets the length from the byte estimate, so the following reads give
  // only silence.
  if (offset >= dataSize_) {
    file_.seek(dataOffset_ + dataSize_);
    consumed_ = dataSize_;
    exactLength_ = framesForBytes(dataSize_);
    position_ = frame;
    return;
  }
  // Start a little before the wanted frame on a block boundary, then decode up to it.
  const int64_t backOff = std::max<int64_t>(2 * blockAlign_, 256);
  offset = offset > backOff ? offset - backOff : 0;
  offset -= offset % blockAlign_;
  file_.seek(dataOffset_ + offset);
  consumed_ = offset;
  // The restart position is estimated from the byte offset, and the loop decodes and discards
  // frames from there up to the target.
  position_ = static_cast<int32_t>(framesForBytes(offset));
  std::vector<int32_t> discard(static_cast<size_t>(kFramesPerChunk) * channels);
  while (position_ < frame) read(discard.data(), std::min<int32_t>(kFramesPerChunk, frame - position_));
  // The position is set to exactly the target, since decoding may end before or after it.
  position_ = frame;
}

}  // namespace

SourceRef makeCodecWavSource(File file, const WavLayout& layout, std::unique_ptr<IWavCodec> codec) {
  return makeSource<CodecWavSource>(std::move(file), layout, std::move(codec));
}

}  // namespace tv
