// Fuzzes the GSM 06.10 decoder with arbitrary frames (any signature, any parameter bits, lags
// outside 40…120), through the file reader with reads and seeks.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "formats/GsmFormat.h"
#include "formats/gsm/Gsm610.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/tv-gsm-fuzz-" + std::to_string(getpid()) + ".gsm";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  tv::SourceRef s = tv::OpenGsmSource(path);
  if (s->status != 0) __builtin_trap();
  if (s->length() != static_cast<int32_t>(size / 33 * 160)) __builtin_trap();
  std::vector<int32_t> buffer(1000);
  for (int i = 0; i < 3 && s->position() < s->length(); ++i) {
    s->read(buffer.data(), 1000);
    for (int32_t v : buffer)
      if (v > s->peakBound || v < -s->peakBound) __builtin_trap();
  }
  s->seek(s->length() / 2 + 7);
  s->read(buffer.data(), 300);

  // The encoder on the same bytes taken as samples must stay within its arithmetic.
  if (size >= 320) {
    tv::gsm::Encoder enc;
    int16_t in[160];
    uint8_t out[33];
    for (size_t at = 0; at + 320 <= size; at += 320) {
      for (int i = 0; i < 160; ++i) in[i] = static_cast<int16_t>(data[at + 2 * i] | (data[at + 2 * i + 1] << 8));
      enc.encode(in, out);
      if ((out[0] >> 4) != 0xD) __builtin_trap();
    }
  }
  return 0;
}
