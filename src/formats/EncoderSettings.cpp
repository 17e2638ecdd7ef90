/*
 * Loads and stores each external encoder's settings through ISettings, one section per encoder.
 * Loading reads every field with its default as fallback and keeps each number within a range
 * (readClamped, or an explicit range test for the FLAC rate and AMR mode), so a hand-edited store
 * cannot yield out-of-range values. Storing writes the fields back as they are; the MP3 VBR range
 * is only adjusted on load, and AAC quality 0 is written as 100. A value is kept within range only
 * when it is next loaded. amrMode turns a stored AMR index into its dialog label and encoder word
 * from a fixed eight-entry table.
 */
#include "formats/EncoderSettings.h"

#include <algorithm>

namespace tv {

namespace {

// Stored values are text anyone can edit: each is kept within what its dialog offers, so a command
// line never carries a negative or absurd number.
int readClamped(ISettings& settings, const char* section, const char* key, int fallback, int lo, int hi) {
  // std::clamp bounds the stored value or the fallback: a stored CBRBitRate of -5 loads as 8 and
  // 1000 as 320. Each call passes lo <= hi, which std::clamp requires.
  return std::clamp<int>(settings.readUserInt(section, key, fallback), lo, hi);
}

// Ordered by bit rate; index 4 ("7.4") is kDefaultAmrMode and the AmrSettings default, and each
// index is what ModeRateSelection stores.
constexpr AmrMode kAmrModes[kAmrModeCount] = {
    {"4.75", "MR475"}, {"5.15", "MR515"}, {"5.9", "MR59"},  {"6.7", "MR67"},
    {"7.4", "MR74"},   {"7.95", "MR795"}, {"10.2", "MR102"}, {"12.2", "MR122"},
};

}  // namespace

Mp3Settings normalizedMp3(Mp3Settings s) {
  // Example: min 8 and max 192 give min 32; max 160 (not above 160) or min 32 and up are left
  // alone.
  if (s.vbrMaxBitRate > 160 && s.vbrMinBitRate < 32) s.vbrMinBitRate = 32;
  return s;
}

Mp3Settings LoadMp3Settings(ISettings& settings) {
  const char* sec = kMp3EncoderSection;
  Mp3Settings s;
  s.constantBitRate = settings.readUserBool(sec, "ConstantBitRate", true);
  s.cbrBitRate = readClamped(settings, sec, "CBRBitRate", 128, 8, 320);
  s.highQuality = settings.readUserBool(sec, "HighQuality", true);
  s.vbrMinBitRate = readClamped(settings, sec, "VBRMinBitRate", 32, 8, 320);
  s.vbrMaxBitRate = readClamped(settings, sec, "VBRMaxBitRate", 128, 8, 320);
  s.vbrQuality = readClamped(settings, sec, "VBRQuality", 4, 0, 9);
  s.errorProtection = settings.readUserBool(sec, "ErrorProtection", false);
  s.channelMode = readClamped(settings, sec, "ChannelMode", kMp3Joint, 0, 255);
  // Normalizing after clamping means a stored pair 8 … 320 loads as 32 … 320.
  return normalizedMp3(s);
}

// No clamping or normalizing here; an out-of-range value written now is corrected only by the next
// LoadMp3Settings.
void StoreMp3Settings(ISettings& settings, const Mp3Settings& s) {
  const char* sec = kMp3EncoderSection;
  settings.writeUserBool(sec, "ConstantBitRate", s.constantBitRate);
  settings.writeUserInt(sec, "CBRBitRate", s.cbrBitRate);
  settings.writeUserBool(sec, "HighQuality", s.highQuality);
  settings.writeUserInt(sec, "VBRMinBitRate", s.vbrMinBitRate);
  settings.writeUserInt(sec, "VBRMaxBitRate", s.vbrMaxBitRate);
  settings.writeUserInt(sec, "VBRQuality", s.vbrQuality);
  settings.writeUserBool(sec, "ErrorProtection", s.errorProtection);
  settings.writeUserInt(sec, "ChannelMode", s.channelMode);
}

OggSettings LoadOggSettings(ISettings& settings) {
  const char* sec = kOggEncoderSection;
  OggSettings s;
  s.qualityMode = settings.readUserBool(sec, "Quality", true);
  s.quality = readClamped(settings, sec, "VBRQuality", 4, 0, 10);
  s.minBitRate = readClamped(settings, sec, "VBRMinBitRate", 96, 8, 500);
  s.maxBitRate = readClamped(settings, sec, "VBRMaxBitRate", 128, 8, 500);
  s.channels = readClamped(settings, sec, "Channels", 1, 0, 255);
  s.stripComments = settings.readUserBool(sec, "StripComments", false);
  return s;
}

void StoreOggSettings(ISettings& settings, const OggSettings& s) {
  const char* sec = kOggEncoderSection;
  settings.writeUserBool(sec, "Quality", s.qualityMode);
  settings.writeUserInt(sec, "VBRQuality", s.quality);
  settings.writeUserInt(sec, "VBRMinBitRate", s.minBitRate);
  settings.writeUserInt(sec, "VBRMaxBitRate", s.maxBitRate);
  settings.writeUserInt(sec, "Channels", s.channels);
  settings.writeUserBool(sec, "StripComments", s.stripComments);
}

FlacSettings LoadFlacSettings(ISettings& settings) {
  const char* sec = kFlacEncoderSection;
  FlacSettings s;
  s.compression = readClamped(settings, sec, "Compression", 4, 0, 8);
  s.channels = readClamped(settings, sec, "Channels", 1, 0, 255);
  // The rate does not go through readClamped: an out-of-range rate falls back to 44100 rather than
  // to the nearest bound, so 200000 loads as 44100, not 196000.
  s.sampleRate = settings.readUserInt(sec, "SampleRate", 44100);
  // A rate the encoder (and the converter in front of it) cannot take is the default's.
  if (s.sampleRate < 1 || s.sampleRate > 196000) s.sampleRate = 44100;
  return s;
}

void StoreFlacSettings(ISettings& settings, const FlacSettings& s) {
  const char* sec = kFlacEncoderSection;
  settings.writeUserInt(sec, "Compression", s.compression);
  settings.writeUserInt(sec, "Channels", s.channels);
  settings.writeUserInt(sec, "SampleRate", s.sampleRate);
}

AacSettings LoadAacSettings(ISettings& settings) {
  const char* sec = kAacEncoderSection;
  AacSettings s;
  s.averageBitRate = settings.readUserBool(sec, "AverageBitRate", false);
  s.abrBitRate = readClamped(settings, sec, "ABRBitRate", 128, 8, 576);
  s.quality = readClamped(settings, sec, "VBRQuality", 100, 0, 65535);
  // Quality 0 is read as 100, matching the store side, which never writes 0.
  if (s.quality == 0) s.quality = 100;
  s.forceMpeg2 = settings.readUserBool(sec, "ForceMPEG2", false);
  s.disableTns = settings.readUserBool(sec, "DisableTNS", false);
  return s;
}

void StoreAacSettings(ISettings& settings, const AacSettings& s) {
  const char* sec = kAacEncoderSection;
  settings.writeUserBool(sec, "AverageBitRate", s.averageBitRate);
  settings.writeUserInt(sec, "ABRBitRate", s.abrBitRate);
  settings.writeUserInt(sec, "VBRQuality", s.quality == 0 ? 100 : s.quality);
  settings.writeUserBool(sec, "ForceMPEG2", s.forceMpeg2);
  settings.writeUserBool(sec, "DisableTNS", s.disableTns);
}

AmrSettings LoadAmrSettings(ISettings& settings) {
  AmrSettings s;
  const int mode = settings.readUserInt(kAmrEncoderSection, "ModeRateSelection", kDefaultAmrMode);
  // An out-of-table index becomes the default rather than the nearest mode: 9 or -1 load as 4.
  s.mode = mode >= 0 && mode < kAmrModeCount ? mode : kDefaultAmrMode;
  return s;
}

void StoreAmrSettings(ISettings& settings, const AmrSettings& s) {
  settings.writeUserInt(kAmrEncoderSection, "ModeRateSelection", s.mode);
}

const AmrMode& amrMode(int index) {
  // Any int maps to an entry of kAmrModes, so a caller never indexes past the table.
  return kAmrModes[index >= 0 && index < kAmrModeCount ? index : kDefaultAmrMode];
}

}  // namespace tv
