// The program's own readers and writers, chosen by a file's extension through its row in the format
// table (FormatTable.h): the command-line tool's reading and writing, and the one place that opens
// a built-in reader, which the load dispatcher also uses.
#pragma once
#include <cstdint>
#include <string>

#include "formats/FormatTable.h"
#include "formats/RawFormat.h"
#include "store/SampleStream.h"

namespace tv {

struct AudioFileOptions {
  // WAV sample format to write: "pcm8", "pcm16", "pcm24", "pcm32", "float32".
  std::string wavFormat = "pcm16";
  // Raw and telephony files: codec number of the raw codec table (-1: the format's default),
  // and for headerless input the rate and channel count (0: the stored raw settings).
  int codec = -1;
  int32_t rawRate = 0;
  int rawChannels = 0;
};

// True when the program reads the path's format itself (no decoder program or system decoder).
bool isReadByProgram(const std::string& path);

// Opens built-in reader `way` (isBuiltInReader) on `path`; `raw` is what the raw and VOX readers
// take. Any other way gives a source with status kSourceInvalidFormat.
SourceRef openBuiltInReader(LoadWay way, const std::string& path, const RawSettings& raw);

// Opens a reader; an unusable file gives a source with a non-zero status (see sourceStatusMessage).
SourceRef openAudioSource(const std::string& path, const AudioFileOptions& options = {});

// Creates a writer for the path's format at the given rate and channel count; a sink whose file
// cannot be created is unusable (status bit 0). Formats that cannot be written give a NullSink.
SinkRef createAudioSink(const std::string& path, int32_t rate, int channels, const AudioFileOptions& options = {});

// A short description of the file's stored format ("WAV PCM 16 bits", "AIFF-C float 32 bits (fl32)",
// "AU encodage 23", …) for `trelvox-cli info` and the message naming an unsupported coding.
std::string describeAudioFormat(const std::string& path);

// The message shown when a reader reports `status` for `path`.
std::string sourceStatusMessage(SourceStatus status, const std::string& path);

}  // namespace tv
