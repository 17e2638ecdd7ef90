#include "formats/AuFormat.h"

#include <algorithm>
#include <cstring>

#include "core/File.h"
#include "formats/AiffFormat.h"
#include "formats/ByteOrder.h"
#include "formats/PcmFileStream.h"
#include "formats/RawCodecs.h"

namespace tv {

namespace {

constexpr int64_t kHeaderSize = 24;
constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;

int64_t writeAuHeader(File& file, int32_t rate, int channels, int64_t dataBytes, bool final) {
  uint8_t h[kHeaderSize];
  std::memcpy(h, ".snd", 4);
  putBe32(h + 4, kHeaderSize);
  // A size that does not fit is left "unknown", which readers take as "to the end of the file".
  putBe32(h + 8, final && dataBytes < kUnknownSize ? static_cast<uint32_t>(dataBytes) : kUnknownSize);
  putBe32(h + 12, 3);
  putBe32(h + 16, static_cast<uint32_t>(rate));
  putBe32(h + 20, static_cast<uint32_t>(channels));
  return file.write(h, sizeof h) ? kHeaderSize : -1;
}

int codecOfEncoding(uint32_t encoding) {
  switch (encoding) {
    case 1: return kRawULaw;
    case 2: return kRawPcm8Signed;
    case 3: return kRawPcm16BE;
    case 4: return kRawPcm24BE;
    case 5: return kRawPcm32BE;
    case 6: return kRawFloat32BE;
    case 7: return kRawFloat64BE;
    case 27: return kRawALaw;
    default: return -1;
  }
}

}  // namespace

std::string describeAuFormat(const std::string& path) {
  File file;
  uint8_t h[kHeaderSize];
  if (!file.open(path, File::Mode::Read) || file.read(h, sizeof h) != sizeof h || !tagIs(h, ".snd")) return "AU";
  const uint32_t encoding = be32(h + 12);
  const int codec = codecOfEncoding(encoding);
  return codec >= 0 ? std::string("AU ") + sampleCodingName(codec) : "AU encodage " + std::to_string(encoding);
}

SourceRef OpenAuSource(const std::string& path) {
  File file;
  if (!file.open(path, File::Mode::Read)) return failedSource(kSourceCannotOpen);
  uint8_t h[kHeaderSize];
  if (file.read(h, sizeof h) != sizeof h || std::memcmp(h, ".snd", 4) != 0) return failedSource(kSourceInvalidFormat);
  const uint32_t offset = be32(h + 4);
  const uint32_t size = be32(h + 8);
  const int codec = codecOfEncoding(be32(h + 12));
  const uint32_t rate = be32(h + 16);
  const uint32_t channels = be32(h + 20);
  if (codec < 0) return failedSource(kSourceNoCodec);
  // Checked before narrowing, so 257 channels cannot become 1 nor a huge rate a negative one.
  if (rate < 1 || rate > static_cast<uint32_t>(kMaxFileRate) || channels < 1 || channels > 255)
    return failedSource(kSourceInvalidFormat);
  // The data start and size are held to the file by the reader: an offset beyond the end gives an
  // empty sound, a size beyond it the audio that is there.
  const int64_t dataStart = std::max<int64_t>(offset, kHeaderSize);
  const int64_t dataBytes = size == kUnknownSize ? -1 : int64_t{size};
  return makeSource<PcmFileSource>(std::move(file), codec, static_cast<int32_t>(rate), static_cast<int>(channels),
                                   dataStart, dataBytes, rawCodecPeakBound(codec));
}

SinkRef CreateAuSink(const std::string& path, int32_t rate, int channels) {
  return makeSink<PcmFileSink>(path, kRawPcm16BE, rate, channels, &writeAuHeader);
}

}  // namespace tv
