// WAV sources and sinks for compressed formats, over a conversion stream to and from 16-bit PCM.
#pragma once
#include <memory>
#include <string>

#include "formats/WavCodec.h"
#include "formats/WavReader.h"
#include "store/SampleStream.h"

namespace tv {

// Decodes the data of `layout` through `codec` (null: kSourceNoCodec).
SourceRef makeCodecWavSource(File file, const WavLayout& layout, std::unique_ptr<IWavCodec> codec);

// Encodes 16-bit PCM into `format` through `codec` (null: an unusable sink).
SinkRef makeCodecWavSink(const WavFormat& format, const std::string& path, std::unique_ptr<IWavCodec> codec);

}  // namespace tv
