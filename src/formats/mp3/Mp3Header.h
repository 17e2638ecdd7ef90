// The four-byte header that starts every MPEG audio frame, restricted to layer III.
#pragma once
#include <cstdint>

namespace tv::mp3 {

enum class MpegVersion : uint8_t { Mpeg1, Mpeg2, Mpeg25 };

struct FrameHeader {
  MpegVersion version = MpegVersion::Mpeg1;
  bool hasCrc = false;
  int bitrateKbps = 0;
  int sampleRate = 0;
  int rateIndex = 0;  // 0-8: MPEG-1 44.1/48/32 kHz, MPEG-2 22.05/24/16, MPEG-2.5 11.025/12/8
  bool padding = false;
  int mode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
  int modeExtension = 0;
  int channels = 2;
  int frameBytes = 0;        // whole frame, header included
  int samplesPerFrame = 0;   // 1152 (MPEG-1) or 576
  int sideInfoBytes = 0;
  int granules = 2;          // 2 (MPEG-1) or 1

  bool lowSamplingFrequency() const { return version != MpegVersion::Mpeg1; }
  // Bytes before the main data: header, CRC and side information.
  int mainDataOffset() const { return 4 + (hasCrc ? 2 : 0) + sideInfoBytes; }
  bool msStereo() const { return mode == 1 && (modeExtension & 2) != 0; }
  bool intensityStereo() const { return mode == 1 && (modeExtension & 1) != 0; }
};

// Reads a header word (the four bytes big-endian). Only valid layer III headers are frames: the
// reserved version, a layer other than III, the free-format bit rate (index 0, whose frame length
// cannot be known from the header), bit-rate index 15 and sampling-rate index 3 are refused.
bool parseFrameHeader(uint32_t word, FrameHeader& header);
bool parseFrameHeader(const uint8_t* bytes, FrameHeader& header);

// Whether two headers can belong to one stream: same version, sampling rate and channel count.
bool sameStream(const FrameHeader& a, const FrameHeader& b);

// The smallest frame (lowest bit rate, no padding) of a stream like `header`: bounds how many frames
// a number of bytes can hold.
int smallestFrameBytes(const FrameHeader& header);

}  // namespace tv::mp3
