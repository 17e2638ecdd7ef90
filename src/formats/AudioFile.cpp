#include "formats/AudioFile.h"

#include "core/File.h"
#include "core/Path.h"
#include "formats/AiffFormat.h"
#include "formats/AuFormat.h"
#include "formats/GsmFormat.h"
#include "formats/RawFormat.h"
#include "formats/WavReader.h"
#include "formats/WavWriter.h"
#include "formats/mp3/Mp3Reader.h"

namespace tv {

namespace {

struct ExtensionEntry {
  const char* extension;
  AudioFileKind kind;
};

// One line per extension the program reads or writes itself.
constexpr ExtensionEntry kExtensions[] = {
    {".wav", AudioFileKind::Wav},  {".mp3", AudioFileKind::Mp3}, {".aif", AudioFileKind::Aiff},
    {".aiff", AudioFileKind::Aiff}, {".aifc", AudioFileKind::Aiff}, {".au", AudioFileKind::Au},
    {".snd", AudioFileKind::Raw},
    {".gsm", AudioFileKind::Gsm},  {".vox", AudioFileKind::Vox}, {".raw", AudioFileKind::Raw},
};

// Raw settings for a headerless file: the section's stored settings, then what the options name.
RawSettings rawSettingsFor(AudioFileKind kind, const AudioFileOptions& options) {
  RawSettings raw = kind == AudioFileKind::Vox ? LoadVoxSettings(settingsStore()) : LoadRawAudioSettings(settingsStore());
  return overrideRawSettings(raw, options.codec, options.rawRate, options.rawChannels);
}

}  // namespace

AudioFileKind audioFileKindOf(const std::string& path) {
  std::string ext = asciiLower(extensionOf(path));
  for (const auto& e : kExtensions)
    if (ext == e.extension) return e.kind;
  return AudioFileKind::Unknown;
}

const char* audioFileKindName(AudioFileKind kind) {
  switch (kind) {
    case AudioFileKind::Wav: return "WAV";
    case AudioFileKind::Mp3: return "MP3";
    case AudioFileKind::Aiff: return "AIFF";
    case AudioFileKind::Au: return "AU";
    case AudioFileKind::Gsm: return "GSM 6.10";
    case AudioFileKind::Vox: return "VOX";
    case AudioFileKind::Raw: return "RAW";
    case AudioFileKind::Unknown: break;
  }
  return "?";
}

SourceRef openAudioSource(const std::string& path, const AudioFileOptions& options) {
  switch (audioFileKindOf(path)) {
    case AudioFileKind::Wav: return OpenWavSource(path);
    case AudioFileKind::Mp3: return OpenMp3Source(path);
    case AudioFileKind::Aiff: return OpenAiffSource(path);
    case AudioFileKind::Au: return OpenAuSource(path);
    case AudioFileKind::Gsm: return OpenGsmSource(path);
    case AudioFileKind::Vox:
    case AudioFileKind::Raw: return OpenRawSource(path, rawSettingsFor(audioFileKindOf(path), options));
    default: return failedSource(kSourceInvalidFormat);
  }
}

SinkRef createAudioSink(const std::string& path, int32_t rate, int channels, const AudioFileOptions& options) {
  switch (audioFileKindOf(path)) {
    case AudioFileKind::Wav: return CreateWavSinkNamed(path, rate, channels, options.wavFormat);
    case AudioFileKind::Aiff:
      // The writer makes plain AIFF, which a ".aifc" name would mislabel: that extension is read only.
      if (asciiLower(extensionOf(path)) == ".aifc") return SinkRef();
      return CreateAiffSink(path, rate, channels);
    case AudioFileKind::Au: return CreateAuSink(path, rate, channels);
    case AudioFileKind::Gsm: return CreateGsmSink(path);
    case AudioFileKind::Vox: return CreateRawSink(path, rawSettingsFor(AudioFileKind::Vox, options));
    case AudioFileKind::Raw: {
      // A raw file takes the document's rate and channels, in the chosen coding.
      RawSettings raw = rawSettingsFor(AudioFileKind::Raw, options);
      return CreateRawSink(path, overrideRawSettings(raw, raw.codec, rate, channels));
    }
    default: return SinkRef();
  }
}

std::string describeAudioFormat(const std::string& path) {
  AudioFileKind kind = audioFileKindOf(path);
  if (kind == AudioFileKind::Wav) {
    File file;
    if (!file.open(path, File::Mode::Read)) return "WAV";
    WavLayout layout = parseWavLayout(file);
    const WavFormat& f = layout.format;
    switch (f.effectiveTag()) {
      case kWaveFormatPcm: return "WAV PCM " + std::to_string(f.bitsPerSample()) + " bits";
      case kWaveFormatFloat: return "WAV float " + std::to_string(f.bitsPerSample()) + " bits";
      default: return "WAV format " + std::to_string(f.tag());
    }
  }
  if (kind == AudioFileKind::Aiff) return describeAiffFormat(path);
  if (kind == AudioFileKind::Au) return describeAuFormat(path);
  return audioFileKindName(kind);
}

std::string sourceStatusMessage(uint8_t status, const std::string& path) {
  switch (status) {
    case kSourceInvalidFormat: return "Cannot open the file \"" + path + "\" because it is corrupt.";
    case kSourceCannotOpen: return "Cannot open the file \"" + path + "\". Check it exists and you have read access.";
    case kSourceNoCodec:
      // AIFF and AU files are read without any system codec: what is missing is support for the
      // coding the header names, so the message names it.
      if (const AudioFileKind kind = audioFileKindOf(path); kind == AudioFileKind::Aiff || kind == AudioFileKind::Au)
        return "Impossible d'ouvrir le fichier \"" + path + "\" : son codage (" + describeAudioFormat(path) +
               ") n'est pas pris en charge.";
      return "Cannot open the file \"" + path +
             "\" because the required ACM codec is not installed on this PC.\r\n\r\nOpen the file with Windows "
             "Media Player to auto-install the codec then reattempt to load it.";
    default: return "Cannot open the file \"" + path + "\".";
  }
}

}  // namespace tv
