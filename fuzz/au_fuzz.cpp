// Fuzzes the AU header reader: offsets and sizes are held to the file, rates and channel counts
// checked before use; any bytes give a status or samples, never a crash.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "formats/AuFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/tv-au-fuzz-" + std::to_string(getpid()) + ".au";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  tv::SourceRef s = tv::OpenAuSource(path);
  if (s->status == 0) {
    if (s->sampleRate < 1 || s->sampleRate > 196000 || s->channels == 0) __builtin_trap();
    if (s->length() < 0 || static_cast<uint64_t>(s->length()) * s->channels > size) __builtin_trap();
    std::vector<int32_t> buffer(static_cast<size_t>(1000) * s->channels);
    s->seek(-3);
    for (int i = 0; i < 4 && s->position() < s->length(); ++i) s->read(buffer.data(), 1000);
    s->seek(s->length() - 1);
    s->read(buffer.data(), 10);
  }
  return 0;
}
