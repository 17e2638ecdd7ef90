// The settings of the external encoders, one settings section each ("MP3Encoder", "OggEncoder",
// "FlacEncoder", "AACEncoder", "AMREncoder"), with their defaults, and the AMR mode table.
#pragma once
#include <cstdint>

#include "settings/Settings.h"

namespace tv {

inline constexpr const char* kMp3EncoderSection = "MP3Encoder";
inline constexpr const char* kOggEncoderSection = "OggEncoder";
inline constexpr const char* kFlacEncoderSection = "FlacEncoder";
inline constexpr const char* kAacEncoderSection = "AACEncoder";
inline constexpr const char* kAmrEncoderSection = "AMREncoder";

enum Mp3ChannelMode : int { kMp3Stereo = 0, kMp3Joint = 1, kMp3ForcedJoint = 2, kMp3Mono = 3 };

struct Mp3Settings {
  bool constantBitRate = true;
  int cbrBitRate = 128;     // kbit/s
  bool highQuality = true;
  int vbrMinBitRate = 32;   // kbit/s
  int vbrMaxBitRate = 128;  // kbit/s
  int vbrQuality = 4;       // 0 best … 9 worst
  bool errorProtection = false;
  int channelMode = kMp3Joint;
};

struct OggSettings {
  bool qualityMode = true;  // false: a bit-rate range
  int quality = 4;          // 0 … 10
  int minBitRate = 96;      // kbit/s
  int maxBitRate = 128;     // kbit/s
  int channels = 1;         // 1 or 2
  bool stripComments = false;
};

struct FlacSettings {
  int compression = 4;  // 0 … 8
  int channels = 1;
  int32_t sampleRate = 44100;
};

struct AacSettings {
  bool averageBitRate = false;  // false: quality
  int abrBitRate = 128;         // kbit/s
  int quality = 100;            // 0 is stored as 100
  bool forceMpeg2 = false;
  bool disableTns = false;
};

struct AmrSettings {
  int mode = 4;  // index into the AMR mode table ("7.4", MR74)
};

// The VBR minimum is raised to 32 kbit/s when the maximum exceeds 160 kbit/s.
Mp3Settings normalizedMp3(Mp3Settings s);

Mp3Settings LoadMp3Settings(ISettings& settings);
void StoreMp3Settings(ISettings& settings, const Mp3Settings& s);
OggSettings LoadOggSettings(ISettings& settings);
void StoreOggSettings(ISettings& settings, const OggSettings& s);
FlacSettings LoadFlacSettings(ISettings& settings);
void StoreFlacSettings(ISettings& settings, const FlacSettings& s);
AacSettings LoadAacSettings(ISettings& settings);
void StoreAacSettings(ISettings& settings, const AacSettings& s);
// A stored index outside the table reads as the default.
AmrSettings LoadAmrSettings(ISettings& settings);
void StoreAmrSettings(ISettings& settings, const AmrSettings& s);

// AMR modes: the dialog's label and the encoder's word ("4.75" "MR475" … "12.2" "MR122").
struct AmrMode {
  const char* label;
  const char* word;
};
constexpr int kAmrModeCount = 8;
constexpr int kDefaultAmrMode = 4;
const AmrMode& amrMode(int index);  // an index outside the table gives the default mode

}  // namespace tv
