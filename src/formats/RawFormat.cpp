#include "formats/RawFormat.h"

#include <cctype>

#include "core/File.h"
#include "formats/DialogicStream.h"
#include "formats/PcmFileStream.h"
#include "formats/RawCodecs.h"

namespace tv {

const char* const kRawRateMessage = "Please select a sample rate between 6000 and 196000.";

RawSettings LoadRawSettings(ISettings& settings, const std::string& section, int32_t defaultRate,
                            int32_t defaultCodec) {
  RawSettings raw;
  raw.sampleRate = settings.readUserInt(section, "SampleRate", defaultRate);
  const int32_t channels = settings.readUserInt(section, "Channels", 1);
  raw.channels = channels >= 1 && channels <= 255 ? static_cast<uint8_t>(channels) : 1;
  raw.codec = settings.readUserInt(section, "Codec", defaultCodec);
  return raw;
}

void StoreRawSettings(ISettings& settings, const RawSettings& raw, const std::string& section) {
  settings.writeUserInt(section, "SampleRate", raw.sampleRate);
  settings.writeUserInt(section, "Channels", raw.channels == 0 ? 1 : raw.channels);
  settings.writeUserInt(section, "Codec", raw.codec);
}

RawSettings LoadVoxSettings(ISettings& settings) { return LoadRawSettings(settings, kVoxAudioSection, 8000, kRawDialogic); }

RawSettings LoadRawAudioSettings(ISettings& settings) {
  return LoadRawSettings(settings, kRawAudioSection, 44100, kRawPcm16LE);
}

RawSettings overrideRawSettings(RawSettings raw, int codec, int32_t rate, int channels) {
  if (codec >= 0) raw.codec = codec;
  if (rate > 0) raw.sampleRate = rate;
  if (channels >= 1 && channels <= 255) raw.channels = static_cast<uint8_t>(channels);
  return raw;
}

SourceRef OpenRawSource(const std::string& path, const RawSettings& raw) {
  if (raw.codec < 0 || raw.codec >= kRawCodecCount) return SourceRef();
  File file;
  if (!file.open(path, File::Mode::Read)) return failedSource(kSourceCannotOpen);
  if (raw.codec == kRawDialogic) return makeSource<DialogicSource>(std::move(file), raw.sampleRate);
  return makeSource<PcmFileSource>(std::move(file), raw.codec, raw.sampleRate, raw.channels, 0, -1,
                                   rawCodecPeakBound(raw.codec));
}

SinkRef CreateRawSink(const std::string& path, const RawSettings& raw) {
  if (raw.codec < 0 || raw.codec >= kRawCodecCount) return SinkRef();
  if (raw.codec == kRawDialogic) return makeSink<DialogicSink>(path, raw.sampleRate);
  return makeSink<PcmFileSink>(path, raw.codec, raw.sampleRate, raw.channels, nullptr);
}

const std::vector<std::string>& rawDialogRates() {
  static const std::vector<std::string> rates = {"6000",  "8000",  "11025", "16000", "22050", "32000",
                                                 "44100", "48000", "64000", "88200", "96000", "196000"};
  return rates;
}

const std::vector<std::string>& rawDialogChannels() {
  static const std::vector<std::string> channels = {"1 - Mono", "2 - Stereo"};
  return channels;
}

std::optional<RawSettings> validateRawDialog(const RawDialogChoice& choice) {
  // The rate box is editable: accept surrounding blanks, nothing else but digits.
  const std::string& t = choice.rateText;
  size_t b = 0, e = t.size();
  while (b < e && std::isspace(static_cast<unsigned char>(t[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(t[e - 1]))) --e;
  if (b == e || e - b > 9) return std::nullopt;
  int32_t rate = 0;
  for (size_t i = b; i < e; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    rate = rate * 10 + (t[i] - '0');
  }
  if (rate < kRawDialogMinRate || rate > kRawDialogMaxRate) return std::nullopt;
  RawSettings raw;
  raw.sampleRate = rate;
  raw.codec = choice.codecIndex >= 0 && choice.codecIndex < kRawCodecCount ? choice.codecIndex : 0;
  raw.channels = choice.channelIndex == 1 ? 2 : 1;
  return raw;
}

RawDialogChoice rawDialogChoiceFor(const RawSettings& raw) {
  RawDialogChoice c;
  c.codecIndex = raw.codec >= 0 && raw.codec < kRawCodecCount ? raw.codec : 0;
  c.rateText = std::to_string(raw.sampleRate);
  c.channelIndex = raw.channels >= 2 ? 1 : 0;
  return c;
}

}  // namespace tv
