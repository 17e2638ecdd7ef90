// Writing WAV files: PCM 8/16/24/32 bits and 32-bit float with the program's 46-byte header; on
// Windows any other format through the system's codecs. The header carries provisional sizes
// (0xFFFFFFFF) until the sink is finished, so an interrupted save stays readable to the end.
#pragma once
#include <cstdint>
#include <string>

#include "formats/WavFormat.h"
#include "store/SampleStream.h"

namespace tv {

// Tag 1 gives a PCM sink, tag 3 a float sink; any other tag the codec sink (Windows only; natively
// an unusable sink).
SinkRef CreateWavSink(const WavFormat& format, const std::string& path);

// bits up to 8 → 8-bit unsigned, 9–16 → 16-bit, 17–24 → 24-bit, more → 32-bit.
SinkRef CreatePcmWavSink(const std::string& path, int32_t rate, int channels, int bits);

// By name: "pcm8", "pcm16", "pcm24", "pcm32", "float32"; an unknown name gives an unusable sink.
SinkRef CreateWavSinkNamed(const std::string& path, int32_t rate, int channels, const std::string& name);

// The 46-byte header the PCM sink writes (sizes as given).
void buildPcmWavHeader(uint8_t out[46], const WavFormat& format, uint32_t riffSize, uint32_t dataSize);


}  // namespace tv
