// Side information of a layer III frame (the fields between the header and the main data) and the
// scale factors read at the start of each granule's part of the main data.
#pragma once
#include <cstdint>

#include "formats/mp3/Mp3BitReader.h"
#include "formats/mp3/Mp3Header.h"

namespace tv::mp3 {

struct GranuleInfo {
  int part23Length = 0;  // bits of scale factors and Huffman data
  int bigValues = 0;     // pairs in the big-values region (at most 288)
  int globalGain = 0;
  int scalefacCompress = 0;
  bool windowSwitching = false;
  int blockType = 0;  // 0 normal, 1 start, 2 short, 3 stop
  bool mixedBlock = false;
  int tableSelect[3] = {0, 0, 0};
  int subblockGain[3] = {0, 0, 0};
  int region1Start = 0;  // first line of region 1 and of region 2
  int region2Start = 0;
  bool preflag = false;
  int scalefacScale = 0;
  int count1Table = 0;

  bool shortBlocks() const { return blockType == 2; }
};

struct SideInfo {
  int mainDataBegin = 0;
  bool scfsi[2][4] = {};
  GranuleInfo granule[2][2];  // [granule][channel]
};

// Reads the side information that follows the header (and CRC). Returns false when a field has a
// value the standard forbids (window switching with block type 0, a big-values count past the
// spectrum); the frame is then not decodable.
bool parseSideInfo(const FrameHeader& header, const uint8_t* bytes, SideInfo& side);

struct Scalefactors {
  uint8_t longBand[22] = {};
  uint8_t shortBand[13][3] = {};
  // Intensity stereo: the position value that means "not intensity coded" in each band (7 for
  // MPEG-1; the largest value the band's field can hold for MPEG-2).
  uint8_t longIllegal[22] = {};
  uint8_t shortIllegal[13] = {};
  int intensityScale = 0;  // MPEG-2 right channel: scalefac_compress & 1
};

// Reads one channel's scale factors for a granule. `previous` holds the same channel's factors of
// granule 0 (MPEG-1 may reuse them, scfsi); `intensityRight` is set for the right channel of an
// MPEG-2 intensity-stereo frame, whose factors are intensity positions.
void readScalefactors(BitReader& bits, const FrameHeader& header, const SideInfo& side, int granule, int channel,
                      GranuleInfo& info, Scalefactors& factors, bool intensityRight);

}  // namespace tv::mp3
