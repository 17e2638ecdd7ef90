#include "formats/mp3/Mp3Header.h"

namespace tv::mp3 {

namespace {

constexpr int kBitratesMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesLsf[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kSampleRates[9] = {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000};

int frameBytesFor(MpegVersion version, int kbps, int rate, bool padding) {
  // 1152 samples × bitrate / 8 bits per byte / rate = 144 × bitrate / rate; half that at 576 samples.
  const int factor = version == MpegVersion::Mpeg1 ? 144000 : 72000;
  return factor * kbps / rate + (padding ? 1 : 0);
}

}  // namespace

bool parseFrameHeader(uint32_t word, FrameHeader& h) {
  if ((word & 0xFFE00000u) != 0xFFE00000u) return false;
  const uint32_t versionBits = (word >> 19) & 3;
  const uint32_t layerBits = (word >> 17) & 3;
  const uint32_t bitrateIndex = (word >> 12) & 15;
  const uint32_t rateBits = (word >> 10) & 3;
  if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateBits == 3) return false;

  h.version = versionBits == 3 ? MpegVersion::Mpeg1 : versionBits == 2 ? MpegVersion::Mpeg2 : MpegVersion::Mpeg25;
  const bool lsf = h.version != MpegVersion::Mpeg1;
  h.hasCrc = ((word >> 16) & 1) == 0;
  h.bitrateKbps = lsf ? kBitratesLsf[bitrateIndex] : kBitratesMpeg1[bitrateIndex];
  h.rateIndex = static_cast<int>(rateBits) + (h.version == MpegVersion::Mpeg1 ? 0 : h.version == MpegVersion::Mpeg2 ? 3 : 6);
  h.sampleRate = kSampleRates[h.rateIndex];
  h.padding = ((word >> 9) & 1) != 0;
  h.mode = static_cast<int>((word >> 6) & 3);
  h.modeExtension = static_cast<int>((word >> 4) & 3);
  h.channels = h.mode == 3 ? 1 : 2;
  h.frameBytes = frameBytesFor(h.version, h.bitrateKbps, h.sampleRate, h.padding);
  h.samplesPerFrame = lsf ? 576 : 1152;
  h.granules = lsf ? 1 : 2;
  h.sideInfoBytes = lsf ? (h.channels == 1 ? 9 : 17) : (h.channels == 1 ? 17 : 32);
  // A frame too short for its own side information cannot be layer III (only possible for
  // corrupt combinations, but it keeps every later read inside the frame).
  return h.frameBytes >= h.mainDataOffset();
}

bool parseFrameHeader(const uint8_t* b, FrameHeader& h) {
  const uint32_t word = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                        (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
  return parseFrameHeader(word, h);
}

bool sameStream(const FrameHeader& a, const FrameHeader& b) {
  return a.version == b.version && a.sampleRate == b.sampleRate && a.channels == b.channels;
}

int smallestFrameBytes(const FrameHeader& h) {
  const int kbps = h.version == MpegVersion::Mpeg1 ? kBitratesMpeg1[1] : kBitratesLsf[1];
  return frameBytesFor(h.version, kbps, h.sampleRate, false);
}

}  // namespace tv::mp3
