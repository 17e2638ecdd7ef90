// Fuzzes the AU header reader: offsets and sizes are held to the file, rates and channel counts
// checked before use; any bytes give a status or samples, never a crash.
#include "formats/AuFormat.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = tvfuzz::writeInput(data, size, ".au");
  if (path.empty()) return 0;
  tv::SourceRef s = tv::OpenAuSource(path);
  if (s->status == 0) tvfuzz::exerciseSource(*s, size);
  return 0;
}
