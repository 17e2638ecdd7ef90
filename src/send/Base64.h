// Base64 of RFC 2045 (standard alphabet, "=" padding) for mail: attachments go out as lines of 76
// characters (57 bytes each), AUTH LOGIN answers as one unbroken line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tv {

constexpr size_t kBase64LineBytes = 57;  // bytes per 76-character line

// The whole of `bytes` on one line, without a line end.
std::string base64(const uint8_t* bytes, size_t length);
inline std::string base64(const std::string& text) {
  return base64(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
// Lines of at most 76 characters, each ended by "\r\n" (nothing for no bytes).
std::string base64Lines(const uint8_t* bytes, size_t length);

}  // namespace tv
