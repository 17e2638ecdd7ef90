/*
 * Builds encoder command lines as text from the settings, choosing the rate and channel count the
 * converted input will have. Each builder quotes the program and target paths and returns the line
 * with that rate and channel count in an EncoderCommand, except the AMR line, which is returned as
 * plain text.
 */
#include "formats/EncoderCommands.h"

#include <algorithm>
#include <cstdio>

namespace tv {

namespace {

// Keeps a path with spaces as one argument.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string format(const char* f, int a) {
  char text[64];
  std::snprintf(text, sizeof text, f, a);
  return text;
}

// The highest bit rate worth asking for at a rate and channel count: 4.5 kbit/s per thousand
// samples a second per channel, in whole kbit/s (computed exactly, without rounding).
int bitRateCap(int channels, int32_t rate) {
  // Stereo at 44100 Hz gives 2 × 44100 × 45 / 10000 = 396; mono at 8000 Hz gives 36. The 64-bit
  // product avoids overflow, and a negative rate counts as 0.
  return static_cast<int>(int64_t{channels} * std::max<int32_t>(rate, 0) * 45 / 10000);
}

}  // namespace

int32_t mp3OutputRate(const Mp3Settings& in, int32_t documentRate) {
  const Mp3Settings s = normalizedMp3(in);
  const int governingMax = s.constantBitRate ? s.cbrBitRate : s.vbrMaxBitRate;
  const int governingMin = s.constantBitRate ? s.cbrBitRate : s.vbrMinBitRate;
  // Examples: a 44100 Hz document with a VBR minimum of 8 is lowered to 22050; 12000 rounds down
  // to 11025; 96000 is cut to 48000.
  int32_t d = std::min<int32_t>(documentRate, 48000);
  // High bit rates exist only at the MPEG-1 rates.
  if (governingMax > 160 && d < 32000) return 44100;
  // Low bit rates exist only at the half rates and below.
  if (governingMin < 32 && d > 22050) d = 22050;
  if (d > 44100 && d < 48000) return 44100;
  if (d > 32000 && d < 44100) return 44100;
  if (d > 24000 && d < 32000) return 32000;
  if (d > 22050 && d < 24000) return 22050;
  if (d > 16000 && d < 22050) return 22050;
  if (d > 11025 && d < 16000) return 11025;
  if (d > 8000 && d < 11025) return 11025;
  if (d < 8000) return 8000;
  return d;  // 48000, 44100, 32000, 24000, 22050, 16000, 11025, 8000
}

EncoderCommand buildMp3Command(const Mp3Settings& in, int32_t rate, int channels, const std::string& program,
                               const std::string& target) {
  const Mp3Settings s = normalizedMp3(in);
  EncoderCommand c;
  c.rate = mp3OutputRate(s, rate);
  const int governing = s.constantBitRate ? s.cbrBitRate : s.vbrMinBitRate;
  // Fed as mono when the bit rate bounding the low end is below 24, otherwise with the document's
  // channels limited to 1 or 2.
  c.channels = governing < 24 ? 1 : std::clamp(channels, 1, 2);
  int mode = (s.constantBitRate ? s.cbrBitRate : s.vbrMaxBitRate) < 24 ? kMp3Mono
             : s.channelMode >= 0 && s.channelMode < 4                  ? s.channelMode
                                                                         : kMp3Joint;
  c.line = quoted(program);
  // A mono feed overrides whatever mode was stored.
  if (c.channels == 1)
    mode = kMp3Mono;
  else if (mode == kMp3Mono)
    c.line += " -a";  // the encoder mixes the stereo input down
  // Mode indices 0 to 3 name s, j, f and m.
  static constexpr const char* kModeLetters[4] = {"s", "j", "f", "m"};
  c.line += std::string(" -m ") + kModeLetters[mode];
  if (s.errorProtection) c.line += " -p";
  if (s.constantBitRate) {
    c.line += format(" -b %d", s.cbrBitRate);
    if (s.highQuality) c.line += " -h";
  } else {
    char text[96];
    std::snprintf(text, sizeof text, " -v -b %d -B %d -V %d", s.vbrMinBitRate, s.vbrMaxBitRate, s.vbrQuality);
    c.line += text;
  }
  char tail[64];
  // The rate in kHz with three decimals: 44100 gives 44.100 and 8000 gives 8.000; the input is raw
  // and read from standard input.
  std::snprintf(tail, sizeof tail, " -r -s %d.%.3d -S - ", static_cast<int>(c.rate / 1000), static_cast<int>(c.rate % 1000));
  c.line += tail + quoted(target);
  return c;
}

EncoderCommand buildOggCommand(const OggSettings& s, int32_t rate, int channels, const std::string& program,
                               const std::string& target) {
  EncoderCommand c;
  c.rate = rate;
  c.channels = channels;
  const int f = std::clamp(s.channels, 1, 2);
  c.line = quoted(program) + format(" -C %d", channels) + format(" -R %d", rate);
  // f is the stored channel choice and channels what is fed; stereo input is downmixed only when
  // mono was chosen.
  if (channels == 2 && f == 1) c.line += " --downmix";
  if (s.qualityMode) {
    c.line += format(" -q %d", s.quality);
  } else {
    // The maximum is capped for the output's channels and the minimum kept at or below it: a
    // stored 96 to 224 at 8000 Hz mono becomes 36 to 36.
    const int maxRate = std::min(s.maxBitRate, bitRateCap(std::min(f, channels), rate));
    const int minRate = std::min(s.minBitRate, maxRate);
    c.line += format(" -m %d", minRate) + format(" -M %d", maxRate);
  }
  if (s.stripComments) c.line += " --discard-comments";
  c.line += " -Q - -o " + quoted(target);
  return c;
}

EncoderCommand buildFlacCommand(const FlacSettings& s, const std::string& program, const std::string& target) {
  EncoderCommand c;
  c.rate = s.sampleRate;
  c.channels = std::clamp(s.channels, 1, 2);
  c.line = quoted(program) + format(" --channels=%d", c.channels) + format(" --sample-rate=%d", s.sampleRate) +
           format(" --compression-level-%d", s.compression) + " --endian=little --bps=16 --sign=signed -f - -o " +
           quoted(target);
  return c;
}

EncoderCommand buildAacCommand(const AacSettings& s, int32_t rate, int channels, const std::string& program,
                               const std::string& target) {
  EncoderCommand c;
  c.rate = rate;
  c.channels = channels;
  // The average bit rate is capped as for Ogg; a stored quality of 0 is sent as 100.
  c.line = quoted(program) + format(" -C %d", channels) + format(" -R %d", rate);
  if (s.averageBitRate)
    c.line += format(" -b %d", std::min(s.abrBitRate, bitRateCap(channels, rate)));
  else
    c.line += format(" -q %d", s.quality == 0 ? 100 : s.quality);
  if (s.forceMpeg2) c.line += " --mpeg-vers 2";
  if (s.disableTns) c.line += " --no-tns";
  c.line += " -X - -o " + quoted(target);
  return c;
}

std::string buildAmrCommand(const AmrSettings& s, const std::string& program, const std::string& wavPath,
                            const std::string& target) {
  // The mode's command word comes from the AMR mode table.
  return quoted(program) + " " + amrMode(s.mode).word + " " + quoted(wavPath) + " " + quoted(target);
}

}  // namespace tv
