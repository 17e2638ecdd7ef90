// A small RAII file handle with 64-bit offsets over the C runtime, shared by the store and the
// format readers and writers. Paths are UTF-8 (converted to UTF-16 on Windows). Files opened for
// reading allow other readers and writers, as the block store and the loaders require. Handles are
// never inherited by child processes (an encoder holding a block file would block its deletion).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tv {

class File {
 public:
  enum class Mode {
    Read,          // existing file, read only
    CreateAlways,  // new or emptied file, read and write
    OpenAlways,    // existing file kept, or created; read and write
    Update,        // existing file only (never created), read and write
  };

  File() = default;
  File(const std::string& path, Mode mode) { open(path, mode); }
  ~File() { close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : f_(other.f_), failed_(other.failed_) { other.f_ = nullptr; }
  File& operator=(File&& other) noexcept;

  bool open(const std::string& path, Mode mode);
  bool close();  // false if buffered data could not be written
  bool isOpen() const { return f_ != nullptr; }
  // Sets the size of the write-behind buffer (64 KiB by default); only right after open, before
  // any read or write. A stream of large sequential writes takes fewer, larger system calls.
  bool setBufferSize(size_t bytes);

  // Bytes read; fewer at the end of the file. A read error (not the end) also sets failed().
  size_t read(void* buffer, size_t bytes);
  bool write(const void* buffer, size_t bytes);  // false on a short write
  bool seek(int64_t offset);
  int64_t tell();
  int64_t size();
  bool truncate(int64_t size);
  bool flush();

  // True once any read, write, flush or truncate has failed since opening.
  bool failed() const { return failed_; }

 private:
  std::FILE* f_ = nullptr;
  bool failed_ = false;
};

// Removes a file; a file that is already gone is not an error.
bool removeFile(const std::string& path);
bool fileExists(const std::string& path);

}  // namespace tv
