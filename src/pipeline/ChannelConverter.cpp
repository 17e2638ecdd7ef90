#include <algorithm>
#include <vector>

#include "pipeline/Pump.h"

namespace tv {

namespace {

class ChannelConverter final : public FilterSource {
 public:
  ChannelConverter(SourceRef wrapped, int to) : FilterSource(std::move(wrapped)), from_(input->channels) {
    channels = static_cast<uint8_t>(to);
  }

  void read(int32_t* buffer, int32_t count) override {
    // Reads the wrapped source through a private buffer, as often as the request needs.
    while (count > 0) {
      int32_t n = std::min(count, kBufferFrames);
      scratch_.resize(static_cast<size_t>(n) * from_);
      input->read(scratch_.data(), n);
      if (from_ == 2) {  // stereo to mono keeps the left channel
        for (int32_t i = 0; i < n; ++i) buffer[i] = scratch_[2 * i];
      } else {  // mono to stereo copies the sample to both sides
        for (int32_t i = 0; i < n; ++i) buffer[2 * i] = buffer[2 * i + 1] = scratch_[i];
      }
      buffer += static_cast<size_t>(n) * channels;
      count -= n;
    }
  }

 private:
  static constexpr int32_t kBufferFrames = 32768;
  int from_;
  std::vector<int32_t> scratch_;
};

}  // namespace

void convertChannels(SourceRef& source, int channels) {
  const int from = source->channels;
  if (source->status != kSourceReady || channels <= 0 || from == channels) return;
  if (!((from == 2 && channels == 1) || (from == 1 && channels == 2))) return;
  source = makeSource<ChannelConverter>(source, channels);
}

}  // namespace tv
