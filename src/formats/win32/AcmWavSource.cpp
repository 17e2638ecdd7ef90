// Placeholder until the codec-backed WAV source lands: reports "no codec".
#include "formats/WavReader.h"

namespace tv {

SourceRef makeAcmWavSource(File file, const WavLayout& layout) { return failedSource(kSourceNoCodec); }

}  // namespace tv
