// Reading WAV files: the RIFF walker, and sources for PCM (8, 16, 24, 32 bits) and IEEE float
// (32, 64 bits, plain or extensible). Other format tags are decoded by the system's codecs
// (CodecWavSource); natively there are none and they report "no codec" (kSourceNoCodec).
#pragma once
#include <cstdint>
#include <string>

#include "core/File.h"
#include "formats/WavFormat.h"
#include "store/SampleStream.h"

namespace tv {

struct WavLayout {
  SourceStatus status = kSourceInvalidFormat;  // kSourceReady when the file can be read
  WavFormat format;
  uint32_t fmtSize = 0;       // size of the "fmt " chunk as declared
  int64_t dataOffset = 0;     // file offset of the first data byte
  int64_t dataSize = 0;       // data bytes, never beyond what the file holds
  uint32_t declaredDataSize = 0;
};

// Walks the chunks of an open file up to the "data" chunk and checks the format.
WavLayout parseWavLayout(File& file);

// Opens a WAV file; never returns nothing: a file that cannot be used gives a source whose status
// is 3 (corrupt), 4 (cannot be opened) or 5 (no codec for its format).
SourceRef OpenWavSource(const std::string& path);

// Sources over an already parsed layout (the file moves into the source).
SourceRef makePcmWavSource(File file, const WavLayout& layout);

}  // namespace tv
