#include "formats/AiffFormat.h"

#include <cstring>

#include "core/File.h"
#include "formats/ByteOrder.h"
#include "formats/PcmFileStream.h"
#include "formats/RawCodecs.h"

namespace tv {

namespace {

constexpr int64_t kHeaderSize = 54;

int64_t writeAiffHeader(File& file, int32_t rate, int channels, int64_t dataBytes, bool final) {
  uint8_t h[kHeaderSize] = {};
  const int64_t frames = dataBytes / (2 * channels);
  // Sizes that do not fit 32 bits are written as "unknown" rather than wrapped.
  auto size32 = [](int64_t v) { return v > 0xFFFFFFFE ? 0xFFFFFFFFu : static_cast<uint32_t>(v); };
  std::memcpy(h, "FORM", 4);
  putBe32(h + 4, size32(dataBytes + 46));
  std::memcpy(h + 8, "AIFFCOMM", 8);
  putBe32(h + 16, 18);
  putBe16(h + 20, static_cast<uint16_t>(channels));
  putBe32(h + 22, size32(frames));
  putBe16(h + 26, 16);
  aiffRateToExtended(rate, h + 28);
  std::memcpy(h + 38, "SSND", 4);
  putBe32(h + 42, final ? size32(dataBytes + 8) : 0xFFFFFFFFu);
  // offset and block size stay 0
  return file.write(h, sizeof h) ? kHeaderSize : -1;
}

}  // namespace

std::optional<int32_t> aiffRateFromExtended(const uint8_t b[10]) {
  const int exponent = be16(b);
  if (exponent & 0x8000) return std::nullopt;  // negative
  uint64_t mantissa = 0;
  for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | b[i];
  // value = mantissa × 2^(exponent − 16383 − 63)
  const int shift = 16383 + 63 - exponent;
  if (shift <= 0 || mantissa == 0) return std::nullopt;  // at least 2^63, infinity, NaN or zero
  if (shift > 64) return std::nullopt;                   // below 0.5
  const uint64_t whole = shift == 64 ? 0 : mantissa >> shift;
  const uint64_t roundBit = (mantissa >> (shift - 1)) & 1;
  const uint64_t rate = whole + roundBit;
  if (rate < 1 || rate > static_cast<uint64_t>(kMaxFileRate)) return std::nullopt;
  return static_cast<int32_t>(rate);
}

void aiffRateToExtended(int32_t rate, uint8_t b[10]) {
  std::memset(b, 0, 10);
  if (rate <= 0) return;
  uint32_t m = static_cast<uint32_t>(rate);
  int bits = 0;
  while ((m >> bits) != 0 && bits < 32) ++bits;
  b[0] = 0x40;
  b[1] = static_cast<uint8_t>(bits - 2);
  m <<= (32 - bits);
  putBe32(b + 2, m);
}

SourceRef OpenAiffSource(const std::string& path) {
  File file;
  if (!file.open(path, File::Mode::Read)) return failedSource(kSourceCannotOpen);
  uint8_t head[12];
  if (file.read(head, 12) != 12 || std::memcmp(head, "FORM", 4) != 0 || std::memcmp(head + 8, "AIFF", 4) != 0)
    return failedSource(kSourceInvalidFormat);

  bool haveComm = false;
  int32_t rate = 0;
  int channels = 0, bits = 0;
  int64_t ssndSize = -1, ssndStart = 0;
  int64_t pos = 12;
  while (!haveComm || ssndSize < 0) {
    uint8_t ch[8];
    if (!file.seek(pos) || file.read(ch, 8) != 8) break;
    const uint32_t size = be32(ch + 4);
    if (size & 0x80000000u) break;  // such a size ends the walk
    pos += 8;
    if (std::memcmp(ch, "COMM", 4) == 0 && !haveComm) {
      uint8_t c[18];
      if (size < 18 || file.read(c, 18) != 18) return failedSource(kSourceInvalidFormat);
      const int declaredChannels = be16(c);
      bits = be16(c + 6);
      std::optional<int32_t> r = aiffRateFromExtended(c + 8);
      // Checked before narrowing: 256 channels must not become 0, nor a wild exponent a rate.
      if (declaredChannels < 1 || declaredChannels > 255 || !r) return failedSource(kSourceInvalidFormat);
      channels = declaredChannels;
      rate = *r;
      haveComm = true;
    } else if (std::memcmp(ch, "SSND", 4) == 0 && ssndSize < 0) {
      ssndStart = pos + 8;  // after the offset and block-size fields, which are not applied
      ssndSize = size >= 8 ? int64_t{size} - 8 : 0;
    }
    pos += int64_t{size} + (size & 1);
  }
  if (!haveComm || ssndSize < 0) return failedSource(kSourceInvalidFormat);
  if (bits > 16) return failedSource(kSourceNoCodec);
  const int codec = bits <= 8 ? kRawPcm8Signed : kRawPcm16BE;
  // The declared SSND size is clamped to what the file holds by the reader.
  return makeSource<PcmFileSource>(std::move(file), codec, rate, channels, ssndStart, ssndSize, kPeakCeiling);
}

SinkRef CreateAiffSink(const std::string& path, int32_t rate, int channels) {
  return makeSink<PcmFileSink>(path, kRawPcm16BE, rate, channels, &writeAiffHeader);
}

}  // namespace tv
