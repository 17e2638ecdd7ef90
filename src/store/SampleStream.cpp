#include "store/SampleStream.h"

#include <cstring>

namespace tv {

SampleSource::SampleSource(int32_t rate, int channelCount, int32_t peak)
    : sampleRate(rate), peakBound(peak), channels(static_cast<uint8_t>(channelCount)) {
  if (rate <= 0) {
    sampleRate = 44100;
    status = kSourceInvalidFormat;
  }
  if (channelCount <= 0 || channelCount > 255) {
    channels = 1;
    status = kSourceInvalidFormat;
  }
}

SampleSink::SampleSink(int32_t rate, int channelCount)
    : sampleRate(rate), channels(static_cast<uint8_t>(channelCount)) {
  if (channelCount <= 0 || channelCount > 255) {
    channels = 1;
    status |= 1;
  }
}

SilenceSource::SilenceSource() : SampleSource(11025, 1, 0x200000) { status = kSourcePlaceholder; }

void SilenceSource::read(int32_t* buffer, int32_t count) {
  if (count > 0) std::memset(buffer, 0, sizeof(int32_t) * static_cast<size_t>(count) * channels);
}

NullSink::NullSink() : SampleSink(44100, 1) { status |= 1; }

FilterSource::FilterSource(SourceRef wrapped)
    : SampleSource(wrapped->sampleRate, wrapped->channels, wrapped->peakBound), input(std::move(wrapped)) {
  if (input->status != kSourceReady) status = kSourceWrappedUnusable;
}

SourceRef failedSource(SourceStatus status) {
  SourceRef ref;  // holds a new SilenceSource
  ref->status = status;
  return ref;
}

}  // namespace tv
