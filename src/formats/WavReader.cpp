#include "formats/WavReader.h"

#include <algorithm>

#include "formats/ByteOrder.h"
#include "formats/CodecWavSource.h"

namespace tv {

namespace {

constexpr uint32_t kMaxFmtChunk = 8192;
constexpr uint32_t kMaxRate = 196000;
constexpr uint32_t kSizeToEnd = 0xFFFFFFFF;

bool readExact(File& f, uint8_t* p, size_t n) { return f.read(p, n) == n; }

bool skip(File& f, int64_t bytes) {
  int64_t here = f.tell();
  return here >= 0 && f.seek(here + bytes);
}

}  // namespace

WavLayout parseWavLayout(File& f) {
  WavLayout out;
  const int64_t fileSize = f.size();
  uint8_t h[12];
  // Chunks ahead of the RIFF form are passed over.
  for (;;) {
    if (!readExact(f, h, 12)) return out;
    if (tagIs(h, "RIFF") && tagIs(h + 8, "WAVE")) break;
    int64_t size = (int64_t{le32(h + 4)} + 1) & ~int64_t{1};
    if (size <= 4) return out;
    if (!skip(f, size - 4) || f.tell() > fileSize) return out;
  }
  bool haveFmt = false;
  for (;;) {
    uint8_t c[8];
    if (!readExact(f, c, 8)) return out;
    const uint32_t size = le32(c + 4);
    if (tagIs(c, "fmt ") && !haveFmt) {
      if (size < 16 || size > kMaxFmtChunk) return out;
      // The record is kept in a 1024-byte buffer: what does not fit is skipped, not copied.
      size_t keep = std::min<size_t>(size, kWavFormatBufferSize);
      if (!readExact(f, out.format.bytes.data(), keep)) return out;
      if (!skip(f, int64_t{size} - keep + (size & 1))) return out;
      out.fmtSize = size;
      // cbSize never claims more bytes than the chunk brought or the buffer holds.
      uint32_t cb = size < kWavFormatHeaderSize ? 0 : out.format.cbSize();
      cb = std::min<uint32_t>({cb, size - std::min<uint32_t>(size, kWavFormatHeaderSize), kMaxCbSize});
      out.format.setCbSize(static_cast<uint16_t>(cb));
      haveFmt = true;
      continue;
    }
    if (tagIs(c, "data") && haveFmt) {
      out.dataOffset = f.tell();
      out.declaredDataSize = size;
      const int64_t available = std::max<int64_t>(0, fileSize - out.dataOffset);
      // A size left at its provisional value means "to the end"; no size is believed beyond the file.
      out.dataSize = size == kSizeToEnd ? available : std::min<int64_t>(size, available);
      const WavFormat& w = out.format;
      if (w.channels() < 1 || w.channels() > 255 || w.rate() < 1 || w.rate() > kMaxRate) return out;
      out.status = kSourceReady;
      return out;
    }
    if (size >= 0x80000000u) return out;  // a negative size
    if (!skip(f, (int64_t{size} + 1) & ~int64_t{1}) || f.tell() > fileSize) return out;
  }
}

SourceRef OpenWavSource(const std::string& path) {
  File file;
  if (!file.open(path, File::Mode::Read)) return failedSource(kSourceCannotOpen);
  WavLayout layout = parseWavLayout(file);
  if (layout.status != kSourceReady) return failedSource(layout.status);
  const uint16_t tag = layout.format.effectiveTag();
  if (tag == kWaveFormatPcm || (tag == kWaveFormatFloat && (layout.format.bitsPerSample() == 32 ||
                                                            layout.format.bitsPerSample() == 64)))
    return makePcmWavSource(std::move(file), layout);
  // Any other format goes through the system's codecs (none natively: kSourceNoCodec).
  return makeCodecWavSource(std::move(file), layout, openWavDecoder(layout.format));
}

}  // namespace tv
