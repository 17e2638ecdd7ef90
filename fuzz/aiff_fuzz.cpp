// Fuzzes the AIFF chunk walker and its COMM/SSND handling: any bytes give a status or samples,
// never a crash, an overrun, or a length beyond what the file holds.
#include "formats/AiffFormat.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = tvfuzz::writeInput(data, size, ".aiff");
  if (path.empty()) return 0;
  tv::SourceRef s = tv::OpenAiffSource(path);
  if (s->status == 0) tvfuzz::exerciseSource(*s, size);
  return 0;
}
