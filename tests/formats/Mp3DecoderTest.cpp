// The layer III decoding stages against the standard's formulas, and the reader over hand-built
// frames: levels, any read count, seeking, and damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "formats/mp3/Mp3Huffman.h"
#include "formats/mp3/Mp3HuffmanData.h"
#include "formats/mp3/Mp3Hybrid.h"
#include "formats/mp3/Mp3Reader.h"
#include "formats/mp3/Mp3Synthesis.h"
#include "formats/mp3/Mp3SynthesisWindow.h"
#include "formats/mp3/Mp3Tables.h"
#include "Mp3TestFrames.h"
#include "support/TestSupport.h"

using namespace tv;
using namespace tv::mp3;
using namespace mp3test;

namespace {

const double kPi = 3.14159265358979323846;

// Writes the low `len` bits of `code`, highest first. For example code 5 with len 4 gives "0101".
std::string codeString(uint32_t code, int len) {
  std::string s;
  for (int i = len - 1; i >= 0; --i) s += ((code >> i) & 1) ? '1' : '0';
  return s;
}

// Checks that every code fits its length and that the Kraft sum Σ2^-len is exactly 1 (no bit
// string left undecodable). It also checks that the codes are distinct and that no code prefixes
// another.
void checkPrefixCode(const HuffmanCodeTable& t, const char* name) {
  const int n = t.size * t.size;
  double kraft = 0;
  std::set<std::string> codes;
  for (int i = 0; i < n; ++i) {
    ASSERT_LT(t.codes[i], 1u << t.lengths[i]) << name << " symbol " << i;
    kraft += std::ldexp(1.0, -t.lengths[i]);
    codes.insert(codeString(t.codes[i], t.lengths[i]));
  }
  EXPECT_DOUBLE_EQ(kraft, 1.0) << name;  // complete: every bit string decodes
  ASSERT_EQ(codes.size(), size_t(n)) << name;
  // In sorted order every string that starts with a given code follows it directly, so checking
  // neighbouring pairs is enough to find any prefix.
  for (auto it = codes.begin(); std::next(it) != codes.end(); ++it)
    EXPECT_NE(std::next(it)->compare(0, it->size(), *it), 0) << name << ": " << *it << " prefixes " << *std::next(it);
}

// Decodes bits written by `w` as one granule with the given side information.
std::vector<int32_t> decodeBits(const BitWriter& w, int bits, const GranuleInfo& g) {
  // Zero bytes past the written bits let the reader fetch ahead without leaving the buffer.
  // Filling the output with -99 makes any line the decoder never set stand out.
  Bytes padded = w.bytes();
  padded.resize(padded.size() + kBitReaderPadding, 0);
  BitReader br(padded.data());
  std::vector<int32_t> values(576, -99);
  decodeSpectrum(br, bits, g, values.data());
  return values;
}

}  // namespace

TEST(Mp3Huffman, TablesAreCompletePrefixCodes) {
  // Indices with size 0 have no table and are skipped.
  for (int t = 0; t < 32; ++t)
    if (kPairCodeTables[t].size) checkPrefixCode(kPairCodeTables[t], ("table " + std::to_string(t)).c_str());
  checkPrefixCode(kQuadCodeTables[0], "table A");
  checkPrefixCode(kQuadCodeTables[1], "table B");
}

// Writes every pair once, with x = i / size and y = i % size. In tables with linbits a 15 escapes
// and is followed by linbits extra bits taken from i's low bits, then added to it. Non-zero values
// get a sign bit, where 1 means negative and alternates with (i + k).
TEST(Mp3Huffman, EveryPairAndQuadrupleDecodesToWhatWasWritten) {
  for (int t = 1; t < 32; ++t) {
    const HuffmanCodeTable& table = kPairCodeTables[t];
    if (!table.size) continue;
    // Every pair of the table once, with alternating signs and, for escapes, linbits.
    BitWriter w;
    int bits = 0;
    std::vector<int32_t> expected;
    auto put = [&](uint32_t v, int n) {
      w.put(v, n);
      bits += n;
    };
    for (int i = 0; i < table.size * table.size; ++i) {
      put(table.codes[i], table.lengths[i]);
      int32_t xy[2] = {i / table.size, i % table.size};
      for (int k = 0; k < 2; ++k) {
        int32_t v = xy[k];
        // For example, in a 16 × 16 table i = 255 gives x = y = 15, and both take 255 & mask as
        // their extra value.
        if (table.linbits && v == 15) {
          const uint32_t extra = uint32_t(i) & ((1u << table.linbits) - 1);
          put(extra, table.linbits);
          v += int32_t(extra);
        }
        if (v) put(uint32_t(i + k) & 1, 1);
        expected.push_back(((i + k) & 1) ? -v : v);
      }
    }
    // count1 region after the pairs: all 16 quadruples of table A or B.
    const int count1 = t & 1;
    const HuffmanCodeTable& quad = kQuadCodeTables[count1];
    for (int q = 0; q < 16; ++q) {
      put(quad.codes[q], quad.lengths[q]);
      // The quadruple's four values are q's bits from the highest down: q = 11 (binary 1011) gives
      // 1, 0, 1, 1.
      for (int b = 3; b >= 0; --b) {
        const int32_t v = (q >> b) & 1;
        if (v) put(uint32_t(q) & 1, 1);
        expected.push_back((q & 1) ? -v : v);
      }
    }
    GranuleInfo g;
    // bigValues counts pairs. With both region starts at 576, the whole big-value region uses
    // tableSelect[0].
    g.bigValues = table.size * table.size;
    g.tableSelect[0] = t;
    g.region1Start = g.region2Start = 576;
    g.count1Table = count1;
    if (expected.size() > 576) continue;  // 16 × 16 tables: pairs only, checked below
    auto values = decodeBits(w, bits, g);
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(values[i], expected[i]) << "table " << t << " value " << i;
    for (size_t i = expected.size(); i < 576; ++i) ASSERT_EQ(values[i], 0);
  }
}

TEST(Mp3Huffman, SixteenBySixteenTablesInFullAndOverrunQuadruplesDropped) {
  for (int t : {13, 15, 16, 23, 24, 31}) {
    const HuffmanCodeTable& table = kPairCodeTables[t];
    // 256 pairs fill lines 0-511; then one quadruple that ends past the granule's bits.
    BitWriter w;
    int bits = 0;
    std::vector<int32_t> expected;
    for (int i = 0; i < 256; ++i) {
      w.put(table.codes[i], table.lengths[i]);
      bits += table.lengths[i];
      for (int32_t v : {i / 16, i % 16}) {
        if (table.linbits && v == 15) {
          w.put(1, table.linbits);
          bits += table.linbits;
          v = 16;
        }
        if (v) {
          w.put(0, 1);
          ++bits;
        }
        expected.push_back(v);
      }
    }
    const HuffmanCodeTable& quad = kQuadCodeTables[0];
    // Quadruple table A's last code, whose four values are all ones.
    w.put(quad.codes[15], quad.lengths[15]);  // 1 1 1 1 needs four sign bits more
    GranuleInfo g;
    g.bigValues = 256;
    g.tableSelect[0] = t;
    g.region1Start = g.region2Start = 576;
    auto values = decodeBits(w, bits + quad.lengths[15] + 2, g);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(values[i], expected[i]) << "table " << t << " value " << i;
    for (int i = 512; i < 576; ++i) ASSERT_EQ(values[i], 0) << "table " << t << " line " << i;
  }
}

// Rebuilds the long-block path in doubles: alias reduction across the 31 sub-band boundaries, an
// 18-in, 36-out inverse MDCT, then the normal, start (type 1) or stop (type 3) window. The filter
// must agree within 2e-4.
TEST(Mp3Hybrid, LongBlocksFollowTheIMDCTAndWindowFormulas) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  FrameHeader h;
  h.rateIndex = 0;
  static const double kCi[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
  for (int blockType : {0, 1, 3}) {
    std::vector<float> spectrum(576);
    for (float& x : spectrum) x = dist(rng);
    // Expected: alias reduction, then x_i = Σ X_k cos(π/72 (2i + 1 + 18)(2k + 1)) windowed.
    std::vector<double> xr(spectrum.begin(), spectrum.end());
    for (int sb = 1; sb < 32; ++sb)
      for (int i = 0; i < 8; ++i) {
        // The butterfly weights cs = 1/√(1 + c²) and ca = c·cs for each of the eight coefficients.
        const double cs = 1 / std::sqrt(1 + kCi[i] * kCi[i]), ca = kCi[i] * cs;
        const double bu = xr[18 * sb - 1 - i], bd = xr[18 * sb + i];
        xr[18 * sb - 1 - i] = bu * cs - bd * ca;
        xr[18 * sb + i] = bd * cs + bu * ca;
      }
    auto window = [&](int i) {
      const double normal = std::sin(kPi / 36 * (i + 0.5));
      // Start window: the normal sine for 0–17, 1 for 18–23, a 12-point sine slope for 24–29, then
      // 0. The stop window is the mirror image.
      if (blockType == 1) return i < 18 ? normal : i < 24 ? 1.0 : i < 30 ? std::sin(kPi / 12 * (i - 18 + 0.5)) : 0.0;
      if (blockType == 3) return i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : normal;
      return normal;
    };
    HybridFilter filter;
    GranuleInfo g;
    g.blockType = blockType;
    g.windowSwitching = blockType != 0;
    float first[18][32], second[18][32];
    filter.process(h, g, spectrum.data(), 576, first);
    std::vector<float> zeros(576, 0.0f);
    // No non-zero lines and all-zero input, so this call's output is only the overlap kept from
    // the first call: the window's second 18 samples.
    filter.process(h, GranuleInfo(), zeros.data(), 0, second);  // flushes the overlap
    for (int sb = 0; sb < 32; ++sb)
      for (int i = 0; i < 36; ++i) {
        double x = 0;
        for (int k = 0; k < 18; ++k) x += xr[18 * sb + k] * std::cos(kPi / 72 * (2 * i + 1 + 18) * (2 * k + 1));
        x *= window(i);
        const int t = i % 18;
        // In odd sub-bands, odd time samples change sign.
        if ((sb & 1) && (t & 1)) x = -x;  // frequency inversion
        const float got = i < 18 ? first[t][sb] : second[t][sb];
        ASSERT_NEAR(got, x, 2e-4) << "block type " << blockType << " sub-band " << sb << " sample " << i;
      }
  }
}

// Short blocks have three 12-point inverse MDCTs per sub-band. Each takes 6 lines, and they are
// placed at offsets 6, 12 and 18 of the 36 outputs, where they overlap. This is checked at three
// rate indices, whose band tables differ.
TEST(Mp3Hybrid, ShortBlocksAreReorderedAndOverlappedByWindow) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (int rateIndex : {0, 3, 8}) {
    FrameHeader h;
    h.rateIndex = rateIndex;
    const BandTable& bands = kBandTables[rateIndex];
    std::vector<float> spectrum(576);
    for (float& x : spectrum) x = dist(rng);
    // Window w's line f (0-191) in band b sits at 3·start(b) + w·width(b) + (f - start(b)).
    auto line = [&](int w, int f) {
      int b = 0;
      while (bands.shortBounds[b + 1] <= f) ++b;
      const int width = bands.shortBounds[b + 1] - bands.shortBounds[b];
      return double(spectrum[3 * bands.shortBounds[b] + w * width + f - bands.shortBounds[b]]);
    };
    HybridFilter filter;
    GranuleInfo g;
    g.blockType = 2;
    g.windowSwitching = true;
    float first[18][32], second[18][32];
    std::vector<float> input = spectrum;
    filter.process(h, g, input.data(), 576, first);
    std::vector<float> zeros(576, 0.0f);
    filter.process(h, GranuleInfo(), zeros.data(), 0, second);
    for (int sb = 0; sb < 32; ++sb) {
      double z[36] = {};
      for (int w = 0; w < 3; ++w)
        for (int i = 0; i < 12; ++i) {
          double x = 0;
          for (int k = 0; k < 6; ++k) x += line(w, sb * 6 + k) * std::cos(kPi / 24 * (2 * i + 1 + 6) * (2 * k + 1));
          // Window w adds into z[6 + 6w … 17 + 6w]; z[0–5] and z[30–35] stay zero.
          z[6 + 6 * w + i] += x * std::sin(kPi / 12 * (i + 0.5));
        }
      for (int i = 0; i < 36; ++i) {
        const int t = i % 18;
        const double expected = ((sb & 1) && (t & 1)) ? -z[i] : z[i];
        const float got = i < 18 ? first[t][sb] : second[t][sb];
        ASSERT_NEAR(got, expected, 1e-4) << "rate " << rateIndex << " sub-band " << sb << " sample " << i;
      }
    }
  }
}

// Repeats the standard's synthesis step by step in doubles for 24 slots. The 1024-value V history
// carries from slot to slot, so later slots also test the filter's stored state.
TEST(Mp3Synthesis, FollowsTheMatrixingAndWindowingOfTheStandard) {
  // The window D: the listed half, mirrored as the data file describes.
  double d[512];
  for (int i = 0; i <= 256; ++i) d[i] = kSynthesisWindowHalf[i] / 65536.0;
  // The second half mirrors the first about 256: the sign flips except where 512 - i is a multiple
  // of 64.
  for (int i = 257; i < 512; ++i) d[i] = (512 - i) % 64 == 0 ? d[512 - i] : -d[512 - i];
  EXPECT_NEAR(d[256], 1.144989014, 1e-8);  // the window's peak
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  SynthesisFilter filter;
  std::vector<double> v(1024, 0.0);
  for (int slot = 0; slot < 24; ++slot) {
    float s[32];
    for (float& x : s) x = dist(rng);
    float out[32];
    filter.process(s, out, 1);
    // Shift V by 64, V[i] = Σ cos((16 + i)(2k + 1)π/64)·S[k]; U from V; W = U·D; sum 16 rows.
    for (int i = 1023; i >= 64; --i) v[i] = v[i - 64];
    for (int i = 0; i < 64; ++i) {
      double sum = 0;
      for (int k = 0; k < 32; ++k) sum += std::cos((16 + i) * (2 * k + 1) * kPi / 64) * s[k];
      v[i] = sum;
    }
    double u[512];
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 32; ++j) {
        // Each of the 8 blocks of U takes 32 values from V[128i…] and 32 from V[128i + 96…].
        u[i * 64 + j] = v[i * 128 + j];
        u[i * 64 + 32 + j] = v[i * 128 + 96 + j];
      }
    for (int j = 0; j < 32; ++j) {
      double sum = 0;
      for (int i = 0; i < 16; ++i) sum += u[j + 32 * i] * d[j + 32 * i];
      ASSERT_NEAR(out[j], sum, 1e-4) << "slot " << slot << " sample " << j;
    }
  }
}

namespace {

// Frames of rising and falling level: gain 190 + (i % 16).
Bytes toneStream(int frames) {
  Bytes bytes;
  for (int i = 0; i < frames; ++i) append(bytes, toneFrame(190 + i % 16));
  append(bytes, id3v1Tag());
  return bytes;
}

// Root mean square over [begin, end); `end` must be greater than `begin`.
double rms(const std::vector<int32_t>& v, size_t begin, size_t end) {
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += double(v[i]) * v[i];
  return std::sqrt(sum / double(end - begin));
}

}  // namespace

TEST(Mp3Reader, LevelFollowsTheGlobalGainAndSilenceIsExact) {
  Bytes bytes;
  for (int i = 0; i < 4; ++i) append(bytes, toneFrame(200));
  for (int i = 0; i < 4; ++i) append(bytes, toneFrame(204));  // four quarter steps: twice the level
  for (int i = 0; i < 4; ++i) append(bytes, silentFrame(FrameSpec{Mpeg1, 9, 0, true, false}));
  append(bytes, id3v1Tag());
  auto src = OpenMp3SourceFromMemory(bytes);
  ASSERT_EQ(src->status, kSourceReady);
  ASSERT_EQ(src->channels, 1);
  auto pcm = tvtest::readAll(*src);
  // Twelve mono frames of 1152 samples each.
  ASSERT_EQ(pcm.size(), size_t(12 * 1152));
  // Frames 2–3 and 6–7 stay clear of the first frames and of the gain change at frame 4, whose
  // overlap runs into the next frame.
  const double low = rms(pcm, 1152 * 2, 1152 * 4), high = rms(pcm, 1152 * 6, 1152 * 8);
  EXPECT_GT(low, 100.0);
  EXPECT_NEAR(high / low, 2.0, 0.02);
  // Two frames after the sound stops, the overlap and the filter bank have emptied.
  for (size_t i = 1152 * 10; i < pcm.size(); ++i) ASSERT_EQ(pcm[i], 0) << i;
}

TEST(Mp3Reader, AnyReadCountGivesTheSameSamples) {
  auto whole = OpenMp3SourceFromMemory(toneStream(30));
  const int32_t length = whole->length();
  auto expected = tvtest::readFrames(*whole, length + 500, length + 500);
  // Chunk sizes include 1, just under half a frame, exactly one frame, one past a frame and
  // several frames. Reading past the length must advance the position as well.
  for (int32_t chunk : {1, 7, 575, 1152, 1153, 5000}) {
    auto src = OpenMp3SourceFromMemory(toneStream(30));
    auto got = tvtest::readFrames(*src, length + 500, chunk);
    ASSERT_EQ(got, expected) << "chunk " << chunk;
    EXPECT_EQ(src->position(), length + 500);
  }
  // Past the length: silence.
  for (size_t i = size_t(length); i < expected.size(); ++i) ASSERT_EQ(expected[i], 0);
}

TEST(Mp3Reader, SeekingMatchesReadingThrough) {
  auto src = OpenMp3SourceFromMemory(toneStream(30));
  const int32_t length = src->length();
  auto all = tvtest::readFrames(*src, length);
  // Targets include a frame boundary and its neighbour, a jump backwards (2000 after 17 × 1152 +
  // 3), the end itself, past the end, and before 0. The position reports the target even outside
  // [0, length).
  for (int32_t target : {0, 1, 1151, 1152, 5000, 17 * 1152 + 3, 2000, length - 10, length, length + 100, -300}) {
    src->seek(target);
    EXPECT_EQ(src->position(), target);
    auto got = tvtest::readFrames(*src, 700);
    for (int32_t i = 0; i < 700; ++i) {
      const int64_t at = int64_t(target) + i;
      const int32_t want = at >= 0 && at < length ? all[size_t(at)] : 0;
      ASSERT_EQ(got[size_t(i)], want) << "target " << target << " frame " << i;
    }
  }
}

TEST(Mp3Reader, DamagedAndTruncatedInputNeverCrashes) {
  const Bytes good = toneStream(12);
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    Bytes bytes = good;
    // Odd rounds also cut the stream to a random length from 0 up to its full size.
    if (round % 2) {
      bytes.resize(rng() % (good.size() + 1));
    }
    const int flips = 1 + int(rng() % 40);
    // One to 40 random bytes are overwritten, guarded against an empty buffer.
    for (int i = 0; i < flips && !bytes.empty(); ++i) bytes[rng() % bytes.size()] = uint8_t(rng());
    auto src = OpenMp3SourceFromMemory(bytes);
    if (src->status != kSourceReady) continue;
    ASSERT_GE(src->length(), 0);
    // Twelve frames of input; even damaged headers must not claim more than 200 frames.
    ASSERT_LE(src->length(), 200 * 1152);  // bounded by what the bytes can hold
    auto pcm = tvtest::readFrames(*src, src->length(), 1000);
    // No sample may exceed the source's own peakBound, even from damaged frames.
    for (int32_t s : pcm) ASSERT_LE(std::abs(s), src->peakBound);
    src->seek(src->length() / 2);
    tvtest::readFrames(*src, 2000, 333);
  }
}

TEST(Mp3Reader, GarbageBetweenFramesIsSkipped) {
  Bytes bytes;
  for (int i = 0; i < 5; ++i) append(bytes, toneFrame(200));
  // All 0xFF looks like a frame sync, so the reader must skip these bytes and find the next real
  // frame.
  append(bytes, Bytes(333, 0xFF));  // sync-like junk
  for (int i = 0; i < 5; ++i) append(bytes, toneFrame(200));
  append(bytes, id3v1Tag());
  auto src = OpenMp3SourceFromMemory(bytes);
  ASSERT_EQ(src->status, kSourceReady);
  auto pcm = tvtest::readFrames(*src, 10 * 1152);
  // All ten frames are decoded: the last ones carry sound.
  EXPECT_GT(rms(pcm, 8 * 1152, 10 * 1152), 100.0);
}

namespace {

// toneStream(frames) preceded by a LAME header frame.
Bytes withInfoFrame(const Bytes& header, int frames) {
  Bytes bytes = header;
  append(bytes, toneStream(frames));
  return bytes;
}

const FrameSpec kMonoSpec{Mpeg1, 9, 0, true, false};

}  // namespace

// For each case, skip = delay + 529 and length = 30 × 1152 − delay − padding. For example, delay
// 576 and padding 1000 give 34560 − 1576 = 32984 samples starting at decoded sample 1105.
TEST(Mp3Gapless, LameDelayAndPaddingAreTrimmed) {
  auto plain = OpenMp3SourceFromMemory(toneStream(30));
  ASSERT_EQ(plain->length(), 30 * 1152);
  const auto decoded = tvtest::readFrames(*plain, 30 * 1152);
  const struct {
    const char* what;
    Bytes header;
    int32_t length;
    int32_t skip;  // decoded samples before the first one delivered
  } cases[] = {
      {"Info with LAME tag", lameInfoFrame(kMonoSpec, 30, 576, 1000), 30 * 1152 - 1576, 576 + 529},
      {"Xing with LAME tag, large delay", lameInfoFrame(kMonoSpec, 30, 2000, 1200, "Xing"), 30 * 1152 - 3200, 2529},
      {"no delay", lameInfoFrame(kMonoSpec, 30, 0, 600), 30 * 1152 - 600, 529},
      // Without a LAME tag the header frame is skipped and the count gives the length.
      {"Info without LAME tag", lameInfoFrame(kMonoSpec, 30, -1, 0), 30 * 1152, 0},
      {"VBRI", vbriFrame(kMonoSpec, 30), 30 * 1152, 0},
      // Figures that cannot be right are not believed.
      {"delay and padding above the length", lameInfoFrame(kMonoSpec, 2, 2000, 1000), 2 * 1152, 0},
      {"count beyond the file", lameInfoFrame(kMonoSpec, 5000, 576, 1000), (30 * 417 / 104 + 1) * 1152, 0},
  };
  for (const auto& c : cases) {
    auto src = OpenMp3SourceFromMemory(withInfoFrame(c.header, 30));
    ASSERT_EQ(src->status, kSourceReady) << c.what;
    ASSERT_EQ(src->length(), c.length) << c.what;
    const auto got = tvtest::readFrames(*src, c.length, 1000);
    for (int32_t i = 0; i < c.length; ++i) {
      const int64_t at = int64_t(i) + c.skip;
      // Delivered sample i is decoded sample i + skip, and anything past the 30 decoded frames is
      // zero.
      const int32_t want = at < int64_t(30 * 1152) ? decoded[size_t(at)] : 0;
      ASSERT_EQ(got[size_t(i)], want) << c.what << " sample " << i;
    }
  }
}

TEST(Mp3Gapless, SeekingCountsFromTheFirstDeliveredSample) {
  auto src = OpenMp3SourceFromMemory(withInfoFrame(lameInfoFrame(kMonoSpec, 30, 1500, 800), 30));
  const int32_t length = src->length();
  // Delay 1500 + padding 800 = 2300 leaves 34560 − 2300 = 32260 samples, and the skip is 1500 +
  // 529 = 2029.
  ASSERT_EQ(length, 30 * 1152 - 2300);
  const auto all = tvtest::readFrames(*src, length);
  // Targets on both sides of frame boundaries of the decoded stream (skip 2029).
  for (int32_t target : {0, 1, 1152 - 2029 + 1152, 1152 * 3 - 2029, 1152 * 3 - 2029 - 1, 9000, length - 1, length,
                         -50, 500}) {
    src->seek(target);
    // Positions count from the first delivered sample, not from the start of the decoded stream.
    ASSERT_EQ(src->position(), target);
    const auto got = tvtest::readFrames(*src, 1500, 333);
    for (int32_t i = 0; i < 1500; ++i) {
      const int64_t at = int64_t(target) + i;
      const int32_t want = at >= 0 && at < length ? all[size_t(at)] : 0;
      ASSERT_EQ(got[size_t(i)], want) << "target " << target << " sample " << i;
    }
  }
}
