/*
 * Writes a WAV in stages: create opens the file, writeHeader writes a header with the sizes given,
 * append adds audio after it and counts the bytes, and finish rewrites the header with sizes from
 * that count before closing. A header must exist before any append, and failed_ stays set once any
 * step fails.
 */
#include "formats/DecodedWavFile.h"

#include <cstring>
#include <vector>

namespace tv {

WavSizes finalWavSizes(uint16_t cbSize, int64_t dataBytes) {
  // For PCM the record is 18 bytes with cbSize 0, so 1000 audio bytes give a RIFF size of 1038:
  // the 46-byte header plus 1000, less 8.
  const int64_t riff = int64_t{cbSize} + dataBytes + 38;
  if (dataBytes < 0 || riff > int64_t{kWavSizeUnknown}) return {kWavSizeUnknown, kWavSizeUnknown};
  return {static_cast<uint32_t>(riff), static_cast<uint32_t>(dataBytes)};
}

bool DecodedWavFile::create(const std::string& path) {
  headerBytes_ = 0;
  dataBytes_ = 0;
  failed_ = !file_.open(path, File::Mode::CreateAlways);
  return !failed_;
}

bool DecodedWavFile::writeHeader(const WavFormat& format, uint32_t riffSize, uint32_t dataSize) {
  if (!file_.isOpen()) return false;
  format_ = format;
  const size_t record = format.recordSize();
  format_.setCbSize(static_cast<uint16_t>(record - kWavFormatHeaderSize));
  // A header of another length would overwrite audio already appended.
  if (headerBytes_ != 0 && headerBytes_ != 28 + record) {
    failed_ = true;
    return false;
  }
  std::vector<uint8_t> h(28 + record);
  std::memcpy(h.data(), "RIFF", 4);
  putLe32(&h[4], riffSize);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  putLe32(&h[16], static_cast<uint32_t>(record));
  std::memcpy(&h[20], format_.bytes.data(), record);
  std::memcpy(&h[20 + record], "data", 4);
  putLe32(&h[24 + record], dataSize);
  headerBytes_ = h.size();
  // Seeking back past the audio lets later appends continue where they stopped.
  if (!file_.seek(0) || !file_.write(h.data(), h.size()) || !file_.seek(static_cast<int64_t>(headerBytes_) + dataBytes_)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool DecodedWavFile::append(const void* data, size_t bytes) {
  if (!file_.isOpen() || headerBytes_ == 0 || failed_) return false;
  if (bytes == 0) return true;
  if (!file_.write(data, bytes)) {
    failed_ = true;
    return false;
  }
  dataBytes_ += static_cast<int64_t>(bytes);
  return true;
}

bool DecodedWavFile::finish() {
  if (!file_.isOpen()) return false;
  if (headerBytes_ == 0) failed_ = true;
  if (!failed_) {
    const WavSizes sizes = finalWavSizes(format_.cbSize(), dataBytes_);
    writeHeader(format_, sizes.riff, sizes.data);
  }
  // The file is closed even after a failure.
  if (!file_.close()) failed_ = true;
  return !failed_;
}

}  // namespace tv
