#include "formats/mp3/Mp3Huffman.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "formats/mp3/Mp3HuffmanData.h"

namespace tv::mp3 {

namespace {

// Two-level lookup built from a code table: the first kRootBits bits index the root; longer codes
// continue in a sub-table sized for the longest code under that prefix.
// Entry: leaf = (length << 8) | symbol; link = kLink | (sub-table bits << 16) | sub-table offset.
constexpr uint32_t kLink = 0x80000000u;

struct Lookup {
  std::vector<uint32_t> entries;
  int rootBits = 0;
};

Lookup buildLookup(const HuffmanCodeTable& table, int maxRootBits) {
  Lookup lk;
  const int symbols = table.size * table.size;
  int maxLen = 0;
  for (int i = 0; i < symbols; ++i) maxLen = std::max(maxLen, static_cast<int>(table.lengths[i]));
  lk.rootBits = std::min(maxLen, maxRootBits);
  const int root = lk.rootBits;
  // Missing codes (none in the standard's tables, which are complete) decode as 0 over one bit.
  lk.entries.assign(size_t{1} << root, (1u << 8));

  // Longest code under each root prefix, for sizing the sub-tables.
  std::vector<int> subBits(size_t{1} << root, 0);
  for (int i = 0; i < symbols; ++i) {
    const int len = table.lengths[i];
    if (len > root) {
      const uint32_t prefix = table.codes[i] >> (len - root);
      subBits[prefix] = std::max(subBits[prefix], len - root);
    }
  }
  for (uint32_t prefix = 0; prefix < subBits.size(); ++prefix) {
    if (subBits[prefix] == 0) continue;
    const uint32_t offset = static_cast<uint32_t>(lk.entries.size());
    lk.entries[prefix] = kLink | (static_cast<uint32_t>(subBits[prefix]) << 16) | offset;
    lk.entries.resize(offset + (size_t{1} << subBits[prefix]), (static_cast<uint32_t>(root + 1) << 8));
  }
  for (int i = 0; i < symbols; ++i) {
    const int len = table.lengths[i];
    const uint32_t code = table.codes[i];
    const uint32_t symbol = static_cast<uint32_t>(((i / table.size) << 4) | (i % table.size));
    const uint32_t leaf = (static_cast<uint32_t>(len) << 8) | symbol;
    if (len <= root) {
      const uint32_t first = code << (root - len);
      for (uint32_t k = 0; k < (1u << (root - len)); ++k) lk.entries[first + k] = leaf;
    } else {
      const uint32_t prefix = code >> (len - root);
      const uint32_t link = lk.entries[prefix];
      const int sb = static_cast<int>((link >> 16) & 31);
      const uint32_t rest = code & ((1u << (len - root)) - 1);
      const uint32_t first = (link & 0xFFFF) + (rest << (sb - (len - root)));
      for (uint32_t k = 0; k < (1u << (sb - (len - root))); ++k) lk.entries[first + k] = leaf;
    }
  }
  return lk;
}

struct Lookups {
  Lookup pairs[32];
  Lookup quads[2];
  Lookups() {
    for (int t = 0; t < 32; ++t)
      if (kPairCodeTables[t].size) pairs[t] = buildLookup(kPairCodeTables[t], 8);
    for (int t = 0; t < 2; ++t) quads[t] = buildLookup(kQuadCodeTables[t], 8);
  }
};

const Lookups& lookups() {
  static const Lookups tables;
  return tables;
}

// The bits from the current position, MSB first, in a 64-bit buffer that is topped up without
// branches: after refill() at least 56 bits are ready, enough for a pair with its escapes and signs
// (at most 47 bits) or a quadruple. The data must be followed by 16 readable bytes (the reservoir's
// padding): a refill reads up to 15 bytes past the position.
class BitBuffer {
 public:
  BitBuffer(const uint8_t* data, int64_t pos) : data_(data), next_(data + (pos >> 3)) {
    refill();
    skip(static_cast<int>(pos & 7));
  }
  void refill() {
    uint64_t v;
    std::memcpy(&v, next_, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    // The buffer holds the stream's next 64 bits; the bytes loaded again are the same bits.
    bits_ |= v >> count_;
    next_ += (63 - count_) >> 3;
    count_ |= 56;
  }
  uint32_t peek32() const { return static_cast<uint32_t>(bits_ >> 32); }
  uint32_t take(int n) {  // 1 to 32 bits
    const uint32_t v = static_cast<uint32_t>(bits_ >> (64 - n));
    skip(n);
    return v;
  }
  void skip(int n) {
    bits_ <<= n;
    count_ -= n;
  }
  int64_t position() const { return static_cast<int64_t>(next_ - data_) * 8 - count_; }

 private:
  const uint8_t* data_;
  const uint8_t* next_;
  uint64_t bits_ = 0;
  int count_ = 0;  // bits ready at the top of bits_
};

// A table's entries and root size, copied out of the Lookup so that the loops keep them in
// registers (stores to the output could otherwise alias them).
struct Decoder {
  const uint32_t* entries;
  int rootBits;
  explicit Decoder(const Lookup& lk) : entries(lk.entries.data()), rootBits(lk.rootBits) {}
};

inline uint32_t decodeSymbol(BitBuffer& w, Decoder d) {
  const uint32_t bits = w.peek32();
  uint32_t e = d.entries[bits >> (32 - d.rootBits)];
  if (e & kLink) {
    const int sb = static_cast<int>((e >> 16) & 31);
    e = d.entries[(e & 0xFFFF) + ((bits << d.rootBits) >> (32 - sb))];
  }
  w.skip(static_cast<int>(e >> 8));
  return e & 0xFF;
}

// A sign bit follows every non-zero value. Signs are as good as random, so no branches.
inline int32_t withSign(BitBuffer& w, int32_t v) {
  const int nonZero = v != 0;
  const int32_t negative = -static_cast<int32_t>(w.peek32() >> 31 & static_cast<uint32_t>(nonZero));  // 0 or -1
  w.skip(nonZero);
  return (v ^ negative) - negative;
}

}  // namespace

int decodeSpectrum(BitReader& br, int64_t endBit, const GranuleInfo& g, int32_t* out) {
  const Lookups& lk = lookups();
  BitBuffer w(br.data(), br.position());
  const int bigEnd = std::min(g.bigValues * 2, 576);
  const int bounds[4] = {0, std::min(g.region1Start, bigEnd), std::min(std::max(g.region2Start, g.region1Start), bigEnd),
                         bigEnd};
  int i = 0;
  for (int region = 0; region < 3; ++region) {
    const int end = std::max(bounds[region + 1], i);
    const HuffmanCodeTable& table = kPairCodeTables[g.tableSelect[region]];
    if (table.size == 0) {
      // Table 0 codes an all-zero region without bits (4 and 14 are not used; read as 0).
      for (; i < end; ++i) out[i] = 0;
      continue;
    }
    const Decoder lookup(lk.pairs[g.tableSelect[region]]);
    const int linbits = table.linbits;
    for (; i < end; i += 2) {
      if (w.position() > endBit) {
        // Corrupt data ran past its granule: what follows is not this granule's.
        std::fill(out + i, out + 576, 0);
        br.setPosition(w.position());
        return i;
      }
      w.refill();
      const uint32_t symbol = decodeSymbol(w, lookup);
      int32_t x = static_cast<int32_t>(symbol >> 4);
      int32_t y = static_cast<int32_t>(symbol & 15);
      if (linbits) {
        if (x == 15) x += static_cast<int32_t>(w.take(linbits));
        out[i] = withSign(w, x);
        if (y == 15) y += static_cast<int32_t>(w.take(linbits));
        out[i + 1] = withSign(w, y);
      } else {
        out[i] = withSign(w, x);
        out[i + 1] = withSign(w, y);
      }
    }
  }

  // count1 region: quadruples until the granule's bits are used up. A quadruple that overruns the
  // end is not part of the data (encoders may leave stuffing that happens to decode).
  const Decoder quad(lk.quads[g.count1Table]);
  while (i + 4 <= 576 && w.position() < endBit) {
    w.refill();
    const uint32_t symbol = decodeSymbol(w, quad);
    // The quadruple tables are 4 × 4: row v·2 + w, column x·2 + y.
    const int32_t v = withSign(w, static_cast<int32_t>((symbol >> 5) & 1));
    const int32_t u = withSign(w, static_cast<int32_t>((symbol >> 4) & 1));
    const int32_t x = withSign(w, static_cast<int32_t>((symbol >> 1) & 1));
    const int32_t y = withSign(w, static_cast<int32_t>(symbol & 1));
    if (w.position() > endBit) break;
    out[i] = v;
    out[i + 1] = u;
    out[i + 2] = x;
    out[i + 3] = y;
    i += 4;
  }
  br.setPosition(w.position());
  std::fill(out + i, out + 576, 0);
  return i;
}

}  // namespace tv::mp3
