// Placeholder until the codec-backed WAV sink lands: an unusable sink.
#include "formats/WavWriter.h"

namespace tv {

SinkRef makeAcmWavSink(const WavFormat& format, const std::string& path) { return SinkRef(); }

}  // namespace tv
