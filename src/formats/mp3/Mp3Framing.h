// Finding the frames of an MP3 file and the length it announces: ID3v2 tags at the start and the
// ID3v1, APEv2 and Lyrics3 tags at the end are skipped, a frame is only taken where a second
// consistent header follows it, a Xing/Info or VBRI frame at the start is a header, not audio, and
// the length comes from the LAME tag's gapless figures, a Xing or VBRI frame count, or else from
// the average bit rate of the first eight frames.
#pragma once
#include <cstdint>

#include "formats/mp3/Mp3ByteInput.h"
#include "formats/mp3/Mp3Header.h"

namespace tv::mp3 {

// Decoders put out every sample this many samples late (the filter banks' delay); the encoder
// delay a LAME tag records does not include it.
constexpr int kDecoderDelay = 529;

// What the first frame may say about the stream: a Xing/Info or VBRI header, with its frame count
// (audio frames, the header frame not included) and the encoder delay and padding of a LAME tag.
struct InfoFrame {
  bool present = false;  // the frame is a header frame, not audio
  int64_t frames = -1;   // -1: no count
  int delay = -1;        // samples the encoder put before the input (-1: no LAME tag)
  int padding = -1;      // samples it put after
};

struct StreamLayout {
  FrameHeader first;
  int64_t firstFrame = 0;   // byte offset of the first frame (perhaps a header frame)
  int64_t audioStart = 0;   // byte offset of the first audio frame
  int64_t audioEnd = 0;     // frames must end at or before this offset (the tags at the end excluded)
  InfoFrame info;
  int64_t vbrFrames = -1;   // frame count of a Xing or VBRI header, capped by the file; -1 if none
  double averageKbps = 0;   // of the first eight frames, when no count is known
  int32_t skipSamples = 0;  // decoded samples dropped before the first one delivered
  int32_t length = 0;       // samples per channel delivered
};

// Offset just after the ID3v2 tags that start the file (0 if none). A tag's size is the synchsafe
// number in its header (plus 10 bytes of footer when flagged), clamped to the file.
int64_t skipId3v2(ByteWindow& window);

// Where the audio of a file of `fileSize` bytes ends: before an ID3v1 tag ("TAG" in the last 128
// bytes) and before the APEv2 tags and Lyrics3 blocks that precede it or end the file.
int64_t audioEndBeforeTags(ByteWindow& window, int64_t fileSize);

// Searches [from, audioEnd) for a frame: a valid header (consistent with `like` when given) whose
// frame fits before audioEnd and is followed by another consistent header, or that reaches the end
// of the audio. Returns false if there is none.
bool findFrame(ByteWindow& window, int64_t from, int64_t audioEnd, const FrameHeader* like, int64_t& at,
               FrameHeader& header);

// Reads the header frame `frame` (header.frameBytes bytes) may be: "Xing" or "Info" after side
// information that is all zero (count when bit 0 of the flags is set; LAME tag after the fields the
// flags announce), or "VBRI" 32 bytes after the frame header (count 14 bytes into the tag).
InfoFrame parseInfoFrame(const uint8_t* frame, const FrameHeader& header);

// Lays out the stream of `input`; false when no audio frame is found.
bool scanStream(ByteInput& input, StreamLayout& layout);

// The length rule for a stream without gapless figures: count × samples per frame when a count is
// known, else int(bytes ÷ frame length + 0.9) × samples per frame with frame length = (144 for
// MPEG-1, 72 otherwise) × average bit rate ÷ sampling rate. Clamped to what an int32 holds.
int32_t announcedLength(const FrameHeader& first, int64_t vbrFrames, double averageKbps, int64_t audioBytes);

}  // namespace tv::mp3
