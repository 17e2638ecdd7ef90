#include "analysis/ImageFile.h"

#include <algorithm>
#include <array>

#include "core/File.h"

namespace tv {

namespace {

void putBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void putLittle(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t crc32(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  putBig32(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  putBig32(out, crc32(&out[typeAt], data.size() + 4));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    out.push_back(last ? 1 : 0);
    putLittle(out, static_cast<uint32_t>(n), 2);
    putLittle(out, static_cast<uint32_t>(~n & 0xFFFF), 2);
    out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putBig32(out, b << 16 | a);
  return out;
}

}  // namespace

std::vector<uint8_t> encodePng(const std::vector<uint32_t>& pixels, int width, int height) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) return {};
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putBig32(header, static_cast<uint32_t>(width));
  putBig32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  putChunk(out, "IHDR", header);
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      raw.insert(raw.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
    }
  }
  putChunk(out, "IDAT", storedZlib(raw));
  putChunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> encodeBmp(const std::vector<uint32_t>& pixels, int width, int height) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) return {};
  const uint32_t imageBytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
  std::vector<uint8_t> out = {'B', 'M'};
  putLittle(out, 54 + imageBytes, 4);
  putLittle(out, 0, 4);
  putLittle(out, 54, 4);
  putLittle(out, 40, 4);  // BITMAPINFOHEADER
  putLittle(out, static_cast<uint32_t>(width), 4);
  putLittle(out, static_cast<uint32_t>(height), 4);  // positive: bottom row first
  putLittle(out, 1, 2);
  putLittle(out, 32, 2);
  putLittle(out, 0, 4);  // BI_RGB
  putLittle(out, imageBytes, 4);
  putLittle(out, 2835, 4);  // 72 dpi
  putLittle(out, 2835, 4);
  putLittle(out, 0, 4);
  putLittle(out, 0, 4);
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) putLittle(out, pixels[static_cast<size_t>(y) * width + x], 4);
  return out;
}

bool writeImageFile(const std::string& path, ImageFormat format, const std::vector<uint32_t>& pixels, int width,
                    int height) {
  const std::vector<uint8_t> bytes =
      format == ImageFormat::Png ? encodePng(pixels, width, height) : encodeBmp(pixels, width, height);
  if (bytes.empty()) return false;
  File file;
  if (!file.open(path, File::Mode::CreateAlways)) return false;
  const bool written = file.write(bytes.data(), bytes.size());
  return file.close() && written;
}

}  // namespace tv
