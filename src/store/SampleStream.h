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
//  - status kSourceReady means usable; anything else means the stream must not be pumped. A source whose
//    data cannot be read part-way (a missing block file, a read error) sets kSourceReadError and
//    still fills the buffer (with zeros); readStatus() reports it through every stage, and the
//    copy loop then fails rather than pass silence off as the audio.
//  - peakBound bounds the reach of every sample delivered (see sampleReach): a source whose
//    samples all fit a 16-bit file has a peakBound of at most kPeakCeiling.
// A SampleSink accepts write(buffer, count) of its own rate and channel count; it completes its
// output (closes files, fixes headers, hands results over) in finish(), which its destructor calls
// when the last handle goes. failed() reports a write error seen so far, so a pump never reports
// success over lost audio.
#pragma once
#include <cstdint>
#include <utility>

namespace tv {

// Largest level a 16-bit file can hold on the internal scale (32767 × 16): the ceiling of the limiter
// in front of 8- and 16-bit writers. The range such a file holds is [−524288, +524272].
constexpr int32_t kPeakCeiling = 0x7FFF0;
// Full scale of the internal scale (2^19): the ceiling in front of writers of 24 bits and more.
constexpr int32_t kFullScale = 0x80000;
constexpr int32_t kFramesPerChunk = 8192;

// How far a sample reaches on the limiter's scale: positive values count as they are and negative
// ones 16 less, because the integer ranges files hold are one step wider below zero. A sample fits
// under a ceiling c (the range [−c − 16, c]) exactly when its reach is at most c, so every 16-bit
// value, −32768 × 16 included, reaches at most kPeakCeiling.
inline int64_t sampleReach(int32_t v) { return v >= 0 ? int64_t{v} : -int64_t{v} - 16; }

enum SourceStatus : uint8_t {
  kSourceReady = 0,
  kSourcePlaceholder = 1,
  kSourceWrappedUnusable = 2,
  kSourceInvalidFormat = 3,  // invalid rate or channel count given; readers: "corrupt"
  kSourceCannotOpen = 4,
  kSourceNoCodec = 5,
  kSourceReadError = 6,  // data that should be there could not be read (set while reading)
};

class SampleSource {
 public:
  // Rate ≤ 0 becomes 44100 and 0 channels become 1, each marking the source unusable
  // (kSourceInvalidFormat).
  SampleSource(int32_t rate, int channelCount, int32_t peak);
  virtual ~SampleSource() = default;
  SampleSource(const SampleSource&) = delete;
  SampleSource& operator=(const SampleSource&) = delete;

  virtual void read(int32_t* buffer, int32_t count) = 0;
  virtual int32_t position() = 0;
  virtual int32_t length() = 0;
  virtual void seek(int32_t frame) {}
  // The status of this stage or of anything it reads from: not kSourceReady once a read has failed.
  virtual SourceStatus readStatus() const { return status; }
  // True when reading it again from the start costs no more than reading its file (no decoding,
  // no program run): a load may then take a first pass for the peaks alone.
  virtual bool cheapToReread() const { return false; }

  int32_t sampleRate;
  int32_t peakBound;
  uint8_t channels;
  SourceStatus status = kSourceReady;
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
  // The largest positive level the sink's format holds on the internal scale (it holds down to
  // −ceiling − 16): what the limiter in front of it keeps samples within.
  virtual int32_t ceiling() const { return kPeakCeiling; }

  bool usable() const { return (status & 1) == 0; }

  int32_t framesWritten = 0;
  int32_t sampleRate;
  uint8_t channels;
  uint8_t status = 0;  // bit 0: unusable
  uint32_t refCount = 0;
};

// Placeholder source: 11025 Hz mono, kSourcePlaceholder, reads zeros.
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

// A source that wraps another. Copies rate, channels and peakBound; kSourceWrappedUnusable over an unusable
// source. position, length and seek forward to the wrapped source, which is right only for stages
// that keep the frame count and have no look-ahead: others override all three.
class FilterSource : public SampleSource {
 public:
  explicit FilterSource(SourceRef wrapped);
  int32_t position() override { return input->position(); }
  int32_t length() override { return input->length(); }
  void seek(int32_t frame) override { input->seek(frame); }
  SourceStatus readStatus() const override { return status != kSourceReady ? status : input->readStatus(); }

 protected:
  SourceRef input;
};

// Unusable source with a given status: what readers hand out when a file cannot be used.
SourceRef failedSource(SourceStatus status);

}  // namespace tv
