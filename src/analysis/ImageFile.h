// Pictures written to files for scripts and checks: 32-bit pixels (0x00RRGGBB, top row first) as an
// 8-bit RGB PNG (deflate in stored blocks, so no compression library is needed) or as a 32-bit
// uncompressed BMP.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

enum class ImageFormat : uint8_t { Png, Bmp };

std::vector<uint8_t> encodePng(const std::vector<uint32_t>& pixels, int width, int height);
std::vector<uint8_t> encodeBmp(const std::vector<uint32_t>& pixels, int width, int height);
// False when the file cannot be written completely.
bool writeImageFile(const std::string& path, ImageFormat format, const std::vector<uint32_t>& pixels, int width,
                    int height);

}  // namespace tv
