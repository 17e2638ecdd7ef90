// The little-endian byte layout shared by project files and bookmark side files: bytes, int32s and
// texts (version 2: a length byte, or 255 and an int32 length, then UTF-8; version 1: 260 bytes of
// NUL-terminated ANSI). The reader never trusts a length: every count is checked against the bytes
// that remain, so a damaged file ends in a clean failure instead of a huge allocation or a read
// past its end.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/File.h"

namespace tv {

// Longest text, in bytes, that a reader takes: 259 characters of up to four UTF-8 bytes each.
constexpr int32_t kMaxMarkTextBytes = 259 * 4;
// Bytes of a version-1 text field.
constexpr int32_t kV1TextBytes = 260;

// Whole, well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);
// Number of characters (code points) of valid UTF-8.
size_t utf8Characters(std::string_view text);
// Lower case for comparing names without regard to case as Windows does for file names: ASCII,
// Latin-1 and Latin Extended-A letters ("É" and "é" compare equal); other characters unchanged.
std::string foldCase(std::string_view utf8);
// Windows-1252 → UTF-8 (the five undefined codes become U+FFFD).
std::string cp1252ToUtf8(std::string_view text);

// Collects bytes in memory (side files) or streams them into a file through a buffer (projects).
class ByteWriter {
 public:
  ByteWriter() = default;                      // into bytes()
  explicit ByteWriter(File& file) : file_(&file) {}
  ~ByteWriter() { flush(); }
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  void byte(uint8_t v) { buf_.push_back(static_cast<char>(v)); spill(); }
  void int32(int32_t v);
  void text(std::string_view utf8);  // whole, with its version-2 length prefix
  void raw(const void* data, size_t n);
  // Interleaved samples as little-endian int32s.
  void samples(const int32_t* v, size_t count);

  bool flush();  // file mode: writes what is buffered; false once any write failed
  bool failed() const { return failed_; }
  const std::string& bytes() const { return buf_; }

 private:
  void spill() { if (file_ && buf_.size() >= kSpill) flush(); }
  static constexpr size_t kSpill = 1 << 16;
  File* file_ = nullptr;
  std::string buf_;
  bool failed_ = false;
};

// Reads from memory or from a file, never past `limit` bytes. A read beyond the end, or a length
// that does not fit what remains, sets failed() and returns zeros / empty texts from then on.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : mem_(bytes), remaining_(static_cast<int64_t>(bytes.size())) {}
  ByteReader(File& file, int64_t size) : file_(&file), remaining_(size) {}

  uint8_t byte();
  int32_t int32();
  // A version-2 text; invalid UTF-8 or a length over kMaxMarkTextBytes fails the reader.
  std::string text();
  // A version-1 text: 260 bytes, the text ending at the first NUL (the last byte is taken as one),
  // converted from Windows-1252 to UTF-8.
  std::string textV1();
  bool skip(int64_t n);
  // Interleaved samples, little-endian int32s; false (and failed) when fewer bytes remain.
  bool samples(int32_t* out, size_t count);
  bool read(void* out, size_t n);

  int64_t remaining() const { return remaining_; }
  bool failed() const { return failed_; }
  void fail() { failed_ = true; }

 private:
  std::string_view mem_;
  File* file_ = nullptr;
  int64_t remaining_ = 0;
  bool failed_ = false;
  std::vector<uint8_t> scratch_;
};

}  // namespace tv
