// Sun AU files: µ-law, A-law, 8-, 16-, 24- and 32-bit PCM, 32- and 64-bit float read, 16-bit
// big-endian written.
#pragma once
#include <cstdint>
#include <string>

#include "store/SampleStream.h"

namespace tv {

// Reader: kSourceCannotOpen when the file cannot be opened, kSourceInvalidFormat for a short
// header, a wrong magic or an impossible rate or channel count, kSourceNoCodec for an encoding
// other than 1 to 7 and 27.
SourceRef OpenAuSource(const std::string& path);
// "AU PCM 24 bits", "AU float 32 bits", "AU encodage 23", … ("AU" when the header is unreadable).
std::string describeAuFormat(const std::string& path);
SinkRef CreateAuSink(const std::string& path, int32_t rate, int channels);

}  // namespace tv
