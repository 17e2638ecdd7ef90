// The built-in MP3 reader: a SampleSource that decodes MPEG audio layer III (MPEG-1, MPEG-2 and
// MPEG-2.5) frame by frame. Rate and channel count come from the first frame (mono for channel
// mode 3, else stereo). A file whose LAME tag gives the encoder delay and padding delivers exactly
// the encoder's input (gapless); otherwise the length is the one the stream announces (see
// Mp3Framing.h), with silence past the decoded audio. peakBound is 2097152. kSourceCannotOpen:
// the file could not be opened; kSourceInvalidFormat: no frame was found.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/SampleStream.h"

namespace tv {

SourceRef OpenMp3Source(const std::string& path);
// The same over bytes in memory.
SourceRef OpenMp3SourceFromMemory(std::vector<uint8_t> bytes);

}  // namespace tv
