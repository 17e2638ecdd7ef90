// The DirectX media-object stage of the plug-in host: a filter stream that hands each block of its
// source to a media object as 16-bit PCM and takes the object's 16-bit answer back. The media object
// is seen through IDmo, a few calls wide, so that the block loop, the conversions and the copy
// bounds run and are tested without COM; the Windows side adapts IMediaObject to it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/SampleStream.h"

namespace tv {

// The PCM record both streams of the object get (the fields of a WAVEFORMATEX in an "auds" media
// type): 16 bits, the source's rate and channels.
struct DmoPcmType {
  uint16_t formatTag = 1;
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint32_t averageBytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 16;
  bool operator==(const DmoPcmType&) const = default;
};
DmoPcmType dmoPcmType(int32_t rate, int channels);

// Bytes of each of the two buffers: 16384 per channel, that is 8192 frames of 16-bit PCM.
constexpr size_t kDmoBytesPerChannel = 16384;
constexpr int32_t kDmoFramesPerBlock = static_cast<int32_t>(kDmoBytesPerChannel / 2);

// Internal scale to 16 bits, rounded as the WAV writer does ((v + 8) >> 4), saturated: a sample
// beyond what 16 bits hold becomes the nearest end instead of wrapping to the other sign.
int16_t dmoSampleIn(int32_t v);
inline int32_t dmoSampleOut(int16_t s) { return int32_t{s} * 16; }

// A media object as the filter uses it. Every call reports whether it succeeded.
class IDmo {
 public:
  virtual ~IDmo() = default;
  // Drops whatever the object holds from an earlier run, clears both types and sets `type` on input
  // and output stream 0.
  virtual bool prepare(const DmoPcmType& type) = 0;
  virtual bool hasInPlace() const = 0;
  virtual bool processInPlace(uint8_t* data, size_t bytes) = 0;
  virtual bool processInput(const uint8_t* data, size_t bytes) = 0;
  // Writes at most `capacity` bytes into `out`: `produced` says how many, `incomplete` whether the
  // object has more output for the same input.
  virtual bool processOutput(uint8_t* out, size_t capacity, size_t& produced, bool& incomplete) = 0;
};

// Output rounds in a row that give nothing while the object still flags more before it counts as
// failing; all rounds of a block are bounded too (by this plus one per byte of the block), so an
// object that keeps flagging more output for ever cannot hold the editor in the loop.
constexpr int kDmoIdleRoundLimit = 64;

// The filter stream. The object gets its types at construction (every run, a cached object too);
// when that fails the stream is unusable. A call that fails while reading makes readStatus()
// kSourceReadError and the rest of the stream silence, so the copy loop fails and nothing the object
// left half-done reaches the document.
class DmoFilter final : public FilterSource {
 public:
  // `dmo` must outlive the stream.
  DmoFilter(SourceRef source, IDmo& dmo);
  void read(int32_t* buffer, int32_t count) override;
  SourceStatus readStatus() const override;

  bool ready() const { return ready_; }

 private:
  bool processBlock(int32_t* samples, int32_t frames);
  bool processStreamed(size_t bytes);

  IDmo& dmo_;
  bool ready_ = false;
  bool failed_ = false;
  std::vector<uint8_t> in_;   // channels × 16384 bytes
  std::vector<uint8_t> out_;  // channels × 16384 bytes
};

}  // namespace tv
