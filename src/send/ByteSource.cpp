#include "send/ByteSource.h"

#include "core/File.h"

namespace tv {

namespace {

class FileSource final : public IByteSource {
 public:
  explicit FileSource(const std::string& path) : file_(path, File::Mode::Read) {}
  bool ok() const { return file_.isOpen(); }
  int64_t size() override { return file_.size(); }
  long read(uint8_t* buffer, size_t length) override {
    const size_t n = file_.read(buffer, length);
    if (file_.failed()) return -1;
    return static_cast<long>(n);
  }

 private:
  File file_;
};

}  // namespace

std::unique_ptr<IByteSource> openFileSource(const std::string& path) {
  auto source = std::make_unique<FileSource>(path);
  if (!source->ok()) return nullptr;
  return source;
}

long readFull(IByteSource& source, uint8_t* buffer, size_t length) {
  size_t got = 0;
  while (got < length) {
    const long n = source.read(buffer + got, length - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

}  // namespace tv
