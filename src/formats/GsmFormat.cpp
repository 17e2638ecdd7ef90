/*
 * Reads and writes headerless GSM 06.10 files through the program's sample-stream interfaces.
 * GsmSource turns a sample position into its frame (position / 160) and decodes whole frames into
 * a one-frame buffer. It keeps the decoder running forward from frame to frame, and restarts it
 * whenever a seek or read jumps to any frame other than the next one. GsmSink collects samples
 * into a 160-sample buffer and encodes each full frame straight to the file. finish, which the
 * destructor also calls, pads and writes the last partial frame once and then closes the file.
 */
#include "formats/GsmFormat.h"

#include <algorithm>
#include <cstring>

#include "core/File.h"
#include "core/Int.h"
#include "formats/SampleCodecs.h"
#include "formats/gsm/Gsm610.h"

namespace tv {

namespace {

using gsm::kFrameBytes;
using gsm::kFrameSamples;

constexpr int32_t kGsmRate = 8000;
constexpr int32_t kGsmPeakBound = 1048544;

class GsmSource final : public SampleSource {
 public:
  explicit GsmSource(File file) : SampleSource(kGsmRate, 1, kGsmPeakBound), file_(std::move(file)) {}

  int32_t position() override { return pos_; }
  int32_t length() override {
    const int64_t frames = std::max<int64_t>(0, file_.size()) / kFrameBytes;
    // Only whole frames count. A 340-byte file holds 10 frames (330 bytes), so 1600 samples, and
    // the trailing 10 bytes are ignored. The cap keeps the count within int32_t and ends it on a
    // frame boundary.
    return static_cast<int32_t>(std::min<int64_t>(frames * kFrameSamples, INT32_MAX / kFrameSamples * kFrameSamples));
  }

  // Restarts the decoder at the frame holding `frame`: the codec's state cannot be rebuilt for
  // a frame in the middle, and a fresh decoder settles within a few frames.
  void seek(int32_t frame) override {
    pos_ = frame;
    decoder_.reset();
    held_ = -1;
    next_ = 0;
    // At a negative position nothing is decoded and nothing is held, so read gives zeros until it
    // reaches sample 0 and then decodes frame 0 from a fresh decoder.
    if (frame < 0) return;
    const int64_t f = frame / kFrameSamples;
    // At or past the end nothing is decoded, and read gives zeros there.
    if (f * kFrameSamples >= length()) return;
    next_ = f;
    decodeNext();
  }

  void read(int32_t* buffer, int32_t count) override {
    if (count <= 0) return;
    int64_t p = pos_;
    const int64_t len = length();
    for (int32_t i = 0; i < count; ++i, ++p) {
      buffer[i] = 0;
      if (p < 0 || p >= len) continue;
      const int64_t f = p / kFrameSamples;
      // Later samples of the same frame reuse frame_. The frame that comes next in order is
      // decoded without a reset, so the codec's state stays continuous.
      if (f != held_) {
        if (f != next_) {  // not where the decoder stands: start afresh there
          decoder_.reset();
          next_ = f;
        }
        if (!decodeNext()) {
          // The sample stays zero. held_ is -1 and next_ is unchanged, so the next sample of this
          // frame tries the same frame again.
          status = kSourceReadError;  // a frame the length promised could not be read
          continue;
        }
      }
      buffer[i] = fromS16(frame_[p % kFrameSamples]);
    }
    // The position moves on by count even for samples outside the file, which were given as zeros.
    pos_ = saturate32(static_cast<int64_t>(pos_) + count);
  }

 private:
  bool decodeNext() {
    uint8_t bytes[kFrameBytes];
    // This is cleared first, so a failed seek or read never leaves an old frame marked as held.
    held_ = -1;
    if (!file_.seek(next_ * kFrameBytes) || file_.read(bytes, kFrameBytes) != kFrameBytes) return false;
    decoder_.decode(bytes, frame_);
    held_ = next_++;
    return true;
  }

  File file_;
  gsm::Decoder decoder_;
  int16_t frame_[kFrameSamples] = {};
  int64_t held_ = -1;  // frame whose samples frame_ holds
  int64_t next_ = 0;   // frame the decoder's state is ready for
  int32_t pos_ = 0;
};

class GsmSink final : public SampleSink {
 public:
  explicit GsmSink(const std::string& path) : SampleSink(kGsmRate, 1) {
    if (!file_.open(path, File::Mode::CreateAlways)) {
      status |= 1;
      failed_ = true;
    }
  }
  ~GsmSink() override { finish(); }

  void write(const int32_t* buffer, int32_t count) override {
    // Once finished, or when usable() is false, incoming samples are dropped and not counted.
    if (count <= 0 || !usable() || finished_) return;
    for (int32_t i = 0; i < count; ++i) {
      pending_[fill_++] = toS16(buffer[i]);
      if (fill_ == kFrameSamples) flushFrame();
    }
    // This counts every sample taken, including those still waiting in pending_ for a full frame.
    framesWritten = saturate32(static_cast<int64_t>(framesWritten) + count);
  }

  bool finish() override {
    // Only the first call pads, writes and closes. Later calls just report the result again.
    if (finished_) return !failed();
    finished_ = true;
    if (!file_.isOpen()) return false;
    if (fill_ > 0) {
      // For example, 50 samples pending get 110 zeros added and become one more 33-byte frame.
      std::fill(pending_ + fill_, pending_ + kFrameSamples, int16_t{0});
      flushFrame();
    }
    if (!file_.close()) failed_ = true;
    return !failed();
  }
  bool failed() const override { return failed_ || file_.failed(); }

 private:
  void flushFrame() {
    uint8_t bytes[kFrameBytes];
    encoder_.encode(pending_, bytes);
    if (!file_.write(bytes, kFrameBytes)) failed_ = true;
    fill_ = 0;
  }

  File file_;
  gsm::Encoder encoder_;
  int16_t pending_[kFrameSamples] = {};
  int fill_ = 0;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace

SourceRef OpenGsmSource(const std::string& path) {
  File file;
  if (!file.open(path, File::Mode::Read)) return failedSource(kSourceCannotOpen);
  return makeSource<GsmSource>(std::move(file));
}

SinkRef CreateGsmSink(const std::string& path) { return makeSink<GsmSink>(path); }

}  // namespace tv
