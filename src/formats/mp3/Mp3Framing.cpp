#include "formats/mp3/Mp3Framing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tv::mp3 {

namespace {

uint32_t bigEndian32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) |
         static_cast<uint32_t>(p[3]);
}

bool headerAt(ByteWindow& window, int64_t pos, FrameHeader& h) {
  const uint8_t* p = window.view(pos, 4);
  return p && parseFrameHeader(p, h);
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

int64_t vbrFrameCount(const uint8_t* frame, const FrameHeader& h) {
  const int sideStart = 4 + (h.hasCrc ? 2 : 0);
  const int tag = sideStart + h.sideInfoBytes;
  if (tag + 12 <= h.frameBytes) {
    bool silent = true;
    for (int i = sideStart; i < tag; ++i) silent = silent && frame[i] == 0;
    if (silent && std::memcmp(frame + tag, "Xing", 4) == 0 && (bigEndian32(frame + tag + 4) & 1) != 0)
      return bigEndian32(frame + tag + 8);
  }
  constexpr int kVbri = 4 + 32;
  if (kVbri + 18 <= h.frameBytes && std::memcmp(frame + kVbri, "VBRI", 4) == 0) return bigEndian32(frame + kVbri + 14);
  return -1;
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
  layout.audioEnd = std::max<int64_t>(0, fileSize - kId3v1Bytes);
  const int64_t start = skipId3v2(window);
  if (!findFrame(window, start, layout.audioEnd, nullptr, layout.firstFrame, layout.first)) return false;
  const FrameHeader& first = layout.first;
  const int64_t audioBytes = layout.audioEnd - layout.firstFrame;

  layout.vbrFrames = -1;
  if (const uint8_t* frame = window.view(layout.firstFrame, first.frameBytes)) {
    const int64_t count = vbrFrameCount(frame, first);
    // A count is only believed as far as the file can hold that many frames; 0 tells nothing.
    if (count > 0) layout.vbrFrames = std::min<int64_t>(count, audioBytes / smallestFrameBytes(first) + 1);
  }

  layout.averageKbps = 0;
  if (layout.vbrFrames < 0) {
    int64_t pos = layout.firstFrame;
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
  layout.length = announcedLength(first, layout.vbrFrames, layout.averageKbps, audioBytes);
  return true;
}

}  // namespace tv::mp3
