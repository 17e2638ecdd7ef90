#include "formats/mp3/Mp3Framing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tv::mp3 {

namespace {

constexpr int kId3v1Bytes = 128;
constexpr int kApeFooterBytes = 32;
constexpr int kLyrics1MaxBytes = 5100;  // lyrics between "LYRICSBEGIN" and "LYRICSEND"
constexpr int kMostTrailingTags = 8;

uint32_t bigEndian32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
         static_cast<uint32_t>(p[3]);
}

uint32_t littleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool headerAt(ByteWindow& window, int64_t pos, FrameHeader& h) {
  const uint8_t* p = window.view(pos, 4);
  return p && parseFrameHeader(p, h);
}

bool bytesAt(ByteWindow& window, int64_t pos, const char* text) {
  const int n = static_cast<int>(std::strlen(text));
  const uint8_t* p = window.view(pos, n);
  return p && std::memcmp(p, text, static_cast<size_t>(n)) == 0;
}

// The start of an APEv2 (or v1) tag whose footer ends at `end`, or -1. The footer's size counts the
// items and the footer; a header of 32 more bytes precedes them when bit 31 of the flags says so.
int64_t apeTagStart(ByteWindow& window, int64_t end) {
  if (end < kApeFooterBytes) return -1;
  const uint8_t* p = window.view(end - kApeFooterBytes, kApeFooterBytes);
  if (!p || std::memcmp(p, "APETAGEX", 8) != 0) return -1;
  const int64_t size = littleEndian32(p + 12);
  const int64_t header = (littleEndian32(p + 20) & 0x80000000u) ? kApeFooterBytes : 0;
  if (size < kApeFooterBytes || size + header > end) return -1;
  return end - size - header;
}

// The start of a Lyrics3 block ending at `end`, or -1: version 2 ends with a six-digit size and
// "LYRICS200", version 1 with "LYRICSEND"; both begin with "LYRICSBEGIN".
int64_t lyricsStart(ByteWindow& window, int64_t end) {
  if (end < 9 + 11) return -1;
  if (bytesAt(window, end - 9, "LYRICS200") && end >= 15) {
    const uint8_t* digits = window.view(end - 15, 6);
    int64_t size = 0;
    for (int i = 0; digits && i < 6; ++i) {
      if (digits[i] < '0' || digits[i] > '9') return -1;
      size = size * 10 + (digits[i] - '0');
    }
    const int64_t start = end - 15 - size;
    return start >= 0 && bytesAt(window, start, "LYRICSBEGIN") ? start : -1;
  }
  if (bytesAt(window, end - 9, "LYRICSEND")) {
    int64_t found = -1;  // the last "LYRICSBEGIN" within reach (searched forward: the window reads ahead)
    for (int64_t pos = std::max<int64_t>(0, end - 9 - 11 - kLyrics1MaxBytes); pos + 11 <= end - 9; ++pos)
      if (bytesAt(window, pos, "LYRICSBEGIN")) found = pos;
    return found;
  }
  return -1;
}

bool lameEncoder(const uint8_t* p) {
  return std::memcmp(p, "LAME", 4) == 0 || std::memcmp(p, "Lavf", 4) == 0 || std::memcmp(p, "Lavc", 4) == 0;
}

// A Xing/Info tag at `tag` of the frame, when the bytes from `sideStart` up to it are all zero.
bool readXing(const uint8_t* frame, const FrameHeader& h, int sideStart, int tag, InfoFrame& info) {
  if (tag + 8 > h.frameBytes) return false;
  if (std::memcmp(frame + tag, "Xing", 4) != 0 && std::memcmp(frame + tag, "Info", 4) != 0) return false;
  for (int i = sideStart; i < tag; ++i)
    if (frame[i] != 0) return false;
  info.present = true;
  const uint32_t flags = bigEndian32(frame + tag + 4);
  int at = tag + 8;
  if (flags & 1) {
    if (at + 4 > h.frameBytes) return true;
    info.frames = bigEndian32(frame + at);
    at += 4;
  }
  at += ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
  // The LAME tag: a nine-byte encoder name, then 21 bytes in, delay and padding in 12 bits each.
  if (at + 24 <= h.frameBytes && lameEncoder(frame + at)) {
    const uint32_t v = (uint32_t{frame[at + 21]} << 16) | (uint32_t{frame[at + 22]} << 8) | frame[at + 23];
    info.delay = static_cast<int>(v >> 12);
    info.padding = static_cast<int>(v & 0xFFF);
  }
  return true;
}

}  // namespace

int64_t skipId3v2(ByteWindow& window) {
  int64_t pos = 0;
  for (;;) {
    const uint8_t* p = window.view(pos, 10);
    if (!p || std::memcmp(p, "ID3", 3) != 0 || p[3] == 0xFF || p[4] == 0xFF) return pos;
    if ((p[6] | p[7] | p[8] | p[9]) & 0x80) return pos;  // not a synchsafe size: not a tag
    const int64_t size = (int64_t{p[6]} << 21) | (int64_t{p[7]} << 14) | (int64_t{p[8]} << 7) | int64_t{p[9]};
    const int64_t footer = (p[5] & 0x10) ? 10 : 0;
    pos = std::min(pos + 10 + size + footer, window.limit());
  }
}

int64_t audioEndBeforeTags(ByteWindow& window, int64_t fileSize) {
  int64_t end = std::min(fileSize, window.limit());
  if (end >= kId3v1Bytes && bytesAt(window, end - kId3v1Bytes, "TAG")) end -= kId3v1Bytes;
  // APEv2 tags and Lyrics3 blocks, in whichever order they were appended (a few at most).
  for (int tags = 0; tags < kMostTrailingTags; ++tags) {
    int64_t start = apeTagStart(window, end);
    if (start < 0) start = lyricsStart(window, end);
    if (start < 0) break;
    end = start;
  }
  return end;
}

bool findFrame(ByteWindow& window, int64_t from, int64_t audioEnd, const FrameHeader* like, int64_t& at,
               FrameHeader& h) {
  for (int64_t pos = std::max<int64_t>(from, 0); pos + 4 <= audioEnd; ++pos) {
    const uint8_t* p = window.view(pos, 4);
    if (!p) return false;
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) continue;
    if (!parseFrameHeader(p, h)) continue;
    if (like && !sameStream(h, *like)) continue;
    const int64_t next = pos + h.frameBytes;
    if (next > audioEnd) continue;
    FrameHeader following;
    const bool confirmed = headerAt(window, next, following) && sameStream(h, following);
    if (confirmed || next + 4 > audioEnd) {
      at = pos;
      return true;
    }
  }
  return false;
}

InfoFrame parseInfoFrame(const uint8_t* frame, const FrameHeader& h) {
  InfoFrame info;
  // The tag follows the side information; encoders place it as if there were no CRC (LAME) or
  // after the CRC.
  const int sideStart = 4 + (h.hasCrc ? 2 : 0);
  if (readXing(frame, h, sideStart, 4 + h.sideInfoBytes, info)) return info;
  if (h.hasCrc && readXing(frame, h, sideStart, sideStart + h.sideInfoBytes, info)) return info;
  constexpr int kVbri = 4 + 32;
  if (kVbri + 18 <= h.frameBytes && std::memcmp(frame + kVbri, "VBRI", 4) == 0) {
    info.present = true;
    info.frames = bigEndian32(frame + kVbri + 14);
  }
  return info;
}

int32_t announcedLength(const FrameHeader& first, int64_t vbrFrames, double averageKbps, int64_t audioBytes) {
  double frames;
  if (vbrFrames >= 0) {
    frames = static_cast<double>(vbrFrames);
  } else {
    const double factor = first.version == MpegVersion::Mpeg1 ? 144.0 : 72.0;
    const double frameLength = factor * averageKbps * 1000.0 / first.sampleRate;
    if (!(frameLength > 0)) return 0;
    frames = std::floor(static_cast<double>(std::max<int64_t>(audioBytes, 0)) / frameLength + 0.9);
  }
  const double samples = frames * first.samplesPerFrame;
  const double most = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::min(samples, most));
}

bool scanStream(ByteInput& input, StreamLayout& layout) {
  const int64_t fileSize = input.size();
  ByteWindow window(input, fileSize);
  layout.audioEnd = audioEndBeforeTags(window, fileSize);
  const int64_t start = skipId3v2(window);
  if (!findFrame(window, start, layout.audioEnd, nullptr, layout.firstFrame, layout.first)) return false;
  const FrameHeader& first = layout.first;

  layout.info = InfoFrame();
  if (const uint8_t* frame = window.view(layout.firstFrame, first.frameBytes))
    layout.info = parseInfoFrame(frame, first);
  layout.audioStart = layout.firstFrame + (layout.info.present ? first.frameBytes : 0);
  const int64_t audioBytes = std::max<int64_t>(0, layout.audioEnd - layout.audioStart);

  // A count is only believed as far as the file can hold that many frames; 0 tells nothing.
  const int64_t count = layout.info.frames;
  layout.vbrFrames = count > 0 ? std::min<int64_t>(count, audioBytes / smallestFrameBytes(first) + 1) : -1;

  layout.averageKbps = 0;
  if (layout.vbrFrames < 0) {
    int64_t pos = layout.audioStart;
    int frames = 0;
    int64_t sum = 0;
    FrameHeader h;
    while (frames < 8 && pos + 4 <= layout.audioEnd && headerAt(window, pos, h) && sameStream(h, first)) {
      sum += h.bitrateKbps;
      ++frames;
      pos += h.frameBytes;
    }
    layout.averageKbps = static_cast<double>(sum) / std::max(frames, 1);
  }
  layout.skipSamples = 0;
  layout.length = announcedLength(first, layout.vbrFrames, layout.averageKbps, audioBytes);

  // Gapless: the LAME tag says how many samples the encoder added before and after the input; the
  // decoder's own delay comes on top of the first. Believed only with a count the file can hold.
  const InfoFrame& info = layout.info;
  if (info.delay >= 0 && count > 0 && layout.vbrFrames == count) {
    const int64_t total = count * first.samplesPerFrame;
    const int64_t music = total - info.delay - info.padding;
    if (music > 0) {
      layout.skipSamples = info.delay + kDecoderDelay;
      layout.length = static_cast<int32_t>(std::min<int64_t>(music, std::numeric_limits<int32_t>::max()));
    }
  }
  return true;
}

}  // namespace tv::mp3
