/*
 * Supplies bytes from a file or from a vector behind one interface, and ByteWindow serves small
 * views from a cached block. The block holds up to kBlockBytes and starts at the position that
 * missed; later views inside it are answered without reading. Each pointer returned by view lives
 * only until the next refill.
 */
#include "formats/mp3/Mp3ByteInput.h"

#include <algorithm>
#include <cstring>

#include "core/File.h"

namespace tv::mp3 {

namespace {

class FileInput final : public ByteInput {
 public:
  // A size of −1 marks a file that did not open, so isOpen fails and readAt returns 0.
  explicit FileInput(const std::string& path) : file_(path, File::Mode::Read) { size_ = file_.isOpen() ? file_.size() : -1; }
  bool isOpen() const { return file_.isOpen() && size_ >= 0; }
  int64_t size() override { return size_; }
  size_t readAt(int64_t pos, uint8_t* buffer, size_t n) override {
    if (pos < 0 || pos >= size_ || !file_.seek(pos)) return 0;
    return file_.read(buffer, n);
  }

 private:
  File file_;
  int64_t size_ = -1;
};

class MemoryInput final : public ByteInput {
 public:
  explicit MemoryInput(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t size() override { return static_cast<int64_t>(bytes_.size()); }
  size_t readAt(int64_t pos, uint8_t* buffer, size_t n) override {
    if (pos < 0 || pos >= size()) return 0;
    // Clamps the copy to the bytes that are left. Example: with 16 bytes, pos 10 and n 8, count is
    // 6.
    const size_t count = std::min(n, static_cast<size_t>(size() - pos));
    std::memcpy(buffer, bytes_.data() + pos, count);
    return count;
  }

 private:
  std::vector<uint8_t> bytes_;
};

constexpr int64_t kBlockBytes = 1 << 16;

}  // namespace

std::unique_ptr<ByteInput> openFileInput(const std::string& path) {
  auto input = std::make_unique<FileInput>(path);
  if (!input->isOpen()) return nullptr;
  return input;
}

std::unique_ptr<ByteInput> memoryInput(std::vector<uint8_t> bytes) { return std::make_unique<MemoryInput>(std::move(bytes)); }

ByteWindow::ByteWindow(ByteInput& input, int64_t limit)
    : input_(input), limit_(std::max<int64_t>(0, std::min(limit, input.size()))), block_(kBlockBytes) {}

const uint8_t* ByteWindow::view(int64_t pos, int n) {
  // Compares pos with limit_ − n so pos + n is never formed. Example: with limit 100 and n 10, pos
  // may go up to 90.
  if (n < 0 || n > kMaxView || pos < 0 || pos > limit_ - n) return nullptr;
  if (pos >= blockStart_ && pos + n <= blockStart_ + blockBytes_) return block_.data() + (pos - blockStart_);
  // The refill starts at pos itself, so any view of up to kMaxView bytes fits in the block when
  // the data is there.
  const size_t want = static_cast<size_t>(std::min<int64_t>(kBlockBytes, limit_ - pos));
  blockStart_ = pos;
  blockBytes_ = static_cast<int64_t>(input_.readAt(pos, block_.data(), want));
  // A short read leaves too few bytes, so the view fails.
  if (blockBytes_ < n) return nullptr;
  return block_.data();
}

}  // namespace tv::mp3
