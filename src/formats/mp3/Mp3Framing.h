// Finding the frames of an MP3 file and the length it announces: ID3v2 tags at the start are
// skipped, a frame is only taken where a second consistent header follows it, the last 128 bytes
// (room for an ID3v1 tag) never hold audio, and the length comes from a Xing or VBRI frame count or
// else from the average bit rate of the first eight frames.
#pragma once
#include <cstdint>

#include "formats/mp3/Mp3ByteInput.h"
#include "formats/mp3/Mp3Header.h"

namespace tv::mp3 {

constexpr int kId3v1Bytes = 128;

struct StreamLayout {
  FrameHeader first;
  int64_t firstFrame = 0;    // byte offset of the first frame
  int64_t audioEnd = 0;      // frames must end at or before this offset
  int64_t vbrFrames = -1;    // frame count of a Xing or VBRI header, -1 if none
  double averageKbps = 0;    // of the first eight frames, when no count is known
  int32_t length = 0;        // samples per channel the stream announces
};

// Offset just after the ID3v2 tags that start the file (0 if none). A tag's size is the synchsafe
// number in its header (plus 10 bytes of footer when flagged), clamped to the file.
int64_t skipId3v2(ByteWindow& window);

// Searches [from, audioEnd) for a frame: a valid header (consistent with `like` when given) whose
// frame fits before audioEnd and is followed by another consistent header, or that reaches the end
// of the audio. Returns false if there is none.
bool findFrame(ByteWindow& window, int64_t from, int64_t audioEnd, const FrameHeader* like, int64_t& at,
               FrameHeader& header);

// The frame count of a Xing header (side information all zero, then "Xing" whose flags have bit 0
// set) or a VBRI header (32 bytes after the frame header; count 14 bytes into the tag). `frame`
// holds header.frameBytes bytes. Returns -1 if there is none.
int64_t vbrFrameCount(const uint8_t* frame, const FrameHeader& header);

// Lays out the stream of `input`; false when no frame is found.
bool scanStream(ByteInput& input, StreamLayout& layout);

// The length rule: count × samples per frame when a count is known, else
// int(bytes ÷ frame length + 0.9) × samples per frame with frame length = (144 for MPEG-1, 72
// otherwise) × average bit rate ÷ sampling rate. Clamped to what an int32 holds.
int32_t announcedLength(const FrameHeader& first, int64_t vbrFrames, double averageKbps, int64_t audioBytes);

}  // namespace tv::mp3
