// The two stream interfaces every movement of audio goes through, and their counted handles.
//
// Contract of a SampleSource (a pull source, in the manner of an audio-source chain):
//  - read(buffer, count) fills exactly count frames (count × channels interleaved int32 samples,
//    full scale ±524288) and advances the position by count. A source that has run out, or that is
//    positioned before frame 0, fills with zeros. Any count ≥ 0 is accepted: sources that work in
//    fixed chunks loop internally.
//  - position() is the index of the next frame read() delivers; it may be negative (leading silence)
//    or beyond length() (trailing silence). Stages that change the rate or look ahead report
//    positions and lengths in their own output frames.
//  - length() is the number of frames the source delivers from frame 0.
//  - seek(frame) makes the next read() start at that frame.
//  - status 0 means usable; anything else means the stream must not be pumped.
// A SampleSink accepts write(buffer, count) of its own rate and channel count; it completes its
// output (closes files, fixes headers, hands results over) in finish(), which its destructor calls
// when the last handle goes. failed() reports a write error seen so far, so a pump never reports
// success over lost audio.
#pragma once
#include <cstdint>
#include <utility>

namespace tv {

// Largest level a 16-bit file can hold on the internal scale (32767 × 16): the ceiling of the limiter.
constexpr int32_t kPeakCeiling = 0x7FFF0;
// Full scale of the internal scale (2^19).
constexpr int32_t kFullScale = 0x80000;
constexpr int32_t kFramesPerChunk = 8192;

enum SourceStatus : uint8_t {
  kSourceReady = 0,
  kSourcePlaceholder = 1,
  kSourceWrappedUnusable = 2,
  kSourceInvalidFormat = 3,  // invalid rate or channel count given; readers: "corrupt"
  kSourceCannotOpen = 4,
  kSourceNoCodec = 5,
};

class SampleSource {
 public:
  // Rate ≤ 0 becomes 44100 and 0 channels become 1, each marking the source unusable (status 3).
  SampleSource(int32_t rate, int channelCount, int32_t peak);
  virtual ~SampleSource() = default;
  SampleSource(const SampleSource&) = delete;
  SampleSource& operator=(const SampleSource&) = delete;

  virtual void read(int32_t* buffer, int32_t count) = 0;
  virtual int32_t position() = 0;
  virtual int32_t length() = 0;
  virtual void seek(int32_t frame) {}

  int32_t sampleRate;
  int32_t peakBound;
  uint8_t channels;
  uint8_t status = kSourceReady;
  uint32_t refCount = 0;  // intrusive count of SourceRef handles
};

class SampleSink {
 public:
  SampleSink(int32_t rate, int channelCount);
  virtual ~SampleSink() = default;
  SampleSink(const SampleSink&) = delete;
  SampleSink& operator=(const SampleSink&) = delete;

  virtual void write(const int32_t* buffer, int32_t count) = 0;
  virtual void seek(int32_t frame) {}
  // Completes the output once; later calls do nothing. Returns false if anything was lost.
  virtual bool finish() { return !failed(); }
  virtual bool failed() const { return false; }

  bool usable() const { return (status & 1) == 0; }

  int32_t framesWritten = 0;
  int32_t sampleRate;
  uint8_t channels;
  uint8_t status = 0;  // bit 0: unusable
  uint32_t refCount = 0;
};

// Placeholder source: 11025 Hz mono, status 1, reads zeros.
class SilenceSource final : public SampleSource {
 public:
  SilenceSource();
  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return 0; }
  int32_t length() override { return 0; }
};

// Placeholder sink: 44100 Hz mono, status 1, discards everything.
class NullSink final : public SampleSink {
 public:
  NullSink();
  void write(const int32_t*, int32_t) override {}
};

// Intrusive counted handle that is never null: an empty handle holds a fresh placeholder.
template <class T, class Placeholder>
class CountedRef {
 public:
  CountedRef() : p_(new Placeholder) { ++p_->refCount; }
  // Takes a reference on an object (a factory passes a new object, whose count becomes 1).
  explicit CountedRef(T* p) : p_(p ? p : new Placeholder) { ++p_->refCount; }
  CountedRef(const CountedRef& o) : p_(o.p_) { ++p_->refCount; }
  CountedRef(CountedRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~CountedRef() { drop(); }
  CountedRef& operator=(const CountedRef& o) {
    T* old = p_;
    p_ = o.p_;
    ++p_->refCount;  // take the new object before dropping the old one
    dropObject(old);
    return *this;
  }
  CountedRef& operator=(CountedRef&& o) noexcept {
    if (this != &o) {
      dropObject(p_);
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  void reset() { *this = CountedRef(); }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  T* get() const { return p_; }

 private:
  static void dropObject(T* p) {
    if (p && --p->refCount == 0) delete p;
  }
  void drop() {
    dropObject(p_);
    p_ = nullptr;
  }
  T* p_;
};

using SourceRef = CountedRef<SampleSource, SilenceSource>;
using SinkRef = CountedRef<SampleSink, NullSink>;

template <class T, class... Args>
SourceRef makeSource(Args&&... args) {
  return SourceRef(new T(std::forward<Args>(args)...));
}
template <class T, class... Args>
SinkRef makeSink(Args&&... args) {
  return SinkRef(new T(std::forward<Args>(args)...));
}

// A source that wraps another. Copies rate, channels and peakBound; status 2 over an unusable
// source. position, length and seek forward to the wrapped source, which is right only for stages
// that keep the frame count and have no look-ahead: others override all three.
class FilterSource : public SampleSource {
 public:
  explicit FilterSource(SourceRef wrapped);
  int32_t position() override { return input->position(); }
  int32_t length() override { return input->length(); }
  void seek(int32_t frame) override { input->seek(frame); }

 protected:
  SourceRef input;
};

// Unusable source with a given status: what readers hand out when a file cannot be used.
SourceRef failedSource(uint8_t status);

}  // namespace tv
