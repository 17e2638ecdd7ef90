// Fuzzes the headerless readers (every raw codec, Dialogic ADPCM included) with arbitrary bytes and
// settings taken from the input, with reads of odd sizes and seeks in between.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "formats/RawFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static const std::string path = "/tmp/tv-raw-fuzz-" + std::to_string(getpid()) + ".raw";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 3, 1, size - 3, f);
  std::fclose(f);
  tv::RawSettings raw;
  raw.codec = data[0] % 9 - 1;  // −1 … 7: two codecs outside the table
  raw.channels = static_cast<uint8_t>(data[1] % 3 + 1);
  raw.sampleRate = 8000;
  tv::SourceRef s = tv::OpenRawSource(path, raw);
  if (s->status != 0) return 0;
  if (static_cast<uint64_t>(s->length()) * s->channels > 2 * (size - 3)) __builtin_trap();
  std::vector<int32_t> buffer(static_cast<size_t>(2000) * s->channels);
  const int32_t step = data[2] % 200 + 1;
  s->seek(-static_cast<int32_t>(data[2] % 5));
  for (int i = 0; i < 20 && s->position() < s->length(); ++i) {
    s->read(buffer.data(), step);
    for (size_t k = 0; k < static_cast<size_t>(step) * s->channels; ++k)
      if (buffer[k] > s->peakBound || buffer[k] < -s->peakBound - 16) __builtin_trap();
  }
  s->seek(s->length() / 3 + 1);
  s->read(buffer.data(), 1999);
  return 0;
}
