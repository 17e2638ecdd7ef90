// Headerless audio files (".raw", ".snd", ".vox"): the settings that say how to read them, kept per
// settings section, and the readers and writers they choose.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/Settings.h"
#include "store/SampleStream.h"

namespace tv {

struct RawSettings {
  int32_t sampleRate = 44100;
  uint8_t channels = 1;
  int32_t codec = 3;  // index into the raw codec table
};

// Sections and their defaults.
inline constexpr const char* kRawAudioSection = "RawAudio";  // ".raw", ".snd": 44100 Hz, codec 3
inline constexpr const char* kVoxAudioSection = "VoxAudio";  // ".vox": 8000 Hz, codec 0

// Reads "SampleRate", "Channels" and "Codec" of the section. A stored channel count of 0, or one
// that does not fit a frame (above 255), reads as 1.
RawSettings LoadRawSettings(ISettings& settings, const std::string& section, int32_t defaultRate, int32_t defaultCodec);
void StoreRawSettings(ISettings& settings, const RawSettings& raw, const std::string& section);
// The stored settings of ".vox" or of ".raw"/".snd" files, with their sections' defaults.
RawSettings LoadVoxSettings(ISettings& settings);
RawSettings LoadRawAudioSettings(ISettings& settings);

// The settings with a codec, rate and channel count put in where given (codec ≥ 0, rate > 0,
// channels 1…255); the others stay.
RawSettings overrideRawSettings(RawSettings raw, int codec, int32_t rate, int channels);

// Codec 0 reads Dialogic ADPCM at the settings' rate, always mono; 1–6 read the byte codings with
// the settings' rate and channels to the end of the file; other codecs give a placeholder source.
// A file that cannot be opened gives kSourceCannotOpen.
SourceRef OpenRawSource(const std::string& path, const RawSettings& raw);
// The matching writers; an unknown codec gives a NullSink.
SinkRef CreateRawSink(const std::string& path, const RawSettings& raw);

// The raw-format dialog's choices and the check made on OK.
struct RawDialogChoice {
  int codecIndex = 0;     // list position in the codec list
  std::string rateText;   // what the editable rate list holds
  int channelIndex = 0;   // 0 "1 - Mono", 1 "2 - Stereo"
};
constexpr int32_t kRawDialogMinRate = 6000;
constexpr int32_t kRawDialogMaxRate = 196000;
const std::vector<std::string>& rawDialogRates();     // "6000" … "196000"
const std::vector<std::string>& rawDialogChannels();  // "1 - Mono", "2 - Stereo"
extern const char* const kRawRateMessage;  // "Please select a sample rate between 6000 and 196000."

// The settings the dialog stores, or nullopt when the rate is refused (the dialog shows
// kRawRateMessage and stays open).
std::optional<RawSettings> validateRawDialog(const RawDialogChoice& choice);
// What the dialog shows for stored settings.
RawDialogChoice rawDialogChoiceFor(const RawSettings& raw);

}  // namespace tv
