// Fuzzes the WAV chunk walker and the PCM/float reader: any bytes must give a status or samples,
// never a crash, an overrun or a length beyond what the file holds.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "formats/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/tv-wav-fuzz-" + std::to_string(getpid()) + ".wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  tv::SourceRef s = tv::OpenWavSource(path);
  if (s->status == 0) {
    // A frame is at least one byte per channel: the length can never exceed the file.
    if (static_cast<uint64_t>(s->length()) * s->channels > size) __builtin_trap();
    std::vector<int32_t> buffer(static_cast<size_t>(1000) * s->channels);
    s->seek(-3);
    for (int i = 0; i < 4 && s->position() < s->length(); ++i) s->read(buffer.data(), 1000);
    s->seek(s->length() - 1);
    s->read(buffer.data(), 10);
  }
  return 0;
}
