#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "formats/ByteOrder.h"
#include "formats/SampleCodecs.h"
#include "formats/WavReader.h"
#include "store/SampleKernels.h"

namespace tv {

namespace {

enum class Stored { U8, S16, S24, S32, F32, F64 };

// The largest reach (sampleReach) a stored format's values take on the internal scale.
int32_t peakOf(Stored stored) {
  switch (stored) {
    case Stored::U8:
    case Stored::S16: return kPeakCeiling;  // exactly the 16-bit range
    case Stored::S24: return kFullScale - 1;
    case Stored::S32: return kFullScale;    // rounding lifts the top codes to full scale
    default: return kFloatHeadroom;
  }
}

class PcmWavSource final : public SampleSource {
 public:
  PcmWavSource(File file, const WavLayout& layout, Stored stored, int bytesPerSample)
      : SampleSource(static_cast<int32_t>(layout.format.rate()), layout.format.channels(),
                     peakOf(stored)),
        file_(std::move(file)), stored_(stored), dataOffset_(layout.dataOffset),
        bytesPerFrame_(int64_t{bytesPerSample} * layout.format.channels()) {
    length_ = static_cast<int32_t>(
        std::min<int64_t>(layout.dataSize / bytesPerFrame_, std::numeric_limits<int32_t>::max()));
    raw_.resize(static_cast<size_t>(kFramesPerChunk * bytesPerFrame_));
  }

  void read(int32_t* out, int32_t count) override;
  int32_t position() override { return position_; }
  int32_t length() override { return length_; }
  void seek(int32_t frame) override { position_ = frame; }
  bool cheapToReread() const override { return true; }

 private:
  void convert(const uint8_t* in, int32_t* out, size_t samples) const;

  File file_;
  Stored stored_;
  int64_t dataOffset_;
  int64_t bytesPerFrame_;
  int32_t length_ = 0;
  int32_t position_ = 0;
  int64_t filePosition_ = -1;  // where the file pointer stands, to avoid needless seeks
  std::vector<uint8_t> raw_;
};

void PcmWavSource::convert(const uint8_t* in, int32_t* out, size_t n) const {
  switch (stored_) {
    case Stored::U8:
      for (size_t i = 0; i < n; ++i) out[i] = fromU8(in[i]);
      break;
    case Stored::S16:
      widenS16(in, out, n);  // fromS16 of each, several at a time where the processor can
      break;
    case Stored::S24:
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = in + 3 * i;
        int32_t s = static_cast<int32_t>((uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 24)) >> 8;
        out[i] = fromS24(s);
      }
      break;
    case Stored::S32:
      for (size_t i = 0; i < n; ++i) out[i] = fromS32(static_cast<int32_t>(le32(in + 4 * i)));
      break;
    case Stored::F32:
      for (size_t i = 0; i < n; ++i) {
        uint32_t bits = le32(in + 4 * i);
        float f;
        std::memcpy(&f, &bits, 4);
        out[i] = fromFloat(f);
      }
      break;
    case Stored::F64:
      for (size_t i = 0; i < n; ++i) {
        uint64_t bits = uint64_t{le32(in + 8 * i)} | (uint64_t{le32(in + 8 * i + 4)} << 32);
        double d;
        std::memcpy(&d, &bits, 8);
        out[i] = fromFloat(d);
      }
      break;
  }
}

void PcmWavSource::read(int32_t* out, int32_t count) {
  if (count <= 0) return;
  const int ch = channels;
  int64_t pos = position_;
  position_ = saturate32(pos + count);
  while (count > 0) {
    if (pos < 0 || pos >= length_) {  // leading or trailing silence
      int64_t z = pos < 0 ? std::min<int64_t>(count, -pos) : count;
      std::memset(out, 0, sizeof(int32_t) * static_cast<size_t>(z * ch));
      out += z * ch;
      count -= static_cast<int32_t>(z);
      pos += z;
      continue;
    }
    int32_t n = static_cast<int32_t>(std::min<int64_t>({count, length_ - pos, kFramesPerChunk}));
    int64_t at = dataOffset_ + pos * bytesPerFrame_;
    const bool positioned = at == filePosition_ || file_.seek(at);
    size_t got = positioned ? file_.read(raw_.data(), static_cast<size_t>(n * bytesPerFrame_)) : 0;
    filePosition_ = positioned ? at + static_cast<int64_t>(got) : -1;
    size_t frames = got / static_cast<size_t>(bytesPerFrame_);
    convert(raw_.data(), out, frames * ch);
    // A file cut short after it was opened, or a read error: silence here, and the stream says so.
    if (frames < static_cast<size_t>(n)) {
      std::memset(out + frames * ch, 0, sizeof(int32_t) * (n - frames) * ch);
      status = kSourceReadError;
    }
    out += static_cast<size_t>(n) * ch;
    count -= n;
    pos += n;
  }
}

}  // namespace

SourceRef makePcmWavSource(File file, const WavLayout& layout) {
  const WavFormat& f = layout.format;
  if (f.effectiveTag() == kWaveFormatFloat) {
    bool doubles = f.bitsPerSample() == 64;
    return makeSource<PcmWavSource>(std::move(file), layout, doubles ? Stored::F64 : Stored::F32, doubles ? 8 : 4);
  }
  int bytes = pcmBytesPerSample(f.bitsPerSample());
  static constexpr Stored kByWidth[] = {Stored::U8, Stored::S16, Stored::S24, Stored::S32};
  return makeSource<PcmWavSource>(std::move(file), layout, kByWidth[bytes - 1], bytes);
}

}  // namespace tv
