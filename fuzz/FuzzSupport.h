// Shared by the file-reader fuzz targets: the input goes to a file (readers open paths), and an
// opened source is exercised through the calls a document makes on it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "store/SampleStream.h"

namespace tvfuzz {

// Writes the bytes to this process's scratch file with the given extension; "" on failure.
inline std::string writeInput(const uint8_t* data, size_t size, const char* extension) {
  const std::string path = "/tmp/tv-fuzz-" + std::to_string(getpid()) + extension;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

// A usable source must have a sane format and no more frames than the file can hold (a frame takes
// at least one byte per channel); reading before, across and after its data must be safe.
inline void exerciseSource(tv::SampleSource& s, size_t fileSize) {
  if (s.sampleRate < 1 || s.sampleRate > 196000 || s.channels == 0) __builtin_trap();
  if (s.length() < 0 || static_cast<uint64_t>(s.length()) * s.channels > fileSize) __builtin_trap();
  std::vector<int32_t> buffer(static_cast<size_t>(1000) * s.channels);
  s.seek(-3);
  for (int i = 0; i < 4 && s.position() < s.length(); ++i) s.read(buffer.data(), 1000);
  s.seek(s.length() - 1);
  s.read(buffer.data(), 10);
}

}  // namespace tvfuzz
