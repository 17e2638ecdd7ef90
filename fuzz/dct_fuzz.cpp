// Fuzzes the DCT dictation header walk and the copy of its embedded WAV: any bytes give a message or
// a WAV that lies within the file, never a crash, an overrun or a copy beyond the end.
#include "core/File.h"
#include "formats/DctFormat.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = tvfuzz::writeInput(data, size, ".dct");
  if (path.empty()) return 0;
  {
    tv::File file;
    if (!file.open(path, tv::File::Mode::Read)) return 0;
    const tv::DctLayout layout = tv::parseDctLayout(file);
    if (layout.valid) {
      if (layout.audioOffset < 0 || layout.audioSize < 0 || layout.audioOffset + layout.audioSize > static_cast<int64_t>(size))
        __builtin_trap();
    } else if (layout.message.empty()) {
      __builtin_trap();
    }
  }
  static const std::string out = path + ".wav";
  tv::HeadlessProgress progress;
  std::string error;
  const tv::TaskResult result = tv::ExtractDct(path, out, progress, &error);
  if (result == tv::TaskResult::Failed && error.empty()) __builtin_trap();
  if (result == tv::TaskResult::Done) {
    tv::File wav;
    if (!wav.open(out, tv::File::Mode::Read) || wav.size() > static_cast<int64_t>(size)) __builtin_trap();
  }
  return 0;
}
