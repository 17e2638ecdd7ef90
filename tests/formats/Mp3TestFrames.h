// Hand-built MPEG audio layer III frames for the MP3 reader's tests: silent frames of any version,
// rate and bit rate, frames carrying a VBR header, and mono MPEG-1 frames whose spectrum holds one
// Huffman-coded line (so they decode to sound whose level follows the global gain).
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace mp3test {

using Bytes = std::vector<uint8_t>;

class BitWriter {
 public:
  void put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  int used_ = 0;
};

enum Version { Mpeg1 = 3, Mpeg2 = 2, Mpeg25 = 0 };  // the header's version bits

struct FrameSpec {
  Version version = Mpeg1;
  int bitrateIndex = 9;  // 128 kbit/s for MPEG-1
  int rateIndex = 0;     // 44.1 kHz for MPEG-1
  bool mono = false;
  bool padding = false;
};

inline int bitrateKbps(const FrameSpec& f) {
  static const int v1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int v2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  return f.version == Mpeg1 ? v1[f.bitrateIndex] : v2[f.bitrateIndex];
}
inline int sampleRate(const FrameSpec& f) {
  static const int rates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  return rates[f.version == Mpeg1 ? 2 : f.version == Mpeg2 ? 1 : 0][f.rateIndex];
}
inline int frameBytes(const FrameSpec& f) {
  return (f.version == Mpeg1 ? 144000 : 72000) * bitrateKbps(f) / sampleRate(f) + (f.padding ? 1 : 0);
}
inline int sideInfoBytes(const FrameSpec& f) {
  return f.version == Mpeg1 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
}

inline uint32_t headerWord(const FrameSpec& f) {
  return 0xFFE00000u | (uint32_t(f.version) << 19) | (1u << 17) /* layer III */ | (1u << 16) /* no CRC */ |
         (uint32_t(f.bitrateIndex) << 12) | (uint32_t(f.rateIndex) << 10) | (f.padding ? 1u << 9 : 0u) |
         (f.mono ? 3u << 6 : 0u);
}

inline void putHeader(Bytes& frame, uint32_t word) {
  frame[0] = uint8_t(word >> 24);
  frame[1] = uint8_t(word >> 16);
  frame[2] = uint8_t(word >> 8);
  frame[3] = uint8_t(word);
}

// A frame whose side information and main data are all zero: it decodes to silence.
inline Bytes silentFrame(const FrameSpec& f) {
  Bytes frame(size_t(frameBytes(f)), 0);
  putHeader(frame, headerWord(f));
  return frame;
}

// A silent frame carrying a Xing header (frame-count flag as given) after its side information.
inline Bytes xingFrame(const FrameSpec& f, uint32_t count, bool countFlag = true) {
  Bytes frame = silentFrame(f);
  const size_t at = 4 + size_t(sideInfoBytes(f));
  std::memcpy(&frame[at], "Xing", 4);
  frame[at + 7] = countFlag ? 0x0F : 0x0E;
  for (int i = 0; i < 4; ++i) frame[at + 8 + i] = uint8_t(count >> (24 - 8 * i));
  return frame;
}

// A LAME encoder's header frame: "Info" (or "Xing") with all four fields, then the LAME tag with the
// encoder delay and padding (omitted when delay < 0).
inline Bytes lameInfoFrame(const FrameSpec& f, uint32_t count, int delay, int padding, const char* name = "Info") {
  Bytes frame = xingFrame(f, count);
  const size_t at = 4 + size_t(sideInfoBytes(f));
  std::memcpy(&frame[at], name, 4);
  if (delay >= 0) {
    const size_t lame = at + 8 + 4 + 4 + 100 + 4;
    std::memcpy(&frame[lame], "LAME3.100", 9);
    const uint32_t v = (uint32_t(delay) << 12) | uint32_t(padding);
    frame[lame + 21] = uint8_t(v >> 16);
    frame[lame + 22] = uint8_t(v >> 8);
    frame[lame + 23] = uint8_t(v);
  }
  return frame;
}

// A silent frame carrying a VBRI header 32 bytes after the frame header.
inline Bytes vbriFrame(const FrameSpec& f, uint32_t count) {
  Bytes frame = silentFrame(f);
  std::memcpy(&frame[36], "VBRI", 4);
  for (int i = 0; i < 4; ++i) frame[36 + 14 + i] = uint8_t(count >> (24 - 8 * i));
  return frame;
}

// MPEG-1 mono 44.1 kHz 128 kbit/s frame: in both granules line 0 holds +1 (table 1, code "01",
// sign "0"), scaled by 2^((globalGain - 210) / 4).
inline Bytes toneFrame(int globalGain) {
  FrameSpec f;
  f.mono = true;
  BitWriter side;
  side.put(0, 9);  // main_data_begin
  side.put(0, 5);  // private bits
  side.put(0, 4);  // scfsi
  for (int gr = 0; gr < 2; ++gr) {
    side.put(3, 12);   // part2_3_length
    side.put(1, 9);    // big_values: one pair
    side.put(uint32_t(globalGain), 8);
    side.put(0, 4);    // scalefac_compress: no scale factor bits
    side.put(0, 1);    // window_switching_flag
    side.put(1, 5);    // table_select[0]
    side.put(0, 5);
    side.put(0, 5);
    side.put(0, 4);    // region0_count
    side.put(0, 3);    // region1_count
    side.put(0, 1);    // preflag
    side.put(0, 1);    // scalefac_scale
    side.put(0, 1);    // count1table_select
  }
  Bytes frame = silentFrame(f);
  std::memcpy(&frame[4], side.bytes().data(), side.bytes().size());
  frame[4 + 17] = 0x48;  // 010 010: the pair (1, 0) with a plus sign, twice
  return frame;
}

inline void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// The 128 bytes that end the file and are never audio.
inline Bytes id3v1Tag() {
  Bytes tag(128, 0);
  std::memcpy(tag.data(), "TAG", 3);
  return tag;
}

// An APEv2 tag with one text item, with or without its header (the footer always ends it).
inline Bytes apeTag(bool withHeader) {
  Bytes items = {5, 0, 0, 0, 0, 0, 0, 0};  // value size 5, flags 0
  for (char c : std::string("Title")) items.push_back(uint8_t(c));
  items.push_back(0);
  for (char c : std::string("Sound")) items.push_back(uint8_t(c));
  auto block = [&](bool header) {
    Bytes b(32, 0);
    std::memcpy(b.data(), "APETAGEX", 8);
    const uint32_t fields[4] = {2000, uint32_t(items.size() + 32), 1,
                                (withHeader ? 0x80000000u : 0u) | (header ? 0x20000000u : 0u)};
    for (int f = 0; f < 4; ++f)
      for (int i = 0; i < 4; ++i) b[size_t(8 + 4 * f + i)] = uint8_t(fields[f] >> (8 * i));
    return b;
  };
  Bytes tag = withHeader ? block(true) : Bytes();
  append(tag, items);
  append(tag, block(false));
  return tag;
}

// A Lyrics3 block: version 2 (fields, six-digit size, "LYRICS200") or version 1 ("LYRICSEND").
inline Bytes lyrics3(bool version2) {
  std::string text = version2 ? "LYRICSBEGININD00002" "10LYR00010[00:01]La" : "LYRICSBEGIN[00:01]La la";
  if (version2) {
    char size[8];
    std::snprintf(size, sizeof size, "%06zu", text.size());
    text += std::string(size) + "LYRICS200";
  } else {
    text += "LYRICSEND";
  }
  return Bytes(text.begin(), text.end());
}

// An ID3v2.3 tag of `payload` bytes (synchsafe size), with its payload bytes as given.
inline Bytes id3v2Tag(const Bytes& payload, bool footer = false) {
  Bytes tag = {'I', 'D', '3', 3, 0, uint8_t(footer ? 0x10 : 0)};
  const uint32_t n = uint32_t(payload.size());
  for (int shift : {21, 14, 7, 0}) tag.push_back(uint8_t((n >> shift) & 0x7F));
  append(tag, payload);
  if (footer) append(tag, Bytes{'3', 'D', 'I', 3, 0, 0x10, tag[6], tag[7], tag[8], tag[9]});
  return tag;
}

}  // namespace mp3test
