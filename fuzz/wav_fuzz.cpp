// Fuzzes the WAV chunk walker and the PCM/float reader: any bytes must give a status or samples,
// never a crash, an overrun or a length beyond what the file holds.
#include "formats/WavReader.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = tvfuzz::writeInput(data, size, ".wav");
  if (path.empty()) return 0;
  tv::SourceRef s = tv::OpenWavSource(path);
  if (s->status == 0) tvfuzz::exerciseSource(*s, size);
  return 0;
}
