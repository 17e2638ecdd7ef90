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

AiffLayout parseAiffLayout(File& file) {
  AiffLayout l;
  uint8_t head[12];
  if (!file.seek(0) || file.read(head, 12) != 12 || !tagIs(head, "FORM")) return l;
  if (tagIs(head + 8, "AIFC"))
    l.compressed = true;
  else if (!tagIs(head + 8, "AIFF"))
    return l;

  bool haveComm = false;
  int64_t pos = 12;
  while (!haveComm || l.ssndSize < 0) {
    uint8_t ch[8];
    if (!file.seek(pos) || file.read(ch, 8) != 8) break;
    const uint32_t size = be32(ch + 4);
    if (size & 0x80000000u) break;  // such a size ends the walk
    pos += 8;
    if (tagIs(ch, "COMM") && !haveComm) {
      // AIFF-C adds the compression type (and a name, not needed) after the 18 bytes of AIFF.
      const uint32_t need = l.compressed ? 22 : 18;
      uint8_t c[22];
      if (size < need || file.read(c, need) != need) return l;
      const int declaredChannels = be16(c);
      std::optional<int32_t> r = aiffRateFromExtended(c + 8);
      // Checked before narrowing: 256 channels must not become 0, nor a wild exponent a rate.
      if (declaredChannels < 1 || declaredChannels > 255 || !r) return l;
      l.channels = declaredChannels;
      l.bits = be16(c + 6);
      l.rate = *r;
      if (l.compressed) std::memcpy(l.compression, c + 18, 4);
      haveComm = true;
    } else if (tagIs(ch, "SSND") && l.ssndSize < 0) {
      l.ssndStart = pos + 8;  // after the offset and block-size fields, which are not applied
      l.ssndSize = size >= 8 ? int64_t{size} - 8 : 0;
    }
    pos += int64_t{size} + (size & 1);
  }
  if (haveComm && l.ssndSize >= 0) l.valid = true;
  return l;
}

int aiffCodingOf(const AiffLayout& l) {
  // Integer samples are left-justified in whole bytes: 20 bits take three, 12 bits two.
  auto integer = [&](int b8, int b16, int b24, int b32) {
    if (l.bits <= 8) return b8;
    if (l.bits <= 16) return b16;
    if (l.bits <= 24) return b24;
    if (l.bits <= 32) return b32;
    return -1;
  };
  if (!l.compressed) return integer(kRawPcm8Signed, kRawPcm16BE, kRawPcm24BE, kRawPcm32BE);
  const uint8_t* t = l.compression;
  if (tagIs(t, "NONE") || tagIs(t, "twos")) return integer(kRawPcm8Signed, kRawPcm16BE, kRawPcm24BE, kRawPcm32BE);
  if (tagIs(t, "sowt")) return integer(kRawPcm8Signed, kRawPcm16LE, kRawPcm24LE, kRawPcm32LE);
  if (tagIs(t, "raw ")) return kRawPcm8Unsigned;
  if (tagIs(t, "in24")) return kRawPcm24BE;
  if (tagIs(t, "in32")) return kRawPcm32BE;
  if (tagIs(t, "42ni")) return kRawPcm24LE;
  if (tagIs(t, "23ni")) return kRawPcm32LE;
  if (tagIs(t, "fl32") || tagIs(t, "FL32")) return kRawFloat32BE;
  if (tagIs(t, "fl64") || tagIs(t, "FL64")) return kRawFloat64BE;
  if (tagIs(t, "ulaw") || tagIs(t, "ULAW")) return kRawULaw;
  if (tagIs(t, "alaw") || tagIs(t, "ALAW")) return kRawALaw;
  return -1;
}

namespace {

std::string describeAiffLayout(const AiffLayout& l) {
  std::string type;
  for (uint8_t c : l.compression) type += c >= 0x20 && c < 0x7F ? char(c) : '?';
  const std::string container = l.compressed ? "AIFF-C" : "AIFF";
  const std::string suffix = l.compressed ? " (" + type + ")" : "";
  const int coding = aiffCodingOf(l);
  if (coding < 0) return container + (l.compressed ? " \"" + type + "\"" : " PCM " + std::to_string(l.bits) + " bits");
  return container + " " + sampleCodingName(coding) + suffix;
}

}  // namespace

std::string describeAiffFormat(const std::string& path) {
  File file;
  if (!file.open(path, File::Mode::Read)) return "AIFF";
  const AiffLayout l = parseAiffLayout(file);
  return l.valid ? describeAiffLayout(l) : "AIFF";
}

SourceRef OpenAiffSource(const std::string& path) {
  File file;
  if (!file.open(path, File::Mode::Read)) return failedSource(kSourceCannotOpen);
  const AiffLayout l = parseAiffLayout(file);
  if (!l.valid) return failedSource(kSourceInvalidFormat);
  const int codec = aiffCodingOf(l);
  if (codec < 0) return failedSource(kSourceNoCodec);
  // The declared SSND size is clamped to what the file holds by the reader.
  return makeSource<PcmFileSource>(std::move(file), codec, l.rate, l.channels, l.ssndStart, l.ssndSize,
                                   rawCodecPeakBound(codec));
}

SinkRef CreateAiffSink(const std::string& path, int32_t rate, int channels) {
  return makeSink<PcmFileSink>(path, kRawPcm16BE, rate, channels, &writeAiffHeader);
}

}  // namespace tv
