// The command lines sent to the external encoders, as pure functions of the settings, the
// document's rate and channel count, the encoder's path and the file it writes. Each also says
// which rate and channel count the encoder is fed (the document is converted to them first).
//
// The encoders read raw 16-bit little-endian PCM on their standard input. The MP3 line asks for
// no byte swap ("-x"): LAME reads raw input in the machine's order, which is little-endian here,
// and swapping it would encode noise.
#pragma once
#include <cstdint>
#include <string>

#include "formats/EncoderSettings.h"

namespace tv {

struct EncoderCommand {
  std::string line;
  int32_t rate = 0;   // what the encoder is told the input's rate is
  int channels = 0;   // and its channel count
};

// The rate an MP3 of a `documentRate` document is encoded at (an MPEG rate the bit rates allow).
int32_t mp3OutputRate(const Mp3Settings& settings, int32_t documentRate);

EncoderCommand buildMp3Command(const Mp3Settings& settings, int32_t rate, int channels, const std::string& program,
                               const std::string& target);
EncoderCommand buildOggCommand(const OggSettings& settings, int32_t rate, int channels, const std::string& program,
                               const std::string& target);
// FLAC is fed at the stored rate and channel count, whatever the document's.
EncoderCommand buildFlacCommand(const FlacSettings& settings, const std::string& program, const std::string& target);
EncoderCommand buildAacCommand(const AacSettings& settings, int32_t rate, int channels, const std::string& program,
                               const std::string& target);
// `amrenc` reads an 8000 Hz mono WAV file and writes the target.
std::string buildAmrCommand(const AmrSettings& settings, const std::string& program, const std::string& wavPath,
                            const std::string& target);

}  // namespace tv
