/*
 * Parses a layer III frame's side information and then, per granule and channel, its scale
 * factors. parseSideInfo reads the fields in bitstream order into a zero-padded copy, and takes
 * region boundaries from the band table for the header's sample rate. readScalefactors picks the
 * MPEG-1 path, which uses two field widths and may reuse granule 0's long-band factors, or the
 * MPEG-2/2.5 path, which derives up to four widths from scalefac_compress and records the per-band
 * value that marks "not intensity coded". On MPEG-1, granule 1's `sf` must still hold the same
 * channel's granule 0 factors.
 */
#include "formats/mp3/Mp3SideInfo.h"

#include <algorithm>
#include <iterator>

#include "formats/mp3/Mp3Tables.h"

namespace tv::mp3 {

bool parseSideInfo(const FrameHeader& h, const uint8_t* bytes, SideInfo& side) {
  // The side information is at most 32 bytes; copy it into a padded buffer for the bit reader.
  uint8_t buffer[32 + kBitReaderPadding] = {};
  // Only sideInfoBytes are copied, so the bytes after them in the buffer stay zero and the reader
  // may run past the end safely.
  std::copy(bytes, bytes + h.sideInfoBytes, buffer);
  BitReader br(buffer);
  const bool lsf = h.lowSamplingFrequency();
  const int channels = h.channels;
  const BandTable& bands = kBandTables[h.rateIndex];
  bool valid = true;

  if (lsf) {
    // MPEG-2/2.5 has an 8-bit main_data_begin and 1 or 2 private bits; MPEG-1 has 9 bits, 5 or 3
    // private bits, then scfsi.
    side.mainDataBegin = static_cast<int>(br.read(8));
    br.skip(channels == 1 ? 1 : 2);
  } else {
    side.mainDataBegin = static_cast<int>(br.read(9));
    br.skip(channels == 1 ? 5 : 3);
    for (int ch = 0; ch < channels; ++ch)
      for (int band = 0; band < 4; ++band) side.scfsi[ch][band] = br.readBit();
  }

  for (int gr = 0; gr < h.granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      GranuleInfo& g = side.granule[gr][ch];
      // The reset gives defaults to fields this frame may not write, such as preflag on MPEG-2 or
      // the third table select of switched blocks.
      g = GranuleInfo();
      g.part23Length = static_cast<int>(br.read(12));
      g.bigValues = static_cast<int>(br.read(9));
      // 288 pairs fill all 576 lines; a larger count marks the frame invalid but is still clamped
      // so later decoding stays inside the spectrum.
      if (g.bigValues > 288) {
        valid = false;
        g.bigValues = 288;
      }
      g.globalGain = static_cast<int>(br.read(8));
      g.scalefacCompress = static_cast<int>(br.read(lsf ? 9 : 4));
      g.windowSwitching = br.readBit();
      if (g.windowSwitching) {
        g.blockType = static_cast<int>(br.read(2));
        g.mixedBlock = br.readBit();
        for (int r = 0; r < 2; ++r) g.tableSelect[r] = static_cast<int>(br.read(5));
        for (int w = 0; w < 3; ++w) g.subblockGain[w] = static_cast<int>(br.read(3));
        if (g.blockType == 0) valid = false;
        // Region 0 covers 3 short bands of the 3 windows for short blocks and 8 long bands otherwise;
        // there is no region 2.
        g.region1Start = g.blockType == 2 ? bands.shortBounds[3] * 3 : bands.longBounds[8];
        g.region2Start = 576;
      } else {
        for (int r = 0; r < 3; ++r) g.tableSelect[r] = static_cast<int>(br.read(5));
        const int region0Count = static_cast<int>(br.read(4));
        const int region1Count = static_cast<int>(br.read(3));
        // Example: region0Count 7 and region1Count 2 put region 1 at longBounds[8] and region 2 at
        // longBounds[11]; the min keeps the index within the 23 bounds.
        g.region1Start = bands.longBounds[std::min(region0Count + 1, 22)];
        g.region2Start = bands.longBounds[std::min(region0Count + region1Count + 2, 22)];
      }
      // MPEG-2 sends no preflag bit; readLsf sets it when scalefac_compress is 500 or more.
      if (!lsf) g.preflag = br.readBit();
      g.scalefacScale = static_cast<int>(br.read(1));
      g.count1Table = static_cast<int>(br.read(1));
    }
  }
  return valid;
}

namespace {

void readMpeg1(BitReader& br, const SideInfo& side, int gr, int ch, const GranuleInfo& g, Scalefactors& sf) {
  const int slen1 = kScalefactorSizes[g.scalefacCompress][0];
  const int slen2 = kScalefactorSizes[g.scalefacCompress][1];
  // For MPEG-1 the intensity position 7 marks every band as not intensity coded.
  std::fill(std::begin(sf.longIllegal), std::end(sf.longIllegal), uint8_t{7});
  std::fill(std::begin(sf.shortIllegal), std::end(sf.shortIllegal), uint8_t{7});
  if (g.shortBlocks()) {
    int band = 0;
    if (g.mixedBlock) {
      for (; band < 8; ++band) sf.longBand[band] = static_cast<uint8_t>(br.read(slen1));
      // After the 8 long bands, short bands 3 to 5 use slen1 and bands 6 to 11 use slen2.
      band = 3;
    }
    for (; band < 6; ++band)
      for (int w = 0; w < 3; ++w) sf.shortBand[band][w] = static_cast<uint8_t>(br.read(slen1));
    for (; band < 12; ++band)
      for (int w = 0; w < 3; ++w) sf.shortBand[band][w] = static_cast<uint8_t>(br.read(slen2));
    for (int w = 0; w < 3; ++w) sf.shortBand[12][w] = 0;
    return;
  }
  // Long blocks: four groups of bands; in granule 1 a group flagged in scfsi keeps granule 0's values.
  static constexpr int kGroupStart[5] = {0, 6, 11, 16, 21};
  for (int group = 0; group < 4; ++group) {
    // A skipped group leaves the struct's granule 0 values unchanged, so the caller must pass the
    // same Scalefactors again.
    if (gr == 1 && side.scfsi[ch][group]) continue;
    const int bits = group < 2 ? slen1 : slen2;
    for (int band = kGroupStart[group]; band < kGroupStart[group + 1]; ++band)
      sf.longBand[band] = static_cast<uint8_t>(br.read(bits));
  }
  sf.longBand[21] = 0;
}

void readLsf(BitReader& br, GranuleInfo& g, Scalefactors& sf, bool intensityRight) {
  int slen[4] = {0, 0, 0, 0};
  int table = 0;
  int sfc = g.scalefacCompress;
  if (!intensityRight) {
    if (sfc < 400) {
      // Example: sfc 123 gives 123 >> 4 = 7, so slen 1 and 2, then (123 & 15) >> 2 = 2 and 123 & 3
      // = 3.
      slen[0] = (sfc >> 4) / 5;
      slen[1] = (sfc >> 4) % 5;
      slen[2] = (sfc & 15) >> 2;
      slen[3] = sfc & 3;
      table = 0;
    } else if (sfc < 500) {
      sfc -= 400;
      slen[0] = (sfc >> 2) / 5;
      slen[1] = (sfc >> 2) % 5;
      slen[2] = sfc & 3;
      table = 1;
    } else {
      sfc -= 500;
      slen[0] = sfc / 3;
      slen[1] = sfc % 3;
      g.preflag = true;
      table = 2;
    }
  } else {
    // The intensity right channel uses the low bit as the intensity scale and decodes the widths
    // from the remaining bits.
    sf.intensityScale = sfc & 1;
    sfc >>= 1;
    if (sfc < 180) {
      slen[0] = sfc / 36;
      slen[1] = (sfc % 36) / 6;
      slen[2] = (sfc % 36) % 6;
      table = 3;
    } else if (sfc < 244) {
      sfc -= 180;
      // Example: sfc 200 becomes 20, which gives slen 1, 1 and 0.
      slen[0] = (sfc % 64) >> 4;
      slen[1] = (sfc % 16) >> 2;
      slen[2] = sfc % 4;
      table = 4;
    } else {
      sfc -= 244;
      slen[0] = sfc / 3;
      slen[1] = sfc % 3;
      table = 5;
    }
  }
  // The table row is chosen by the scalefac_compress range, and the column by block kind: 0 long,
  // 1 short, 2 mixed.
  const int kind = g.shortBlocks() ? (g.mixedBlock ? 2 : 1) : 0;
  const uint8_t* counts = kLsfScalefactorCounts[table][kind];

  // The groups fill the bands in order: long bands first (all of them, or 6 for mixed blocks), then
  // short bands window by window.
  int longBand = 0;
  int shortBand = g.mixedBlock ? 3 : 0;
  int window = 0;
  const int longLimit = kind == 0 ? 22 : (kind == 2 ? 6 : 0);
  for (int group = 0; group < 4; ++group) {
    // The all-ones value of the field width: a width of 3 gives 7, and a width of 0 gives 0.
    const uint8_t illegal = static_cast<uint8_t>((1 << slen[group]) - 1);
    for (int i = 0; i < counts[group]; ++i) {
      const uint8_t value = static_cast<uint8_t>(br.read(slen[group]));
      if (longBand < longLimit) {
        sf.longBand[longBand] = value;
        sf.longIllegal[longBand] = illegal;
        ++longBand;
      } else if (shortBand < 13) {
        sf.shortBand[shortBand][window] = value;
        sf.shortIllegal[shortBand] = illegal;
        if (++window == 3) {
          window = 0;
          ++shortBand;
        }
      }
    }
  }
  // Bands without a transmitted factor: 0, and for intensity stereo the previous band's limit.
  for (; longBand < 22; ++longBand) {
    sf.longBand[longBand] = 0;
    sf.longIllegal[longBand] = longBand > 0 ? sf.longIllegal[longBand - 1] : 0;
  }
  for (; shortBand < 13; ++shortBand) {
    for (; window < 3; ++window) sf.shortBand[shortBand][window] = 0;
    window = 0;
    sf.shortIllegal[shortBand] = shortBand > 0 ? sf.shortIllegal[shortBand - 1] : 0;
  }
}

}  // namespace

void readScalefactors(BitReader& br, const FrameHeader& h, const SideInfo& side, int gr, int ch, GranuleInfo& g,
                      Scalefactors& sf, bool intensityRight) {
  // The choice follows the header's low-sampling-frequency flag, which covers MPEG-2 and MPEG-2.5.
  if (h.lowSamplingFrequency())
    readLsf(br, g, sf, intensityRight);
  else
    readMpeg1(br, side, gr, ch, g, sf);
}

}  // namespace tv::mp3
