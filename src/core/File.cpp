#include "core/File.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tv {

namespace {

std::filesystem::path toNativePath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    f_ = other.f_;
    failed_ = other.failed_;
    other.f_ = nullptr;
  }
  return *this;
}

bool File::open(const std::string& path, Mode mode) {
  close();
  failed_ = false;
  std::filesystem::path p = toNativePath(path);
#ifdef _WIN32
  // "N": not inherited by child processes.
  const wchar_t* m = mode == Mode::Read ? L"rbN" : (mode == Mode::CreateAlways ? L"w+bN" : L"r+bN");  // Update: r+
  f_ = _wfopen(p.c_str(), m);
  if (!f_ && mode == Mode::OpenAlways) f_ = _wfopen(p.c_str(), L"w+bN");
#else
  // "e": close-on-exec, so child processes never hold the file.
  const char* m = mode == Mode::Read ? "rbe" : (mode == Mode::CreateAlways ? "w+be" : "r+be");  // Update: r+
  f_ = std::fopen(p.c_str(), m);
  if (!f_ && mode == Mode::OpenAlways) f_ = std::fopen(p.c_str(), "w+be");
#endif
  if (f_) std::setvbuf(f_, nullptr, _IOFBF, 1 << 16);
  return f_ != nullptr;
}

bool File::setBufferSize(size_t bytes) {
  return f_ && bytes >= 2 && std::setvbuf(f_, nullptr, _IOFBF, bytes) == 0;
}

bool File::close() {
  if (!f_) return !failed_;
  if (std::fclose(f_) != 0) failed_ = true;
  f_ = nullptr;
  return !failed_;
}

size_t File::read(void* buffer, size_t bytes) {
  if (!f_ || bytes == 0) return 0;
  size_t got = std::fread(buffer, 1, bytes, f_);
  if (got < bytes && std::ferror(f_)) {
    failed_ = true;
    std::clearerr(f_);
  }
  return got;
}

bool File::write(const void* buffer, size_t bytes) {
  if (!f_) return false;
  if (bytes == 0) return true;
  if (std::fwrite(buffer, 1, bytes, f_) != bytes) failed_ = true;
  return !failed_;
}

bool File::seek(int64_t offset) {
  if (!f_ || offset < 0) return false;
#ifdef _WIN32
  return _fseeki64(f_, offset, SEEK_SET) == 0;
#else
  return fseeko(f_, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

int64_t File::tell() {
  if (!f_) return -1;
#ifdef _WIN32
  return _ftelli64(f_);
#else
  return static_cast<int64_t>(ftello(f_));
#endif
}

int64_t File::size() {
  if (!f_) return -1;
  int64_t here = tell();
#ifdef _WIN32
  if (_fseeki64(f_, 0, SEEK_END) != 0) return -1;
  int64_t end = _ftelli64(f_);
  _fseeki64(f_, here, SEEK_SET);
#else
  if (fseeko(f_, 0, SEEK_END) != 0) return -1;
  int64_t end = static_cast<int64_t>(ftello(f_));
  fseeko(f_, static_cast<off_t>(here), SEEK_SET);
#endif
  return end;
}

bool File::flush() {
  if (!f_) return false;
  if (std::fflush(f_) != 0) failed_ = true;
  return !failed_;
}

bool File::truncate(int64_t size) {
  if (!f_ || !flush()) return false;
#ifdef _WIN32
  bool ok = _chsize_s(_fileno(f_), size) == 0;
#else
  bool ok = ftruncate(fileno(f_), static_cast<off_t>(size)) == 0;
#endif
  if (!ok) failed_ = true;
  return ok;
}

bool removeFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(toNativePath(path), ec);
  return !ec;
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(toNativePath(path), ec);
}

}  // namespace tv
