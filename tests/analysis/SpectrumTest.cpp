// The spectrum at a position: the dB rule, the bins' frequencies, where tones land, channels kept
// apart, the position honoured; and the plot's axes and display list.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/AnalysisSignals.h"
#include "support/TestSupport.h"
#include "analysis/Spectrum.h"
#include "analysis/SpectrumAxes.h"
#include "analysis/SpectrumPlot.h"
#include "dsp/Fft.h"

using namespace tv;
using namespace tvtest;
using analysis_test::peakBin;
using analysis_test::sine;

namespace {

double atDb(double db) { return kMagnitudeReference * std::pow(10.0, db / 20.0); }

TEST(SpectrumLevels, MagnitudeToDecibelByte) {
  struct Case {
    double magnitude;
    int db;
  } cases[] = {
      {0.0, -127},         {-5.0, -127},        {1e-300, -127},      {kMagnitudeReference, 0},
      {atDb(6.49), 6},     {atDb(6.51), 7},     {atDb(-6.49), -6},   {atDb(-6.51), -7},
      {atDb(126.6), 127},  {atDb(300), 127},    {atDb(-126.6), -127}, {1.0, -99},
  };
  for (const Case& c : cases) EXPECT_EQ(magnitudeToDb(c.magnitude), c.db) << c.magnitude;
}

// The level table against the logarithm, over magnitudes from far below −127 dB to far above +127.
TEST(SpectrumLevels, TableAgreesWithTheLogarithm) {
  for (double m = 1e-4; m < 1e12; m *= 1.0007) {
    const double x = 20.0 * std::log10(m / kMagnitudeReference);
    if (std::abs(x - std::round(x - 0.5) - 0.5) < 1e-9) continue;  // on a rounding edge
    const int expected = x > 127 ? 127 : x < -127 ? -127 : static_cast<int>(x > 0 ? x + 0.5 : x - 0.5);
    ASSERT_EQ(magnitudeToDb(m), expected) << m;
  }
}

TEST(SpectrumLevels, BinFrequencies) {
  struct Case {
    int bin;
    int32_t rate, hz;
  } cases[] = {{0, 44100, 0}, {93, 44100, 1001}, {2047, 44100, 22039}, {2047, 96000, 47976}, {1, 8000, 1},
               {2047, 8, 3}};
  for (const Case& c : cases) EXPECT_EQ(spectrumBinHz(c.bin, c.rate), c.hz) << c.bin << " @ " << c.rate;
}

// The dB bytes against a direct evaluation of the windowed DFT (Hamming with divisor N) on noise.
TEST(SpectrumLevels, MatchDirectWindowedTransform) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> value(-524288, 524287);
  std::vector<int32_t> frames(kSpectrumPoints);
  for (int32_t& v : frames) v = value(random);
  const Spectrum spectrum = spectrumOfFrames(frames.data(), 1, 44100);
  const long double pi = 3.14159265358979323846264338327950288L;
  for (int k : {0, 1, 2, 93, 1000, 2047}) {
    long double re = 0, im = 0;
    for (int i = 0; i < kSpectrumPoints; ++i) {
      const long double w = 0.54L - 0.46L * std::cos(2 * pi * i / kSpectrumPoints);
      const long double a = -2 * pi * static_cast<long double>((int64_t{i} * k) % kSpectrumPoints) / kSpectrumPoints;
      re += frames[i] * w * std::cos(a);
      im += frames[i] * w * std::sin(a);
    }
    const long double magnitude = std::sqrt(re * re + im * im) / kSpectrumPoints;
    EXPECT_EQ(spectrum.levels[0][k], magnitudeToDb(static_cast<double>(magnitude))) << "bin " << k;
  }
}

// The levels are of |X| / N: a full-scale sine's peak reads near 0 dB (0.27 × 524288 under the
// window, +3.7 dB), every 20 dB less in the signal reads 20 dB less, at any rate and in either channel.
TEST(SpectrumLevels, SineLevelsAgainstFullScale) {
  struct Case {
    int32_t rate;
    int channels;
    double hz, dbfs;
    int peak;
  } cases[] = {{44100, 1, 1000, 0, 4},     {44100, 1, 1000, -60, -56}, {44100, 2, 1000, -20, -16},
               {8000, 1, 1000, -6, -2},    {96000, 2, 5000, -60, -56}, {44100, 1, 15000, -100, -96}};
  for (const Case& c : cases) {
    const double amplitude = 524272 * std::pow(10.0, c.dbfs / 20.0);
    for (int channel = 0; channel < c.channels; ++channel) {
      VectorSource source(c.rate, c.channels, sine(c.rate, c.channels, kSpectrumPoints, c.hz, amplitude, channel));
      const Spectrum spectrum = spectrumAt(source, 0);
      const int bin = peakBin(spectrum.levels[channel]);
      EXPECT_EQ(bin, static_cast<int>(std::lround(c.hz * kSpectrumPoints / c.rate))) << c.hz << " Hz @ " << c.rate;
      EXPECT_NEAR(spectrum.levels[channel][bin], c.peak, 1) << c.dbfs << " dBFS @ " << c.rate << " channel " << channel;
    }
  }
}

TEST(SpectrumAtPosition, TonesLandInTheirBins) {
  struct Case {
    int32_t rate;
    double hz;
    int bin;
  } cases[] = {{44100, 1000, 93}, {8000, 1000, 512}, {96000, 1000, 43}, {44100, 15000, 1393}};
  for (const Case& c : cases) {
    VectorSource source(c.rate, 1, sine(c.rate, 1, kSpectrumPoints, c.hz, 524272));
    const Spectrum spectrum = spectrumAt(source, 0);
    EXPECT_EQ(spectrum.channels, 1);
    EXPECT_EQ(spectrum.rate, c.rate);
    EXPECT_EQ(peakBin(spectrum.levels[0]), c.bin) << c.hz << " Hz @ " << c.rate;
  }
}

TEST(SpectrumAtPosition, StereoChannelsAreTransformedApart) {
  for (int toneChannel : {0, 1}) {
    VectorSource source(44100, 2, sine(44100, 2, kSpectrumPoints, 1000, 300000, toneChannel));
    const Spectrum spectrum = spectrumAt(source, 0);
    ASSERT_EQ(spectrum.channels, 2);
    EXPECT_EQ(peakBin(spectrum.levels[toneChannel]), 93);
    for (int k = 0; k < kSpectrumBins; ++k) ASSERT_EQ(spectrum.levels[1 - toneChannel][k], kSpectrumFloorDb) << k;
  }
}

// The 4096 frames come from the position: silence before the tone, the tone from it on, and zeros
// past the end of the sound.
TEST(SpectrumAtPosition, ReadsFromThePosition) {
  const int32_t toneFrom = 10000;
  VectorSource source(44100, 1, sine(44100, 1, 20000, 3000, 400000, 0, toneFrom));
  struct Case {
    int32_t position;
    bool tone;
  } cases[] = {{0, false}, {toneFrom - kSpectrumPoints, false}, {toneFrom, true}, {20000, false}, {90000, false}};
  for (const Case& c : cases) {
    const Spectrum spectrum = spectrumAt(source, c.position);
    if (c.tone) {
      EXPECT_EQ(peakBin(spectrum.levels[0]), 279) << c.position;  // 3000 × 4096 / 44100 = 278.6
    } else {
      for (int k = 0; k < kSpectrumBins; ++k) ASSERT_EQ(spectrum.levels[0][k], kSpectrumFloorDb) << c.position;
    }
  }
}

TEST(SpectrumAxes, FrequencyAxisMapsPixelsLogarithmically) {
  struct Case {
    int width, zoom, first, x, bin;
  } cases[] = {
      {1000, 0, 0, 0, 0},      {1000, 0, 0, 500, 409},  {1000, 0, 0, 999, 2041}, {1000, 0, 0, 1000, 2047},
      {1000, 2, 100, 500, 202}, {1000, 2, 100, 0, 100}, {1000, 1, 1024, 1000, 2047}, {1000, 0, 0, 5000, 2047},
      {0, 0, 0, 10, 0},        {-4, 1, 300, 10, 300},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrequencyAxis(c.width, c.zoom, c.first).binAt(c.x), c.bin) << c.width << " z" << c.zoom << " x" << c.x;
}

TEST(SpectrumAxes, BinToPixelIsTheInverse) {
  for (int zoom = 0; zoom <= 2; ++zoom) {
    const FrequencyAxis axis(777, zoom, 40);
    for (int x = 0; x < 777; ++x) {
      const int bin = axis.binAt(x);
      ASSERT_LE(axis.xOf(bin), x + 1e-9) << "zoom " << zoom << " x " << x;
      if (bin < kSpectrumBins - 1) {
        ASSERT_GT(axis.xOf(bin + 1), x) << "zoom " << zoom << " x " << x;
      }
    }
  }
}

TEST(SpectrumAxes, LevelsToRows) {
  struct Case {
    int db, height, zoom, scroll, y;
  } cases[] = {
      {0, 256, 0, 0, 0},     {-64, 256, 0, 0, 128}, {-64, 256, 1, 0, 256}, {-64, 256, 1, 100, 156},
      {-6, 100, 2, 50, -32}, {-127, 300, 0, 0, 299}, {-127, 300, 2, 500, 299}, {-10, 128, 0, 40, 10},
      {12, 128, 0, 0, -12},
  };
  for (const Case& c : cases) {
    SpectrumView view;
    view.zoomY = c.zoom;
    view.scrollY = c.scroll;
    EXPECT_EQ(levelToY(c.db, c.height, view), c.y) << c.db << " dB, zoom " << c.zoom << " scroll " << c.scroll;
  }
}

TEST(SpectrumAxes, ViewIsClampedAndZoomFactorsShown) {
  const SpectrumView view = clampView({7, -3, 5000, 99}, 200);
  EXPECT_EQ(view.zoomX, 2);
  EXPECT_EQ(view.zoomY, 0);
  EXPECT_EQ(view.firstBin, 2048 - 512);
  EXPECT_EQ(view.scrollY, 0);  // no vertical scroll unzoomed
  EXPECT_EQ(clampView({0, 2, 0, 5000}, 200).scrollY, 600);
  const int shown[] = {101, 50, 25};
  for (int zoom = 0; zoom <= 2; ++zoom) EXPECT_EQ(zoomFactorShown(zoom), shown[zoom]);
}

Spectrum silentSpectrum(int32_t rate, int channels) {
  Spectrum s;
  s.rate = rate;
  s.channels = channels;
  for (auto& channel : s.levels) channel.fill(kSpectrumFloorDb);
  return s;
}

bool hasVerticalLine(const DisplayList& list, int x, uint32_t colour) {
  for (const DisplayLine& l : list.lines)
    if (l.colour == colour && l.from.x == x && l.to.x == x) return true;
  return false;
}
bool anyLineOf(const DisplayList& list, uint32_t colour) {
  for (const DisplayLine& l : list.lines)
    if (l.colour == colour) return true;
  return false;
}

TEST(SpectrumPlot, GridsFollowTheRate) {
  struct Case {
    int32_t rate;
    bool hundreds, thousands;
  } cases[] = {{44100, true, true}, {2001, true, false}, {2002, true, true}, {201, false, false}, {202, true, false}};
  for (const Case& c : cases) {
    const DisplayList list = spectrumPlot(silentSpectrum(c.rate, 1), {}, 800, 256);
    EXPECT_EQ(anyLineOf(list, kGrid100Hz), c.hundreds) << c.rate;
    EXPECT_EQ(anyLineOf(list, kGrid1000Hz), c.thousands) << c.rate;
  }
  // The 1000 Hz line sits on the pixel of its bin and every level line on its row.
  const DisplayList list = spectrumPlot(silentSpectrum(44100, 1), {}, 800, 256);
  const FrequencyAxis axis(800, 0, 0);
  EXPECT_TRUE(hasVerticalLine(list, static_cast<int>(axis.xOf(1000.0 * 4096 / 44100)), kGrid1000Hz));
  EXPECT_TRUE(hasVerticalLine(list, static_cast<int>(axis.xOf(21000.0 * 4096 / 44100)), kGrid1000Hz));
  for (int db = 6; db <= 122; db += 6) {
    const int y = db * 256 / 128;
    bool found = false;
    for (const DisplayLine& l : list.lines) found |= l.colour == kGridLevel && l.from == Point{0, y} && l.to == Point{800, y};
    EXPECT_TRUE(found) << db << " dB";
  }
  for (const DisplayLine& l : list.lines) EXPECT_TRUE(l.from.x >= 0 && l.from.x < 800) << l.from.x;
}

TEST(SpectrumPlot, CurvesPerChannelWithSilenceAlongTheBottom) {
  for (int channels : {1, 2}) {
    const DisplayList list = spectrumPlot(silentSpectrum(44100, channels), {}, 640, 300);
    EXPECT_TRUE(list.fill);
    EXPECT_EQ(list.background, kPlotBackground);
    ASSERT_EQ(list.polylines.size(), static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
      EXPECT_EQ(list.polylines[c].colour, kCurveColours[c]);
      ASSERT_EQ(list.polylines[c].points.size(), 639u);  // x = 1 … W − 1
      EXPECT_EQ(list.polylines[c].points.front(), (Point{1, 299}));
      for (const Point& p : list.polylines[c].points) ASSERT_EQ(p.y, 299);
    }
  }
  // A level of −64 in one bin shows at that bin's pixels and nowhere else.
  Spectrum s = silentSpectrum(44100, 1);
  s.levels[0][93] = -64;
  const FrequencyAxis axis(640, 0, 0);
  const DisplayList list = spectrumPlot(s, {}, 640, 256);
  for (const Point& p : list.polylines[0].points) EXPECT_EQ(p.y, axis.binAt(p.x) == 93 ? 128 : 255) << p.x;
}

TEST(SpectrumPlot, NothingIsDrawnWithoutArea) {
  const Spectrum s = silentSpectrum(44100, 2);
  const int sizes[][2] = {{0, 200}, {200, 0}, {0, 0}, {-3, 100}, {100, -3}};
  for (const auto& size : sizes) {
    const DisplayList list = spectrumPlot(s, {2, 2, 0, 10}, size[0], size[1], Point{0, 0});
    EXPECT_FALSE(list.fill);
    EXPECT_TRUE(list.lines.empty() && list.polylines.empty() && list.texts.empty()) << size[0] << "x" << size[1];
  }
}

TEST(SpectrumPlot, ReadoutUnderThePointer) {
  const Spectrum s = silentSpectrum(44100, 1);
  const FrequencyAxis axis(1000, 0, 0);
  struct Case {
    SpectrumView view;
    Point pointer;
    const char* text;
  } cases[] = {
      {{}, {500, 128}, "4403 Hz, -64 dB"},           // bin 409
      {{}, {0, 0}, "0 Hz, 0 dB"},
      {{0, 1, 0, 0}, {0, 128}, "0 Hz, -32 dB"},
      {{0, 1, 0, 256}, {0, 128}, "0 Hz, -96 dB"},
      {{2, 0, 1536, 0}, {999, 255}, "22028 Hz, -127 dB"},  // bin 2046
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spectrumReadout(s, c.view, 1000, 256, c.pointer), c.text);
    const DisplayList list = spectrumPlot(s, c.view, 1000, 256, c.pointer);
    ASSERT_EQ(list.texts.size(), 1u);
    EXPECT_EQ(list.texts[0].text, c.text);
    EXPECT_EQ(list.texts[0].align, TextAlign::Right);
    EXPECT_EQ(list.texts[0].colour, 0xFFFFFFu);
  }
  EXPECT_TRUE(spectrumPlot(s, {}, 1000, 256, Point{1000, 10}).texts.empty());
  EXPECT_TRUE(spectrumPlot(s, {}, 1000, 256).texts.empty());
}

}  // namespace
