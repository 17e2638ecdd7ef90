// Fuzzes the MP3 reader over bytes in memory: framing (ID3v2, sync, VBR headers), side information,
// scale factors, Huffman data, the bit reservoir and the filter banks. Any bytes must give a status
// or samples within peakBound, never a crash or an overrun, and a length bounded by what the bytes
// can hold.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/mp3/Mp3Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tv::SourceRef s = tv::OpenMp3SourceFromMemory(std::vector<uint8_t>(data, data + size));
  if (s->status != 0) return 0;
  // The shortest frame is 24 bytes (8 kbit/s at 24 kHz) and holds 576 samples; one more for the
  // rounding of the length rule.
  if (static_cast<uint64_t>(s->length()) > (size / 24 + 2) * 1152) __builtin_trap();
  std::vector<int32_t> buffer(static_cast<size_t>(4096) * s->channels);
  // Read at most a bounded amount: lengths capped by the file size can still be long silence.
  for (int i = 0; i < 64 && s->position() < s->length(); ++i) {
    s->read(buffer.data(), 4096);
    for (int32_t v : buffer)
      if (std::abs(v) > s->peakBound) __builtin_trap();
  }
  s->seek(s->length() / 3);
  s->read(buffer.data(), 1000);
  s->seek(-5);
  s->read(buffer.data(), 10);
  return 0;
}
