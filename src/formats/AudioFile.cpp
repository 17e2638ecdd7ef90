/*
 * Chooses among the program's own readers and writers by the path's row in the format table, then
 * dispatches by the row's load way or writer kind. Headerless VOX and raw files are the only ones
 * that take raw settings, built from the stored settings of their section with the options laid
 * over them. The same dispatch serves format descriptions and the text of a reader's failure
 * status. An AIFF or AU file with an unsupported coding gets a message that names its coding,
 * taken from describeAudioFormat.
 */
#include "formats/AudioFile.h"

#include "core/File.h"
#include "core/Path.h"
#include "formats/AiffFormat.h"
#include "formats/AuFormat.h"
#include "formats/GsmFormat.h"
#include "formats/WavReader.h"
#include "formats/WavWriter.h"
#include "formats/mp3/Mp3Reader.h"

namespace tv {

namespace {

// Raw settings for a headerless file: the section's stored settings, then what the options name.
RawSettings rawSettingsFor(LoadWay way, const AudioFileOptions& options) {
  // VOX and raw keep separate stored settings, and the options only replace what they set (codec
  // -1, rate 0 and channels 0 keep the stored values).
  RawSettings raw = way == LoadWay::Vox ? LoadVoxSettings(settingsStore()) : LoadRawAudioSettings(settingsStore());
  return overrideRawSettings(raw, options.codec, options.rawRate, options.rawChannels);
}

// A known extension whose row is not read by a built-in reader (a decoder program, a playlist)
// counts as NotRead, like an unknown one.
LoadWay builtInReaderOf(const std::string& path) {
  const FormatRow* row = formatForPath(path);
  return row && isBuiltInReader(row->load.way) ? row->load.way : LoadWay::NotRead;
}

}  // namespace

bool isReadByProgram(const std::string& path) { return builtInReaderOf(path) != LoadWay::NotRead; }

// VOX and raw share one reader and differ only in the settings they are given; the other readers
// never see `raw`.
SourceRef openBuiltInReader(LoadWay way, const std::string& path, const RawSettings& raw) {
  switch (way) {
    case LoadWay::Wav: return OpenWavSource(path);
    case LoadWay::Mp3: return OpenMp3Source(path);
    case LoadWay::Aiff: return OpenAiffSource(path);
    case LoadWay::Au: return OpenAuSource(path);
    case LoadWay::Gsm: return OpenGsmSource(path);
    case LoadWay::Vox:
    case LoadWay::Raw: return OpenRawSource(path, raw);
    default: return failedSource(kSourceInvalidFormat);
  }
}

SourceRef openAudioSource(const std::string& path, const AudioFileOptions& options) {
  const LoadWay way = builtInReaderOf(path);
  // Only headerless files read the settings store; the others get default RawSettings, which their
  // readers do not take.
  const bool headerless = way == LoadWay::Vox || way == LoadWay::Raw;
  return openBuiltInReader(way, path, headerless ? rawSettingsFor(way, options) : RawSettings{});
}

SinkRef createAudioSink(const std::string& path, int32_t rate, int channels, const AudioFileOptions& options) {
  const FormatRow* row = formatForPath(path);
  switch (row ? row->writer : FileWriter::None) {
    case FileWriter::Wav: return CreateWavSinkNamed(path, rate, channels, options.wavFormat);
    case FileWriter::Aiff: return CreateAiffSink(path, rate, channels);
    case FileWriter::Au: return CreateAuSink(path, rate, channels);
    case FileWriter::Gsm: return CreateGsmSink(path);
    // A VOX file keeps the stored or chosen rate and channels, unlike the raw case below.
    case FileWriter::Vox: return CreateRawSink(path, rawSettingsFor(LoadWay::Vox, options));
    case FileWriter::Raw: {
      // A raw file takes the document's rate and channels, in the chosen coding.
      RawSettings raw = rawSettingsFor(LoadWay::Raw, options);
      // The codec is kept, but the options' raw rate and channels give way to the document's.
      return CreateRawSink(path, overrideRawSettings(raw, raw.codec, rate, channels));
    }
    default: return SinkRef();  // encoders, playlists and formats only read: not this writer's
  }
}

// WAV is described from its parsed format record, AIFF and AU from their own headers, and the
// other built-in formats by their table name.
std::string describeAudioFormat(const std::string& path) {
  const LoadWay way = builtInReaderOf(path);
  if (way == LoadWay::Wav) {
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
  if (way == LoadWay::Aiff) return describeAiffFormat(path);
  if (way == LoadWay::Au) return describeAuFormat(path);
  // The table lookup is not null here, since a way other than NotRead came from a row.
  return way == LoadWay::NotRead ? "?" : formatForPath(path)->name;
}

std::string sourceStatusMessage(SourceStatus status, const std::string& path) {
  switch (status) {
    case kSourceInvalidFormat: return "Cannot open the file \"" + path + "\" because it is corrupt.";
    case kSourceCannotOpen: return "Cannot open the file \"" + path + "\". Check it exists and you have read access.";
    case kSourceNoCodec:
      // AIFF and AU files are read without any system codec: what is missing is support for the
      // coding the header names, so the message names it.
      if (const LoadWay way = builtInReaderOf(path); way == LoadWay::Aiff || way == LoadWay::Au)
        return "Impossible d'ouvrir le fichier \"" + path + "\" : son codage (" + describeAudioFormat(path) +
               ") n'est pas pris en charge.";
      // For the other readers, a missing codec means a system codec that is not installed.
      return "Cannot open the file \"" + path +
             "\" because the required ACM codec is not installed on this PC.\r\n\r\nOpen the file with Windows "
             "Media Player to auto-install the codec then reattempt to load it.";
    default: return "Cannot open the file \"" + path + "\".";
  }
}

}  // namespace tv
