// Where the MP3 reader gets its bytes: a file, or a buffer in memory (tests, fuzzing), read through
// a window that serves small random reads from large blocks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv::mp3 {

class ByteInput {
 public:
  virtual ~ByteInput() = default;
  virtual int64_t size() = 0;
  // Reads up to n bytes at pos; returns how many were read.
  virtual size_t readAt(int64_t pos, uint8_t* buffer, size_t n) = 0;
};

// nullptr when the file cannot be opened.
std::unique_ptr<ByteInput> openFileInput(const std::string& path);
std::unique_ptr<ByteInput> memoryInput(std::vector<uint8_t> bytes);

class ByteWindow {
 public:
  static constexpr int kMaxView = 4096;
  // Serves bytes of `input` below `limit` only.
  ByteWindow(ByteInput& input, int64_t limit);
  // n (≤ kMaxView) bytes at pos, or nullptr when they do not all lie below the limit. The pointer
  // stays valid until the next call.
  const uint8_t* view(int64_t pos, int n);
  int64_t limit() const { return limit_; }

 private:
  ByteInput& input_;
  int64_t limit_;
  std::vector<uint8_t> block_;
  int64_t blockStart_ = 0;
  int64_t blockBytes_ = 0;
};

}  // namespace tv::mp3
