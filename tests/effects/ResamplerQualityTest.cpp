// The resampler against what a mastering engineer checks: noise and distortion on a sine, flatness
// of the pass band, what folds back from above the lower Nyquist frequency, and pitch and length
// for every pair of the usual rates. References are exact sines computed in double precision.
//
// The internal scale holds 20 bits (full scale 2^19): rounding a full-scale sine to it alone
// limits any conversion to about 119 dB (input and output each rounded once). The filter itself is
// therefore measured on sines 128 times louder than full scale, which the 32-bit samples carry
// and where rounding sits near −170 dB; the full-scale figure is checked separately.
#include <gtest/gtest.h>

#include <cmath>

#include "pipeline/Resampler.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::readFrames;
using tvtest::VectorSource;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kLoud = 67108864.0;  // 2^26

// A sine whose level rises and falls with a Hann window over the whole signal, so the output can be
// compared with the exact signal over every frame, ends included.
double hannSine(double t, double seconds, double freq, double amplitude) {
  if (t < 0 || t > seconds) return 0;
  return amplitude * 0.5 * (1 - std::cos(kTwoPi * t / seconds)) * std::sin(kTwoPi * freq * t);
}

std::vector<int32_t> makeHannSine(int32_t rate, int32_t frames, double freq, double amplitude, int channels) {
  std::vector<int32_t> v(static_cast<size_t>(frames) * channels);
  const double seconds = double(frames) / rate;
  for (int32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[static_cast<size_t>(i) * channels + c] =
          static_cast<int32_t>(std::lround(hannSine(double(i) / rate, seconds, freq, (c ? -1 : 1) * amplitude)));
  return v;
}

double sinadDb(const std::vector<int32_t>& got, int32_t rate, double seconds, double freq, double amplitude, int channels,
               int channel) {
  double signal = 0, error = 0;
  const size_t frames = got.size() / channels;
  for (size_t i = 0; i < frames; ++i) {
    const double ref = hannSine(double(i) / rate, seconds, freq, (channel ? -1 : 1) * amplitude);
    const double d = got[i * channels + channel] - ref;
    signal += ref * ref;
    error += d * d;
  }
  return 10 * std::log10(signal / error);
}

std::vector<int32_t> convert(int32_t from, int32_t to, int channels, const std::vector<int32_t>& in) {
  SourceRef s = resample(makeSource<VectorSource>(from, channels, in), to);
  return readFrames(*s, s->length(), 3001);
}

// Least-squares amplitude of a sine of frequency `freq` in the middle half of `v` (mono), and the
// power of what remains once it is removed.
void fitSine(const std::vector<int32_t>& v, int32_t rate, double freq, double* amplitude, double* residualPower) {
  const size_t a = v.size() / 4, b = 3 * v.size() / 4;
  double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
  for (size_t i = a; i < b; ++i) {
    const double s = std::sin(kTwoPi * freq * double(i) / rate), c = std::cos(kTwoPi * freq * double(i) / rate);
    ss += s * s, cc += c * c, sc += s * c, ys += v[i] * s, yc += v[i] * c;
  }
  const double det = ss * cc - sc * sc;
  const double p = (ys * cc - yc * sc) / det, q = (yc * ss - ys * sc) / det;
  *amplitude = std::hypot(p, q);
  double r = 0;
  for (size_t i = a; i < b; ++i) {
    const double e = v[i] - p * std::sin(kTwoPi * freq * double(i) / rate) - q * std::cos(kTwoPi * freq * double(i) / rate);
    r += e * e;
  }
  *residualPower = r / double(b - a);
}

std::vector<int32_t> plainSine(int32_t rate, int32_t frames, double freq, double amplitude) {
  std::vector<int32_t> v(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) v[i] = static_cast<int32_t>(std::lround(amplitude * std::sin(kTwoPi * freq * i / rate)));
  return v;
}

constexpr int32_t kStandardRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

}  // namespace

TEST(ResamplerQuality, A997HzSineKeepsMoreThan120DbOfSinad) {
  const struct {
    int32_t from, to;
    int channels;
  } cases[] = {{44100, 48000, 1}, {44100, 48000, 2}, {48000, 44100, 2}, {48000, 44100, 1}, {96000, 44100, 2}, {22050, 48000, 2}};
  for (const auto& c : cases) {
    const auto got = convert(c.from, c.to, c.channels, makeHannSine(c.from, c.from, 997, kLoud, c.channels));
    ASSERT_NEAR(double(got.size() / c.channels), double(c.to), 1.0);
    for (int ch = 0; ch < c.channels; ++ch) {
      const double sinad = sinadDb(got, c.to, 1.0, 997, kLoud, c.channels, ch);
      EXPECT_GE(sinad, 120.0) << c.from << "→" << c.to << " ch" << ch;
      RecordProperty("sinad_" + std::to_string(c.from) + "_" + std::to_string(c.to), std::to_string(sinad));
    }
  }
  // At full scale the 20-bit rounding of input and output is all that remains.
  for (auto [from, to] : {std::pair{44100, 48000}, std::pair{48000, 44100}}) {
    const auto got = convert(from, to, 1, makeHannSine(from, from, 997, kPeakCeiling, 1));
    EXPECT_GE(sinadDb(got, to, 1.0, 997, kPeakCeiling, 1, 0), 115.0) << from << "→" << to;
  }
}

TEST(ResamplerQuality, PassBandIsFlatTo09OfTheLowerNyquistFrequency) {
  for (auto [from, to] : {std::pair{44100, 48000}, std::pair{48000, 44100}, std::pair{44100, 22050}, std::pair{8000, 44100}}) {
    const double nyquist = std::min(from, to) / 2.0;
    for (double f : {20.0, 1000.0, 0.3 * nyquist, 0.6 * nyquist, 0.8 * nyquist, 0.9 * nyquist}) {
      const auto got = convert(from, to, 1, plainSine(from, from / 2, f, kLoud));
      double amplitude, residual;
      fitSine(got, to, f, &amplitude, &residual);
      EXPECT_NEAR(20 * std::log10(amplitude / kLoud), 0.0, 0.01) << from << "→" << to << " at " << f << " Hz";
    }
  }
}

TEST(ResamplerQuality, NothingFoldsBackFromAboveTheLowerNyquistFrequency) {
  // Downsampling: tones between the two Nyquist frequencies must vanish. Upsampling: the image of
  // the highest kept tone (at the input rate minus the tone) must not appear.
  const struct {
    int32_t from, to;
    double freq;
    bool kept;
  } cases[] = {{48000, 44100, 22300, false}, {48000, 44100, 23900, false}, {96000, 44100, 30000, false},
               {44100, 22050, 11300, false}, {44100, 48000, 19845, true},  {22050, 48000, 9900, true}};
  for (const auto& c : cases) {
    const auto got = convert(c.from, c.to, 1, plainSine(c.from, c.from / 2, c.freq, kLoud));
    double amplitude = 0, residual = 0;
    if (c.kept) {
      fitSine(got, c.to, c.freq, &amplitude, &residual);
    } else {
      for (size_t i = got.size() / 4; i < 3 * got.size() / 4; ++i) residual += double(got[i]) * got[i];
      residual /= double(got.size() / 2);
    }
    const double db = 10 * std::log10(residual / (kLoud * kLoud / 2) + 1e-30);
    EXPECT_LT(db, -120.0) << c.from << "→" << c.to << " tone " << c.freq;
  }
}

TEST(ResamplerQuality, EveryPairOfUsualRatesKeepsPitchAndLengthExactly) {
  for (int32_t a : kStandardRates)
    for (int32_t b : kStandardRates) {
      if (a == b) continue;
      int32_t l = 0, m = 0;
      chooseRatio(a, b, &l, &m);
      ASSERT_EQ(int64_t{l} * a, int64_t{m} * b) << a << "→" << b;  // M / L is a / b itself
      const int32_t n = 100003;
      SourceRef s = resample(makeSource<VectorSource>(a, 1, std::vector<int32_t>(n)), b);
      EXPECT_NEAR(s->length(), std::round(double(n) * b / a), 1.0) << a << "→" << b;
    }
  // A 1 kHz sine comes out at 1 kHz within a hundredth of a percent (zero crossings over 2 s).
  for (auto [from, to] : {std::pair{8000, 44100}, std::pair{8000, 192000}, std::pair{44100, 48000}, std::pair{11025, 96000},
                          std::pair{192000, 8000}, std::pair{176400, 44100}}) {
    const auto got = convert(from, to, 1, plainSine(from, from * 2, 1000, 200000));
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = to / 10; i + 1 < got.size() - to / 10; ++i)
      if (got[i] < 0 && got[i + 1] >= 0) {
        const double t = i + double(-got[i]) / (got[i + 1] - got[i]);
        if (first < 0) first = t;
        last = t;
        ++crossings;
      }
    EXPECT_NEAR((crossings - 1) / ((last - first) / to), 1000.0, 0.1) << from << "→" << to;
  }
}

TEST(ResamplerQuality, FastConvolutionMeasuresAsTheDotProduct) {
  // The few-phase ratios computed a block at a time through the FFT, against the dot product on
  // the same input: the same noise or less, the same flatness and stop band, and the same samples
  // within the dot product's own rounding. Halving, the 3:2 reduction a pitch raise of 150 % runs,
  // doubling, and a ratio the block path leaves to the dot product.
  const struct {
    int32_t from, to;
    int channels;
  } cases[] = {{44100, 22050, 2}, {44100, 22050, 1}, {44100, 29400, 2}, {44100, 29400, 1},
               {22050, 44100, 2}, {16000, 48000, 1}, {44100, 48000, 2}};
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.from) + "→" + std::to_string(c.to) + " ch" + std::to_string(c.channels);
    const auto in = makeHannSine(c.from, c.from, 997, kLoud, c.channels);
    const double edge = 0.9 * std::min(c.from, c.to) / 2;  // the top of the pass band
    const auto flatIn = plainSine(c.from, c.from / 2, edge, kLoud);
    const auto stopIn = plainSine(c.from, c.from / 2, c.to / 2.0 + 0.05 * c.to / 2, kLoud);
    double sinad[2], flat[2], stop[2] = {-200, -200};
    std::vector<int32_t> samples[2];
    for (ResampleKernel kernel : {ResampleKernel::Direct, ResampleKernel::Fastest}) {
      const int k = kernel == ResampleKernel::Direct ? 0 : 1;
      auto convertWith = [&](const std::vector<int32_t>& v, int channels, int32_t chunk) {
        auto s = makeSource<Resampler>(makeSource<VectorSource>(c.from, channels, v), c.to, false, kernel);
        return readFrames(*s, s->length(), chunk);
      };
      // Odd reads that end inside a block, and one-frame reads, give the same samples.
      samples[k] = convertWith(in, c.channels, 3001);
      EXPECT_EQ(convertWith(in, c.channels, 1), samples[k]) << name;
      const auto& got = samples[k];
      ASSERT_NEAR(double(got.size() / c.channels), double(c.to), 1.0) << name;
      sinad[k] = 1e9;
      for (int ch = 0; ch < c.channels; ++ch)
        sinad[k] = std::min(sinad[k], sinadDb(got, c.to, 1.0, 997, kLoud, c.channels, ch));
      double amplitude, residual;
      fitSine(convertWith(flatIn, 1, 8192), c.to, edge, &amplitude, &residual);
      flat[k] = 20 * std::log10(amplitude / kLoud);
      if (c.to < c.from) {
        const auto gone = convertWith(stopIn, 1, 8192);
        double power = 0;
        for (size_t i = gone.size() / 4; i < 3 * gone.size() / 4; ++i) power += double(gone[i]) * gone[i];
        stop[k] = 10 * std::log10(power / double(gone.size() / 2) / (kLoud * kLoud / 2) + 1e-30);
      }
    }
    EXPECT_GE(sinad[1], 120.0) << name;
    EXPECT_GE(sinad[1], sinad[0] - 0.5) << name;
    EXPECT_NEAR(flat[1], 0.0, 0.01) << name;
    EXPECT_NEAR(flat[1], flat[0], 0.001) << name;
    EXPECT_LT(stop[1], -120.0) << name;
    EXPECT_LT(stop[1], stop[0] + 1.0) << name;
    // kLoud is 2^26: single-precision sums of it round to a few tens.
    int64_t worst = 0;
    for (size_t i = 0; i < samples[0].size() && i < samples[1].size(); ++i)
      worst = std::max<int64_t>(worst, std::llabs(int64_t{samples[0][i]} - samples[1][i]));
    EXPECT_LE(worst, 256) << name;
    RecordProperty("sinad_" + std::to_string(c.from) + "_" + std::to_string(c.to) + "_" + std::to_string(c.channels),
                   std::to_string(sinad[0]) + " / " + std::to_string(sinad[1]));
  }
}
