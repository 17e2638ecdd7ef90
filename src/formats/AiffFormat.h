// AIFF and AIFF-C files: 8- to 32-bit integer samples (big-endian, or little-endian "sowt"), 32- and
// 64-bit float, µ-law and A-law read; 16-bit big-endian AIFF written.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "store/SampleStream.h"

namespace tv {

// What the header walk finds: COMM's fields and where SSND's audio lies. valid is false when the
// FORM/AIFF or FORM/AIFC header, the COMM chunk or the SSND chunk is missing, or COMM is short or
// names an impossible rate or channel count.
struct AiffLayout {
  bool valid = false;
  bool compressed = false;  // AIFF-C
  int32_t rate = 0;
  int channels = 0;
  int bits = 0;
  uint8_t compression[4] = {'N', 'O', 'N', 'E'};
  int64_t ssndStart = 0;
  int64_t ssndSize = -1;
};
class File;
AiffLayout parseAiffLayout(File& file);
// The sample coding of the raw codec numbers (RawCodecs.h) the layout's audio is read with; -1 for
// a coding this reader does not support (a compression type such as "ima4", more than 32 bits).
int aiffCodingOf(const AiffLayout& layout);
// "AIFF PCM 16 bits", "AIFF-C PCM 16 bits petit-boutiste (sowt)", "AIFF-C \"ima4\"", … for the
// format line of the command-line tool and the message naming an unsupported coding.
std::string describeAiffFormat(const std::string& path);

// Reader: kSourceCannotOpen when the file cannot be opened, kSourceInvalidFormat when the layout
// is not valid, kSourceNoCodec for a coding aiffCodingOf does not support.
SourceRef OpenAiffSource(const std::string& path);
SinkRef CreateAiffSink(const std::string& path, int32_t rate, int channels);

// The sample rate held in an 80-bit IEEE extended number, rounded to the nearest integer; nullopt
// when it is not a whole rate between 1 and 196000 Hz after rounding (negative, zero, huge, NaN).
std::optional<int32_t> aiffRateFromExtended(const uint8_t bytes[10]);
// The 80-bit extended form of a rate, as the writer stores it.
void aiffRateToExtended(int32_t rate, uint8_t bytes[10]);

constexpr int32_t kMaxFileRate = 196000;

}  // namespace tv
