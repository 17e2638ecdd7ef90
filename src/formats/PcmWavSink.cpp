#include <algorithm>
#include <cstring>
#include <vector>

#include "core/File.h"
#include "formats/ByteOrder.h"
#include "formats/CodecWavSource.h"
#include "formats/SampleCodecs.h"
#include "formats/WavWriter.h"

namespace tv {

namespace {

constexpr int64_t kHeaderSize = 46;
constexpr uint32_t kProvisional = 0xFFFFFFFF;

class PcmWavSink final : public SampleSink {
 public:
  PcmWavSink(const std::string& path, const WavFormat& format)
      : SampleSink(static_cast<int32_t>(format.rate()), format.channels()), format_(format) {
    float_ = format.tag() == kWaveFormatFloat;
    bytesPerSample_ = float_ ? 4 : pcmBytesPerSample(format.bitsPerSample());
    bytesPerFrame_ = int64_t{bytesPerSample_} * channels;
    format_ = WavFormat::pcm(format.rate(), channels, static_cast<uint16_t>(bytesPerSample_ * 8), format.tag());
    raw_.resize(static_cast<size_t>(kFramesPerChunk * bytesPerFrame_));
    uint8_t header[kHeaderSize];
    buildPcmWavHeader(header, format_, kProvisional, kProvisional);
    if (!usable() || !file_.open(path, File::Mode::CreateAlways) || !file_.write(header, sizeof header)) {
      status |= 1;
      failed_ = true;
    }
  }
  ~PcmWavSink() override { finish(); }

  void write(const int32_t* in, int32_t count) override;
  void seek(int32_t frame) override;
  bool finish() override;
  bool failed() const override { return failed_; }
  // 24 bits and more (and float) hold the internal scale's full range.
  int32_t ceiling() const override { return float_ || bytesPerSample_ >= 3 ? kFullScale : kPeakCeiling; }

 private:
  void convert(const int32_t* in, uint8_t* out, size_t samples) const;

  File file_;
  WavFormat format_;
  bool float_ = false;
  int bytesPerSample_ = 2;
  int64_t bytesPerFrame_ = 2;
  std::vector<uint8_t> raw_;
  bool failed_ = false;
  bool finished_ = false;
};

void PcmWavSink::convert(const int32_t* in, uint8_t* out, size_t n) const {
  if (float_) {
    for (size_t i = 0; i < n; ++i) {
      float f = toFloat(in[i]);
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      putLe32(out + 4 * i, bits);
    }
    return;
  }
  switch (bytesPerSample_) {
    case 1:
      for (size_t i = 0; i < n; ++i) out[i] = toU8(in[i]);
      break;
    case 2:
      for (size_t i = 0; i < n; ++i) putLe16(out + 2 * i, static_cast<uint16_t>(toS16(in[i])));
      break;
    case 3:
      for (size_t i = 0; i < n; ++i) {
        uint32_t v = static_cast<uint32_t>(toS24(in[i]));
        out[3 * i] = static_cast<uint8_t>(v);
        out[3 * i + 1] = static_cast<uint8_t>(v >> 8);
        out[3 * i + 2] = static_cast<uint8_t>(v >> 16);
      }
      break;
    default:
      for (size_t i = 0; i < n; ++i) putLe32(out + 4 * i, static_cast<uint32_t>(toS32(in[i])));
      break;
  }
}

void PcmWavSink::write(const int32_t* in, int32_t count) {
  if (count <= 0 || finished_ || !file_.isOpen()) return;
  framesWritten = saturate32(int64_t{framesWritten} + count);
  while (count > 0) {
    int32_t n = std::min(count, kFramesPerChunk);
    size_t samples = static_cast<size_t>(n) * channels;
    convert(in, raw_.data(), samples);
    if (!file_.write(raw_.data(), static_cast<size_t>(n * bytesPerFrame_))) failed_ = true;
    in += samples;
    count -= n;
  }
}

void PcmWavSink::seek(int32_t frame) {
  if (finished_ || !file_.isOpen() || frame >= framesWritten) return;
  framesWritten = std::max(frame, 0);
  int64_t end = kHeaderSize + framesWritten * bytesPerFrame_;
  if (!file_.truncate(end) || !file_.seek(end)) failed_ = true;
}

bool PcmWavSink::finish() {
  if (finished_) return !failed_;
  finished_ = true;
  if (!file_.isOpen()) return false;
  const int64_t data = int64_t{framesWritten} * bytesPerFrame_;
  // Beyond 4 GiB the sizes cannot be stored: they stay "to the end of the file".
  uint32_t dataSize = data + 38 > 0xFFFFFFFFll ? kProvisional : static_cast<uint32_t>(data);
  uint32_t riffSize = dataSize == kProvisional ? kProvisional : dataSize + 38;
  uint8_t header[kHeaderSize];
  buildPcmWavHeader(header, format_, riffSize, dataSize);
  if (!file_.seek(0) || !file_.write(header, sizeof header)) failed_ = true;
  if (!file_.close()) failed_ = true;
  return !failed_;
}

}  // namespace

void buildPcmWavHeader(uint8_t h[46], const WavFormat& f, uint32_t riffSize, uint32_t dataSize) {
  std::memcpy(h, "RIFF", 4);
  putLe32(h + 4, riffSize);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  putLe32(h + 16, 18);
  std::memcpy(h + 20, f.bytes.data(), 16);
  putLe16(h + 36, 0);
  std::memcpy(h + 38, "data", 4);
  putLe32(h + 42, dataSize);
}

SinkRef CreatePcmWavSink(const std::string& path, int32_t rate, int channels, int bits) {
  WavFormat f = WavFormat::pcm(static_cast<uint32_t>(rate), static_cast<uint16_t>(channels),
                               static_cast<uint16_t>(std::max(bits, 1)));
  f.setChannels(static_cast<uint16_t>(channels));
  return makeSink<PcmWavSink>(path, f);
}

SinkRef CreateWavSink(const WavFormat& format, const std::string& path) {
  if (format.tag() == kWaveFormatPcm) return makeSink<PcmWavSink>(path, format);
  if (format.tag() == kWaveFormatFloat && format.bitsPerSample() == 32) return makeSink<PcmWavSink>(path, format);
  return makeCodecWavSink(format, path, openWavEncoder(format));
}

SinkRef CreateWavSinkNamed(const std::string& path, int32_t rate, int channels, const std::string& name) {
  struct Named {
    const char* name;
    uint16_t tag, bits;
  };
  static constexpr Named kFormats[] = {
      {"pcm8", kWaveFormatPcm, 8},   {"pcm16", kWaveFormatPcm, 16},     {"pcm24", kWaveFormatPcm, 24},
      {"pcm32", kWaveFormatPcm, 32}, {"float32", kWaveFormatFloat, 32},
  };
  for (const auto& n : kFormats)
    if (name == n.name)
      return CreateWavSink(WavFormat::pcm(static_cast<uint32_t>(rate), static_cast<uint16_t>(channels), n.bits, n.tag),
                           path);
  return SinkRef();
}

}  // namespace tv
