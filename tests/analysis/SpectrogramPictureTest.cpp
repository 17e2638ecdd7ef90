// The spectrogram's picture: palette, gain slider, the bins on the rows and frames on the columns,
// the overlays, the status line, no picture without area; and the picture files.
#include <gtest/gtest.h>

#include <climits>

#include "support/TestSupport.h"
#include "analysis/ImageFile.h"
#include "analysis/SpectrogramPicture.h"

using namespace tv;
using namespace tvtest;

namespace {

// Packs a colour as 0x00RRGGBB, the layout that the palette and the pixel buffers use.
uint32_t rgb(int r, int g, int b) { return static_cast<uint32_t>(r << 16 | g << 8 | b); }

// The entries rise in steps of 2: blue from 0 to 128 (index 64), then green to 128 (index 128),
// then red to 128 (index 192), then towards 254 at index 255.
TEST(SpectrogramPalette, Entries) {
  struct Case {
    int index;
    uint32_t colour;
  } cases[] = {{0, rgb(0, 0, 0)},       {1, rgb(0, 0, 2)},       {64, rgb(0, 0, 128)},    {65, rgb(0, 2, 128)},
               {127, rgb(0, 126, 128)}, {128, rgb(0, 128, 128)}, {129, rgb(2, 128, 128)}, {191, rgb(126, 128, 128)},
               {192, rgb(128, 128, 128)}, {255, rgb(254, 254, 254)}};
  for (const Case& c : cases) EXPECT_EQ(spectrogramPalette()[c.index], c.colour) << c.index;
}

// gainOfSlider gives 255 at or below 0 and 2 at 99 and above, with 25 → 191 and 50 → 127. Every
// colourIndex case fits magnitude × gain × 3 >> 11, clamped to 0…255: 100 × 191 × 3 >> 11 = 27,
// and 1000 × 191 gives 279, clamped to 255. A negative gain gives 0.
TEST(SpectrogramPalette, GainSliderAndColourIndex) {
  struct Gain {
    int slider, gain;
  } gains[] = {{0, 255}, {25, 191}, {20, 204}, {50, 127}, {99, 2}, {100, 2}, {101, 2}, {150, 2},
               {INT_MAX, 2}, {-1, 255}, {-20, 255}, {INT_MIN, 255}};
  for (const Gain& g : gains) EXPECT_EQ(gainOfSlider(g.slider), g.gain) << g.slider;
  struct Index {
    uint16_t magnitude;
    int gain, index;
  } indexes[] = {{0, 255, 0}, {100, 191, 27}, {65535, 255, 255}, {1000, 191, 255}, {2, 2, 0}, {342, 2, 1},
                 {65535, 2, 191}, {500, -7, 0}};
  for (const Index& i : indexes) EXPECT_EQ(colourIndex(i.magnitude, i.gain), i.index) << i.magnitude << " × " << i.gain;
}

// With the full range, the top is the last bin. With the 4 kHz range it is the bin just below 4000
// Hz, for example 4000 / 44100 × 2048 = 185.76 → 185, or the last bin when 4000 Hz reaches half
// the rate (8000 → 255, 8 → 15). The binOfRow cases fit (height − 1 − y) × (top + 1) / height,
// rounded down: 149 × 1024 / 300 = 508.
TEST(SpectrogramRows, TopBinAndRowBins) {
  struct Top {
    int32_t rate;
    bool fourKHz;
    int top;
  } tops[] = {{44100, false, 1023}, {44100, true, 185}, {96000, true, 170}, {16000, true, 256},
              {8000, true, 255},    {6000, true, 127},  {8, true, 15},      {8000, false, 255}};
  for (const Top& t : tops) EXPECT_EQ(topBin(planSpectrogram(t.rate, 0, 1000), t.fourKHz), t.top) << t.rate;
  struct Row {
    int y, height, top, bin;
  } rows[] = {{0, 1024, 1023, 1023}, {1023, 1024, 1023, 0}, {0, 300, 1023, 1020}, {299, 300, 1023, 0},
              {150, 300, 1023, 508}, {0, 1000, 185, 185},   {999, 1000, 185, 0},   {0, 1, 255, 0}};
  for (const Row& r : rows) EXPECT_EQ(binOfRow(r.y, r.height, r.top), r.bin) << r.y << "/" << r.height;
}

// Each column shows the last frame whose first column is at or before it.
TEST(SpectrogramRows, FramesOnColumns) {
  // Frame j starts at column j × width / frames. These cases cover fewer frames than columns
  // (frames repeat), as many frames as columns, and more frames than columns (frames are skipped).
  // A width of one column must still land on the last frame.
  struct Case {
    int width;
    int64_t frames;
  } cases[] = {{100, 1}, {100, 7}, {100, 100}, {100, 344}, {640, 131072}, {1, 5}};
  for (const Case& c : cases) {
    int64_t previous = 0;
    for (int x = 0; x < c.width; ++x) {
      const int64_t j = frameOfColumn(x, c.width, c.frames);
      ASSERT_LE(j * c.width / c.frames, x);
      if (j + 1 < c.frames) {
        ASSERT_GT((j + 1) * c.width / c.frames, x) << c.frames << " x " << x;
      }
      ASSERT_GE(j, previous);
      previous = j;
    }
    EXPECT_EQ(frameOfColumn(c.width - 1, c.width, c.frames), c.frames - 1);
  }
}

// A made-up spectrogram: 4 frames × 8 bins at rate 8 (N 16 would be below the smallest size, so the
// plan says 32 and 16 bins; the magnitudes fill what the plan says).
Spectrogram madeUp(int32_t rate, int32_t length, uint16_t fill) {
  // The second argument is the start frame and the third the length, as the overlay test's "from
  // frame 1000" shows. Every magnitude is set to fill.
  Spectrogram s;
  s.plan = planSpectrogram(rate, 1000, length);
  s.magnitudes.assign(static_cast<size_t>(s.plan.frames * s.plan.bins), fill);
  return s;
}

TEST(SpectrogramPixels, ColoursFollowMagnitudesRowsAndGain) {
  // Tone bin 46 lies on row 1023 − 46 = 977 in every column. Every other pixel must be 0, palette
  // entry 0.
  Spectrogram s = madeUp(44100, 44100, 0);  // 172 frames × 1024 bins
  const int tone = 46;
  for (int64_t j = 0; j < s.plan.frames; ++j) s.magnitudes[static_cast<size_t>(j * s.plan.bins + tone)] = 60000;
  const PictureOptions options{172, 1024, kDefaultGainSlider, false};
  const std::vector<uint32_t> pixels = spectrogramPixels(s, options);
  ASSERT_EQ(pixels.size(), 172u * 1024u);
  for (int y = 0; y < 1024; ++y) {
    const uint32_t expected = y == 1023 - tone ? spectrogramPalette()[255] : 0u;
    for (int x = 0; x < 172; ++x) ASSERT_EQ(pixels[static_cast<size_t>(y) * 172 + x], expected) << x << "," << y;
  }
  // The slider only scales: 60000 × 2 × 3 >> 11 = 175 at the slider's end.
  const std::vector<uint32_t> dim = spectrogramPixels(s, {172, 1024, 100, false});
  EXPECT_EQ(dim[static_cast<size_t>(1023 - tone) * 172], spectrogramPalette()[175]);
  // The 4 kHz range puts the tone higher up: bin 46 of 0 … 185 on 1024 rows.
  const std::vector<uint32_t> zoomed = spectrogramPixels(s, {1, 1024, 0, true});
  for (int y = 0; y < 1024; ++y)
    ASSERT_EQ(zoomed[y] != 0, binOfRow(y, 1024, 185) == tone) << y;
}

TEST(SpectrogramPixels, NoPictureWithoutAreaOrData) {
  // A zero or negative width or height yields no pixels, no overlay lines and an empty status; a
  // spectrogram with no data yields no pixels.
  const Spectrogram s = madeUp(8000, 8000, 100);
  const int sizes[][2] = {{0, 10}, {10, 0}, {-1, 10}, {10, -1}};
  for (const auto& size : sizes) {
    const PictureOptions options{size[0], size[1], 25, false};
    EXPECT_TRUE(spectrogramPixels(s, options).empty());
    const DisplayList overlays = spectrogramOverlays(s, options, true, 1000);
    EXPECT_TRUE(overlays.lines.empty());
    EXPECT_EQ(spectrogramStatus(s, options, {0, 0}), "");
  }
  EXPECT_TRUE(spectrogramPixels(Spectrogram(), {10, 10, 25, false}).empty());
}

// Matches start, end and colour exactly.
bool hasLine(const DisplayList& list, DisplayLine line) {
  for (const DisplayLine& l : list.lines)
    if (l == line) return true;
  return false;
}

TEST(SpectrogramOverlays, GridPositionAndBorders) {
  // 20000 samples at 8000 Hz shown on 500 columns give 200 columns a second. Position 11000 is
  // 1.25 s after the start, so it lands at column 250. 256 bins over 0…4000 Hz give 64 bins per
  // 1000 Hz, drawn on row 255 − 64.
  const Spectrogram s = madeUp(8000, 20000, 0);  // 2.5 s from frame 1000, 256 bins
  const PictureOptions options{500, 256, 25, false};
  const DisplayList list = spectrogramOverlays(s, options, true, 1000 + 10000);
  EXPECT_TRUE(hasLine(list, {{200, 0}, {200, 256}, kSecondsGrid}));  // 1 s
  EXPECT_TRUE(hasLine(list, {{400, 0}, {400, 256}, kSecondsGrid}));  // 2 s
  EXPECT_TRUE(hasLine(list, {{0, 255 - 64}, {500, 255 - 64}, kFrequencyGrid}));   // 1000 Hz: bin 64
  EXPECT_TRUE(hasLine(list, {{0, 255 - 192}, {500, 255 - 192}, kFrequencyGrid}));  // 3000 Hz: bin 192
  EXPECT_TRUE(hasLine(list, {{250, 0}, {250, 256}, kPositionLine}));
  EXPECT_TRUE(hasLine(list, {{0, 255}, {500, 255}, kBorderLight}));
  EXPECT_TRUE(hasLine(list, {{499, 0}, {499, 256}, kBorderLight}));
  EXPECT_TRUE(hasLine(list, {{0, 0}, {500, 0}, kBorderDark}));
  EXPECT_TRUE(hasLine(list, {{0, 0}, {0, 256}, kBorderDark}));
  // No 4000 Hz line (half the rate) and no line at 0 s.
  for (const DisplayLine& l : list.lines) {
    EXPECT_FALSE(l.colour == kFrequencyGrid && l.from.y == 0) << l.from.y;
    EXPECT_FALSE(l.colour == kSecondsGrid && l.from.x == 0);
  }
  // Without the grid only the position line and borders; a position outside the selection has none.
  const DisplayList plain = spectrogramOverlays(s, options, false, 500);
  for (const DisplayLine& l : plain.lines) {
    EXPECT_NE(l.colour, kSecondsGrid);
    EXPECT_NE(l.colour, kFrequencyGrid);
    EXPECT_NE(l.colour, kPositionLine);
  }
  EXPECT_TRUE(hasLine(spectrogramOverlays(s, options, false, 21000), {{499, 0}, {499, 256}, kPositionLine}));
  // Over the 4 kHz range of 44100 Hz the 1000 Hz lines stop at 4000 Hz.
  const Spectrogram wide = madeUp(44100, 44100, 0);
  const DisplayList zoomed = spectrogramOverlays(wide, {100, 186, 25, true}, true, 0);
  int frequencyLines = 0;
  for (const DisplayLine& l : zoomed.lines) frequencyLines += l.colour == kFrequencyGrid;
  EXPECT_EQ(frequencyLines, 3);  // 1000, 2000, 3000 Hz (4000 Hz is bin 185.76, above the top bin 185)
}

TEST(SpectrogramStatusLine, Texts) {
  // Half-second steps over 1248 frames put 5 s at frame 624. Bin 255 is 255 × 8000 / 512 = 3984.4
  // Hz, shown as 3984. Frame 1247 is 9.99 s, shown as 9.9 without rounding up. Magnitude 0 shows
  // −128 dB. A pointer at or beyond the width or height, or at a negative coordinate, gives an
  // empty line.
  Spectrogram s = madeUp(8000, 80000, 0);  // 10 s, 1248 frames × 256 bins, m = 9
  s.magnitudes[static_cast<size_t>(624 * 256 + 64)] = 92682 / 2 + 1;  // −6 dB at 5 s, 1000 Hz
  s.magnitudes[static_cast<size_t>(1247 * 256 + 255)] = 1;
  const PictureOptions options{1248, 256, 25, false};
  struct Case {
    Point pointer;
    const char* text;
  } cases[] = {
      {{0, 255}, "Durée: 0:00:00.0    Fréquence: 0 Hz    Volume:-128 dB"},
      {{624, 255 - 64}, "Durée: 0:00:05.0    Fréquence: 1000 Hz    Volume:-6 dB"},
      {{1247, 0}, "Durée: 0:00:09.9    Fréquence: 3984 Hz    Volume:-99 dB"},
      {{1248, 0}, ""},
      {{-1, 0}, ""},
      {{0, 256}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(spectrogramStatus(s, options, c.pointer), c.text) << c.pointer.x;
  // Hours and minutes: an hour and a bit at 8 Hz.
  const Spectrogram hour = madeUp(8, 8 * 3725, 0);
  EXPECT_EQ(spectrogramStatus(hour, {static_cast<int>(hour.plan.frames), 16, 25, false},
                              {static_cast<int>(hour.plan.frames) - 1, 15}),
            "Durée: 1:02:04.3    Fréquence: 0 Hz    Volume:-128 dB");
}

TEST(SpectrogramOverlays, RasterisedLinesStopBeforeTheirEnd) {
  // A 6×4 buffer of 7s. Lines cover their start but not their end point, so the vertical line
  // fills rows 0…2 only. Lines drawn later cover earlier ones: pixel (2,1) ends up red. The third
  // line is clipped to the buffer. A colour given as 0x00BBGGRR, like 0x0000FF, lands as the pixel
  // 0xFF0000.
  std::vector<uint32_t> pixels(6 * 4, 7);
  DisplayList list;
  list.lines.push_back({{0, 1}, {6, 1}, colorRef(0x11, 0x22, 0x33)});
  list.lines.push_back({{2, 0}, {2, 3}, 0x0000FF});
  list.lines.push_back({{-5, 3}, {100, 3}, 0xFFFFFF});
  rasteriseLines(list, pixels, 6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      uint32_t expected = 7;
      if (y == 1) expected = 0x112233;
      if (x == 2 && y < 3) expected = 0xFF0000;
      if (y == 3) expected = 0xFFFFFF;
      EXPECT_EQ(pixels[static_cast<size_t>(y) * 6 + x], expected) << x << "," << y;
    }
}

// The stored blocks of a zlib stream, inflated (the only kind encodePng writes).
std::vector<uint8_t> inflateStored(const uint8_t* p, size_t size) {
  std::vector<uint8_t> out;
  size_t at = 2;
  for (;;) {
    const bool last = p[at] & 1;
    EXPECT_EQ(p[at] >> 1 & 3, 0);
    const size_t n = p[at + 1] | p[at + 2] << 8;
    EXPECT_EQ((p[at + 3] | p[at + 4] << 8), static_cast<int>(~n & 0xFFFF));
    out.insert(out.end(), p + at + 5, p + at + 5 + n);
    at += 5 + n;
    if (last) break;
  }
  EXPECT_EQ(at + 4, size);
  return out;
}

// PNG chunk lengths and IHDR fields are stored big-endian.
uint32_t big32(const uint8_t* p) { return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

TEST(PictureFiles, PngHoldsThePixels) {
  struct Case {
    int width, height;
  } cases[] = {{1, 1}, {3, 2}, {200, 120}};  // the last needs several stored blocks
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels(static_cast<size_t>(c.width) * c.height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const std::vector<uint8_t> png = encodePng(pixels, c.width, c.height);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    // Walk the chunks: IHDR, IDAT, IEND with their lengths.
    size_t at = 8;
    std::vector<uint8_t> raw;
    std::vector<std::string> types;
    while (at < png.size()) {
      const uint32_t length = big32(&png[at]);
      const std::string type(png.begin() + static_cast<ptrdiff_t>(at) + 4, png.begin() + static_cast<ptrdiff_t>(at) + 8);
      types.push_back(type);
      if (type == "IHDR") {
        EXPECT_EQ(big32(&png[at + 8]), static_cast<uint32_t>(c.width));
        EXPECT_EQ(big32(&png[at + 12]), static_cast<uint32_t>(c.height));
        // Bit depth 8 and colour type 2 (RGB, no alpha).
        EXPECT_EQ(png[at + 16], 8);
        EXPECT_EQ(png[at + 17], 2);
      }
      if (type == "IDAT") raw = inflateStored(&png[at + 8], length);
      at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    ASSERT_EQ(raw.size(), static_cast<size_t>(c.height) * (1 + 3 * c.width));
    // Each raw row is filter byte 0 followed by red, green and blue for each pixel.
    for (int y = 0; y < c.height; ++y) {
      const uint8_t* row = &raw[static_cast<size_t>(y) * (1 + 3 * c.width)];
      ASSERT_EQ(row[0], 0);
      for (int x = 0; x < c.width; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * c.width + x];
        ASSERT_EQ(uint32_t{row[1 + 3 * x]} << 16 | row[2 + 3 * x] << 8 | row[3 + 3 * x], p) << x << "," << y;
      }
    }
  }
  // The CRC of the empty IEND chunk is the well-known AE 42 60 82.
  const std::vector<uint8_t> png = encodePng({0}, 1, 1);
  EXPECT_EQ(std::vector<uint8_t>(png.end() - 4, png.end()), (std::vector<uint8_t>{0xAE, 0x42, 0x60, 0x82}));
  // A picture with no pixels gives no file bytes at all.
  EXPECT_TRUE(encodePng({}, 0, 0).empty());
}

TEST(PictureFiles, BmpIsBottomUp) {
  const std::vector<uint32_t> pixels = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
  const std::vector<uint8_t> bmp = encodeBmp(pixels, 3, 2);
  // A 54-byte header followed by 3 × 2 pixels of 4 bytes each.
  ASSERT_EQ(bmp.size(), 54u + 24u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[28], 32);  // bits per pixel
  EXPECT_EQ(bmp[22], 2);   // positive height
  // The first stored row is the picture's bottom row, each pixel blue, green, red, 0.
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 58), (std::vector<uint8_t>{0x0C, 0x0B, 0x0A, 0}));
  // Offset 54 + 12 is where the second stored row begins, and that row is the picture's top row.
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 66, bmp.begin() + 70), (std::vector<uint8_t>{0x03, 0x02, 0x01, 0}));
  ScratchDir dir;
  EXPECT_TRUE(writeImageFile(dir.path() + "/a.bmp", ImageFormat::Bmp, pixels, 3, 2));
  EXPECT_EQ(readFileBytes(dir.path() + "/a.bmp"), bmp);
  // A file in a folder that does not exist cannot be written, so the call reports false.
  EXPECT_FALSE(writeImageFile(dir.path() + "/no/such/folder/a.png", ImageFormat::Png, pixels, 3, 2));
}

}  // namespace
