// Where an attachment's or an upload's bytes come from: the file on disk in the program, a source
// that fails half-way in the tests. A read error is told apart from the end of the file, so that a
// file cut short is never sent as if it were whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tv {

class IByteSource {
 public:
  virtual ~IByteSource() = default;
  virtual int64_t size() = 0;
  // Bytes read (fewer than asked only at the end), or −1 on a read error.
  virtual long read(uint8_t* buffer, size_t length) = 0;
};

// nullptr when the file cannot be opened for reading.
using ByteSourceOpener = std::function<std::unique_ptr<IByteSource>(const std::string& path)>;
std::unique_ptr<IByteSource> openFileSource(const std::string& path);

// Reads until `length` bytes are in or the source ends: the count, or −1 on a read error.
long readFull(IByteSource& source, uint8_t* buffer, size_t length);

}  // namespace tv
