// The sample codings of headerless audio: G.711 µ-law and A-law, 8-bit and 16-bit PCM, and the
// table of raw codecs shown in the raw-format dialog. Conversions run between the coded bytes and
// the internal scale (16-bit value × 16, full scale ±524288). Writers saturate instead of keeping
// low bits, so a value beyond full scale becomes full scale rather than a click of the other sign.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tv {

enum RawCodec : int32_t {
  kRawDialogic = 0,
  kRawULaw = 1,
  kRawALaw = 2,
  kRawPcm16LE = 3,
  kRawPcm8Unsigned = 4,
  kRawPcm8Signed = 5,
  kRawPcm16BE = 6,
};
constexpr int kRawCodecCount = 7;

// Codings only containers declare (AIFF, AIFF-C, AU): read, never offered for raw files nor written.
enum ContainerCoding : int32_t {
  kRawPcm24BE = 7,
  kRawPcm24LE = 8,
  kRawPcm32BE = 9,
  kRawPcm32LE = 10,
  kRawFloat32BE = 11,
  kRawFloat64BE = 12,
};

// Name shown in the raw-format dialog ("Dialogic ADPCM", "G711 uLaw", …); nullptr beyond the table.
const char* rawCodecName(int codec);
// The coding as the format line of the command-line tool names it ("PCM 24 bits", "float 32 bits",
// "µ-law", …); "?" for an unknown codec.
const char* sampleCodingName(int codec);
// Bytes per sample of the byte codings 1–12; 0 for Dialogic ADPCM (half a byte) and unknown codecs.
int rawCodecBytesPerSample(int codec);
// Largest magnitude a reader of the coding delivers.
int32_t rawCodecPeakBound(int codec);

// G.711 µ-law. Encoding uses the standard rounding of the segment-0 step (a half step of bias),
// which is what the usual 16-bit encoders produce; 0 encodes to 0xFF, 0xFF decodes to 0.
int32_t ulawToInternal(uint8_t code);
uint8_t internalToUlaw(int32_t value);

// G.711 A-law (bytes carry the 0x55 inversion); 0 encodes to 0xD5, 0xD5 decodes to +128.
int32_t alawToInternal(uint8_t code);
uint8_t internalToAlaw(int32_t value);


// Byte codings 1–12: `count` samples from `in` (count × bytes per sample bytes) to internal samples;
// codings 1–6 also back. Other codecs leave the output untouched.
void decodeRawSamples(int codec, const uint8_t* in, int32_t* out, size_t count);
void encodeRawSamples(int codec, const int32_t* in, uint8_t* out, size_t count);

}  // namespace tv
