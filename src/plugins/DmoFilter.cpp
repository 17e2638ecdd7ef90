#include "plugins/DmoFilter.h"

#include <algorithm>
#include <cstring>

namespace tv {

DmoPcmType dmoPcmType(int32_t rate, int channels) {
  DmoPcmType t;
  t.channels = static_cast<uint16_t>(channels);
  t.samplesPerSecond = static_cast<uint32_t>(rate);
  t.blockAlign = static_cast<uint16_t>(channels * 2);
  t.averageBytesPerSecond = t.samplesPerSecond * t.blockAlign;
  return t;
}

int16_t dmoSampleIn(int32_t v) {
  const int64_t s = (int64_t{v} + 8) >> 4;
  return static_cast<int16_t>(std::clamp<int64_t>(s, -32768, 32767));
}

DmoFilter::DmoFilter(SourceRef source, IDmo& dmo) : FilterSource(std::move(source)), dmo_(dmo) {
  // Whatever comes out is 16-bit PCM scaled back: within what a 16-bit file holds.
  peakBound = kPeakCeiling;
  if (status != kSourceReady) return;
  const size_t bytes = size_t{channels} * kDmoBytesPerChannel;
  in_.assign(bytes, 0);
  out_.assign(bytes, 0);
  ready_ = dmo_.prepare(dmoPcmType(sampleRate, channels));
  if (!ready_) status = kSourceWrappedUnusable;
}

SourceStatus DmoFilter::readStatus() const {
  if (failed_) return kSourceReadError;
  return FilterSource::readStatus();
}

void DmoFilter::read(int32_t* buffer, int32_t count) {
  const int ch = channels;
  for (int32_t done = 0; done < count;) {
    const int32_t n = std::min(count - done, kDmoFramesPerBlock);
    int32_t* block = buffer + size_t(done) * ch;
    input->read(block, n);
    if (!ready_ || failed_ || !processBlock(block, n)) {
      failed_ = failed_ || ready_;
      std::fill(block, block + size_t(n) * ch, 0);
    }
    done += n;
  }
}

bool DmoFilter::processBlock(int32_t* samples, int32_t frames) {
  const size_t values = size_t(frames) * channels;
  for (size_t i = 0; i < values; ++i) {
    const uint16_t s = static_cast<uint16_t>(dmoSampleIn(samples[i]));
    in_[2 * i] = static_cast<uint8_t>(s);
    in_[2 * i + 1] = static_cast<uint8_t>(s >> 8);
  }
  const size_t bytes = values * 2;
  const bool ok = dmo_.hasInPlace() ? dmo_.processInPlace(in_.data(), bytes) : processStreamed(bytes);
  if (!ok) return false;
  for (size_t i = 0; i < values; ++i)
    samples[i] = dmoSampleOut(static_cast<int16_t>(in_[2 * i] | (in_[2 * i + 1] << 8)));
  return true;
}

// Input in, then output rounds until the object has no more for it. Each round's bytes land after
// the previous ones and never beyond the block; output the object owes the block (it answered with
// fewer bytes than it was given) is silence, never the input left in the buffer.
bool DmoFilter::processStreamed(size_t bytes) {
  if (!dmo_.processInput(in_.data(), bytes)) return false;
  size_t filled = 0;
  bool incomplete = true;
  const size_t roundLimit = bytes + kDmoIdleRoundLimit;
  int idle = 0;
  for (size_t round = 0; incomplete; ++round) {
    if (round == roundLimit || idle == kDmoIdleRoundLimit) return false;
    size_t produced = 0;
    incomplete = false;
    if (!dmo_.processOutput(out_.data(), out_.size(), produced, incomplete)) return false;
    produced = std::min(produced, out_.size());
    idle = produced == 0 ? idle + 1 : 0;
    const size_t take = std::min(produced, bytes - filled);
    std::memcpy(in_.data() + filled, out_.data(), take);
    filled += take;
  }
  std::fill(in_.begin() + static_cast<std::ptrdiff_t>(filled), in_.begin() + static_cast<std::ptrdiff_t>(bytes), 0);
  return true;
}

}  // namespace tv
