#include "formats/RawCodecs.h"

#include <bit>

#include "core/Int.h"
#include "formats/ByteOrder.h"
#include "formats/SampleCodecs.h"
#include "store/SampleStream.h"

namespace tv {

namespace {

const char* const kCodecNames[kRawCodecCount] = {
    "Dialogic ADPCM", "G711 uLaw", "G711 aLaw", "16 bit PCM (LE)", "8 bit unsigned", "8 bit signed", "16 bit PCM (BE)",
};

// A-law segment bases (decoded value of mantissa 0, half a step up), steps and thresholds,
// internal scale.
constexpr int32_t kAlawBase[8] = {128, 4224, 8448, 16896, 33792, 67584, 135168, 270336};
constexpr int32_t kAlawStep[8] = {256, 256, 512, 1024, 2048, 4096, 8192, 16384};
constexpr int32_t kAlawThreshold[8] = {0, 4096, 8192, 16384, 32768, 65536, 131072, 262144};

// µ-law works on the magnitude biased by 2112 (132 on the 16-bit scale): segment i then starts at
// 4096 × 2^(i-1) and its mantissa is the next four bits below the leading one.
constexpr int32_t kUlawBias = 2112;

}  // namespace

const char* rawCodecName(int codec) { return codec >= 0 && codec < kRawCodecCount ? kCodecNames[codec] : nullptr; }

const char* sampleCodingName(int codec) {
  switch (codec) {
    case kRawDialogic: return "Dialogic ADPCM";
    case kRawULaw: return "µ-law";
    case kRawALaw: return "A-law";
    case kRawPcm16LE: return "PCM 16 bits petit-boutiste";
    case kRawPcm8Unsigned: return "PCM 8 bits non signé";
    case kRawPcm8Signed: return "PCM 8 bits";
    case kRawPcm16BE: return "PCM 16 bits";
    case kRawPcm24BE: return "PCM 24 bits";
    case kRawPcm24LE: return "PCM 24 bits petit-boutiste";
    case kRawPcm32BE: return "PCM 32 bits";
    case kRawPcm32LE: return "PCM 32 bits petit-boutiste";
    case kRawFloat32BE: return "float 32 bits";
    case kRawFloat64BE: return "float 64 bits";
    default: return "?";
  }
}

int rawCodecBytesPerSample(int codec) {
  switch (codec) {
    case kRawULaw:
    case kRawALaw:
    case kRawPcm8Unsigned:
    case kRawPcm8Signed: return 1;
    case kRawPcm16LE:
    case kRawPcm16BE: return 2;
    case kRawPcm24BE:
    case kRawPcm24LE: return 3;
    case kRawPcm32BE:
    case kRawPcm32LE:
    case kRawFloat32BE: return 4;
    case kRawFloat64BE: return 8;
    default: return 0;
  }
}

int32_t rawCodecPeakBound(int codec) {
  switch (codec) {
    case kRawDialogic: return 0x200000;
    case kRawULaw:
    case kRawALaw: return 516096;
    // −2^23 >> 4 is −2^19, which reaches kFullScale − 16; +2^23 − 1 gives kFullScale − 1.
    case kRawPcm24BE:
    case kRawPcm24LE: return kFullScale - 1;
    // The rounding carries 2^31 − 1 up to exactly full scale.
    case kRawPcm32BE:
    case kRawPcm32LE: return kFullScale;
    case kRawFloat32BE:
    case kRawFloat64BE: return kFloatHeadroom;
    default: return kPeakCeiling;
  }
}

int32_t ulawToInternal(uint8_t code) {
  const uint8_t u = static_cast<uint8_t>(~code);
  const int segment = (u >> 4) & 7;
  const int32_t mantissa = u & 15;
  const int32_t magnitude = mantissa * (int32_t{1} << (segment + 7)) + kUlawBias * ((int32_t{1} << segment) - 1);
  return (code & 0x80) ? magnitude : -magnitude;
}

uint8_t internalToUlaw(int32_t value) {
  const uint8_t sign = value < 0 ? 0x80 : 0;
  const int64_t biased = abs64(value) + kUlawBias;
  int segment = 0;
  while (segment < 7 && biased >= (int64_t{4096} << segment)) ++segment;
  int64_t mantissa = (biased >> (segment + 7)) - 16;  // drop the leading one
  if (mantissa > 15) mantissa = 15;
  return static_cast<uint8_t>(~(segment << 4 | sign | static_cast<int>(mantissa)));
}

int32_t alawToInternal(uint8_t code) {
  const uint8_t a = code ^ 0x55;
  const int segment = (a >> 4) & 7;
  const int32_t magnitude = (a & 15) * kAlawStep[segment] + kAlawBase[segment];
  return (a & 0x80) ? magnitude : -magnitude;
}

uint8_t internalToAlaw(int32_t value) {
  const uint8_t sign = value >= 0 ? 0x80 : 0;
  const int64_t a = abs64(value);
  int segment = 7;
  while (segment > 0 && a < kAlawThreshold[segment]) --segment;
  int64_t mantissa = (a - kAlawThreshold[segment]) / kAlawStep[segment];
  if (mantissa > 15) mantissa = 15;
  return static_cast<uint8_t>((segment << 4 | sign | static_cast<int>(mantissa)) ^ 0x55);
}

namespace {
int8_t toS8(int32_t v) { return static_cast<int8_t>(clamp64((static_cast<int64_t>(v) + 2048) >> 12, -128, 127)); }
// A 24-bit two's-complement value held in the low bits of an int, sign-extended.
int32_t signed24(int32_t v) { return (v & 0x800000) ? v - 0x1000000 : v; }
}  // namespace

void decodeRawSamples(int codec, const uint8_t* in, int32_t* out, size_t count) {
  switch (codec) {
    case kRawULaw:
      for (size_t i = 0; i < count; ++i) out[i] = ulawToInternal(in[i]);
      break;
    case kRawALaw:
      for (size_t i = 0; i < count; ++i) out[i] = alawToInternal(in[i]);
      break;
    case kRawPcm16LE:
      for (size_t i = 0; i < count; ++i)
        out[i] = fromS16(static_cast<int16_t>(in[2 * i] | (in[2 * i + 1] << 8)));
      break;
    case kRawPcm16BE:
      for (size_t i = 0; i < count; ++i)
        out[i] = fromS16(static_cast<int16_t>(in[2 * i + 1] | (in[2 * i] << 8)));
      break;
    case kRawPcm8Unsigned:
      for (size_t i = 0; i < count; ++i) out[i] = fromU8(in[i]);
      break;
    case kRawPcm8Signed:
      for (size_t i = 0; i < count; ++i) out[i] = static_cast<int32_t>(static_cast<int8_t>(in[i])) * 4096;
      break;
    case kRawPcm24BE:
      for (size_t i = 0; i < count; ++i) out[i] = fromS24(signed24(in[3 * i] << 16 | in[3 * i + 1] << 8 | in[3 * i + 2]));
      break;
    case kRawPcm24LE:
      for (size_t i = 0; i < count; ++i) out[i] = fromS24(signed24(in[3 * i + 2] << 16 | in[3 * i + 1] << 8 | in[3 * i]));
      break;
    case kRawPcm32BE:
      for (size_t i = 0; i < count; ++i) out[i] = fromS32(static_cast<int32_t>(be32(in + 4 * i)));
      break;
    case kRawPcm32LE:
      for (size_t i = 0; i < count; ++i) out[i] = fromS32(static_cast<int32_t>(le32(in + 4 * i)));
      break;
    case kRawFloat32BE:
      for (size_t i = 0; i < count; ++i) out[i] = fromFloat(std::bit_cast<float>(be32(in + 4 * i)));
      break;
    case kRawFloat64BE:
      for (size_t i = 0; i < count; ++i)
        out[i] = fromFloat(std::bit_cast<double>(uint64_t{be32(in + 8 * i)} << 32 | be32(in + 8 * i + 4)));
      break;
    default: break;
  }
}

void encodeRawSamples(int codec, const int32_t* in, uint8_t* out, size_t count) {
  switch (codec) {
    case kRawULaw:
      for (size_t i = 0; i < count; ++i) out[i] = internalToUlaw(in[i]);
      break;
    case kRawALaw:
      for (size_t i = 0; i < count; ++i) out[i] = internalToAlaw(in[i]);
      break;
    case kRawPcm16LE:
      for (size_t i = 0; i < count; ++i) {
        const uint16_t s = static_cast<uint16_t>(toS16(in[i]));
        out[2 * i] = static_cast<uint8_t>(s & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(s >> 8);
      }
      break;
    case kRawPcm16BE:
      for (size_t i = 0; i < count; ++i) {
        const uint16_t s = static_cast<uint16_t>(toS16(in[i]));
        out[2 * i] = static_cast<uint8_t>(s >> 8);
        out[2 * i + 1] = static_cast<uint8_t>(s & 0xFF);
      }
      break;
    case kRawPcm8Unsigned:
      for (size_t i = 0; i < count; ++i) out[i] = toU8(in[i]);
      break;
    case kRawPcm8Signed:
      for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(toS8(in[i]));
      break;
    default: break;
  }
}

}  // namespace tv
