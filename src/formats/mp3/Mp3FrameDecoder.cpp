#include "formats/mp3/Mp3FrameDecoder.h"

#include <algorithm>
#include <cstring>

#include "formats/mp3/Mp3Huffman.h"
#include "formats/mp3/Mp3Requantize.h"

namespace tv::mp3 {

namespace {

// main_data_begin reaches back at most 511 bytes (9 bits); one frame adds at most 1441 more.
constexpr int kReservoirKeep = 511;
constexpr int kReservoirCapacity = 4096;

}  // namespace

FrameDecoder::FrameDecoder(float scale)
    : reservoir_(kReservoirCapacity + kBitReaderPadding, 0), synthesis_{SynthesisFilter(scale), SynthesisFilter(scale)} {
  reset();
}

void FrameDecoder::reset() {
  reservoirBytes_ = 0;
  std::fill(reservoir_.begin(), reservoir_.end(), 0);
  for (int ch = 0; ch < 2; ++ch) {
    factors_[ch] = Scalefactors();
    hybrid_[ch].reset();
    synthesis_[ch].reset();
  }
}

void FrameDecoder::appendMainData(const FrameHeader& h, const uint8_t* frame) {
  const int offset = h.mainDataOffset();
  const int bytes = h.frameBytes - offset;
  // Keep only what a later frame can reach back to, then add this frame's main data.
  if (reservoirBytes_ > kReservoirKeep) {
    std::memmove(reservoir_.data(), reservoir_.data() + reservoirBytes_ - kReservoirKeep, kReservoirKeep);
    reservoirBytes_ = kReservoirKeep;
  }
  const int room = kReservoirCapacity - reservoirBytes_;
  const int n = std::min(bytes, room);
  std::memcpy(reservoir_.data() + reservoirBytes_, frame + offset, static_cast<size_t>(n));
  reservoirBytes_ += n;
  std::memset(reservoir_.data() + reservoirBytes_, 0, kBitReaderPadding);
}

void FrameDecoder::skip(const FrameHeader& h, const uint8_t* frame) { appendMainData(h, frame); }

void FrameDecoder::silence(const FrameHeader& h, float* pcm, int outputChannels) {
  // Run the filter banks on zeros so that the tail of the last good granule still comes out and
  // the next good frame starts from a consistent state.
  std::memset(subbands_, 0, sizeof subbands_);
  std::memset(xr_, 0, sizeof xr_);
  GranuleInfo zero;
  for (int gr = 0; gr < h.granules; ++gr) {
    for (int ch = 0; ch < outputChannels; ++ch) {
      hybrid_[ch].process(h, zero, xr_[ch], 0, subbands_);
      float* out = pcm + ch * kChannelStride + gr * 576;
      for (int t = 0; t < 18; ++t) synthesis_[ch].process(subbands_[t], out + t * 32, 1);
    }
  }
}

bool FrameDecoder::decode(const FrameHeader& h, const uint8_t* frame, float* pcm, int outputChannels) {
  SideInfo side;
  const bool sideValid = parseSideInfo(h, frame + 4 + (h.hasCrc ? 2 : 0), side);
  const int available = reservoirBytes_;
  appendMainData(h, frame);
  // Where this frame's main data begins: main_data_begin bytes before its own, in the reservoir.
  const int64_t ownStart = reservoirBytes_ - (h.frameBytes - h.mainDataOffset());
  if (!sideValid || side.mainDataBegin > available || ownStart < 0) {
    silence(h, pcm, outputChannels);
    return false;
  }
  return decodeGranules(h, side, ownStart - side.mainDataBegin, pcm, outputChannels);
}

bool FrameDecoder::decodeGranules(const FrameHeader& h, const SideInfo& constSide, int64_t startByte, float* pcm,
                                  int outputChannels) {
  SideInfo side = constSide;
  const int channels = h.channels;
  const int64_t endBits = static_cast<int64_t>(reservoirBytes_) * 8;
  BitReader br(reservoir_.data(), startByte * 8);
  int64_t granuleStart = startByte * 8;
  bool complete = true;

  for (int gr = 0; gr < h.granules; ++gr) {
    int nonzero[2] = {0, 0};
    for (int ch = 0; ch < channels; ++ch) {
      GranuleInfo& g = side.granule[gr][ch];
      int64_t granuleEnd = granuleStart + g.part23Length;
      if (granuleEnd > endBits) {
        // The side information claims more bits than the frames hold: decode what is there.
        granuleEnd = endBits;
        complete = false;
      }
      br.setPosition(granuleStart);
      const bool intensityRight = ch == 1 && h.intensityStereo();
      readScalefactors(br, h, side, gr, ch, g, factors_[ch], intensityRight);
      int nz = 0;
      if (br.position() <= granuleEnd) {
        nz = decodeSpectrum(br, granuleEnd, g, values_);
      } else {
        complete = false;
      }
      requantize(h, g, factors_[ch], values_, nz, xr_[ch]);
      nonzero[ch] = nz;
      granuleStart = granuleEnd;
    }
    if (channels == 2)
      decodeJointStereo(h, side.granule[gr][1], factors_[1], xr_[0], xr_[1], nonzero[0], nonzero[1]);

    for (int ch = 0; ch < outputChannels; ++ch) {
      const int src = std::min(ch, channels - 1);
      float* out = pcm + ch * kChannelStride + gr * 576;
      if (src != ch) {
        // A mono stream wanted in stereo: copy the channel just filtered.
        std::copy(out - kChannelStride, out - kChannelStride + 576, out);
        continue;
      }
      hybrid_[ch].process(h, side.granule[gr][src], xr_[src], nonzero[src], subbands_);
      for (int t = 0; t < 18; ++t) synthesis_[ch].process(subbands_[t], out + t * 32, 1);
    }
  }
  return complete;
}

}  // namespace tv::mp3
