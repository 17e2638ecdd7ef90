// The phase-vocoder time-stretcher: lengths, pitch kept, a ratio of 1 gives the input back, seeks.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "effects/PhaseVocoder.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::readFrames;
using tvtest::VectorSource;

namespace {

constexpr double kTwoPi = 6.283185307179586;

std::vector<int32_t> tone(int32_t rate, int32_t frames, double freq, double amplitude, int channels = 1) {
  std::vector<int32_t> v(static_cast<size_t>(frames) * channels);
  for (int32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[static_cast<size_t>(i) * channels + c] = static_cast<int32_t>(std::lround(amplitude * std::sin(kTwoPi * freq * i / rate + c)));
  return v;
}

// Frequency from interpolated rising zero crossings of one channel between frames a and b.
double measuredFrequency(const std::vector<int32_t>& v, int channels, int channel, size_t a, size_t b, int32_t rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = a; i + 1 < b; ++i) {
    const double x0 = v[i * channels + channel], x1 = v[(i + 1) * channels + channel];
    if (x0 < 0 && x1 >= 0) {
      const double t = i + -x0 / (x1 - x0);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return (crossings - 1) / ((last - first) / rate);
}

double rms(const std::vector<int32_t>& v, int channels, int channel, size_t a, size_t b) {
  double s = 0;
  for (size_t i = a; i < b; ++i) s += double(v[i * channels + channel]) * v[i * channels + channel];
  return std::sqrt(s / double(b - a));
}

}  // namespace

TEST(TimeStretch, FrameSizeFollowsTheRate) {
  EXPECT_EQ(stretchFrameSize(44100), 4096);
  EXPECT_EQ(stretchFrameSize(48000), 4096);
  EXPECT_EQ(stretchFrameSize(8000), 512);
  EXPECT_EQ(stretchFrameSize(22050), 2048);
  EXPECT_EQ(stretchFrameSize(96000), 8192);
  EXPECT_EQ(stretchFrameSize(1), 8);
}

TEST(TimeStretch, ARatioOfOneGivesTheInputBack) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int32_t> d(-300000, 300000);
  std::vector<int32_t> in(2 * 30000);
  for (auto& s : in) s = d(rng);
  TimeStretcher st(makeSource<VectorSource>(44100, 2, in), 1.0);
  EXPECT_EQ(st.length(), 30000);
  std::vector<int32_t> out(in.size());
  st.read(out.data(), 30000);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i], 2) << i;
}

TEST(TimeStretch, HalfSpeedDoublesTheLengthAtTheSamePitch) {
  for (auto [rate, channels, ratio] : {std::tuple{44100, 2, 0.5}, std::tuple{22050, 1, 0.5}, std::tuple{44100, 1, 2.0},
                                      std::tuple{48000, 2, 1.5}, std::tuple{44100, 1, 0.1}}) {
    const int32_t frames = rate * 2;
    SourceRef s = timeStretch(makeSource<VectorSource>(rate, channels, tone(rate, frames, 440, 300000, channels)), ratio);
    const double want = frames / ratio;
    EXPECT_NEAR(s->length(), want, 1.0) << ratio;
    const auto out = readFrames(*s, s->length(), 1234);
    const size_t n = out.size() / channels;
    // Away from the ends (half a frame of lead-in), the tone keeps its frequency and its level.
    const size_t a = n / 8, b = n - n / 8;
    for (int c = 0; c < channels; ++c) {
      EXPECT_NEAR(measuredFrequency(out, channels, c, a, b, rate), 440.0, 4.4) << ratio << " ch" << c;
      EXPECT_NEAR(20 * std::log10(rms(out, channels, c, a, b) / (300000 / std::sqrt(2.0))), 0.0, 1.0) << ratio << " ch" << c;
    }
  }
}

TEST(TimeStretch, SeekingLandsOnOutputFrames) {
  const auto in = tone(44100, 44100, 330, 200000);
  SourceRef s = timeStretch(makeSource<VectorSource>(44100, 1, in), 0.5);
  EXPECT_EQ(s->length(), 88200);
  s->seek(50000);
  EXPECT_EQ(s->position(), 50000);
  auto part = readFrames(*s, 20000, 999);
  EXPECT_EQ(s->position(), 70000);
  EXPECT_NEAR(measuredFrequency(part, 1, 0, 2000, 18000, 44100), 330.0, 3.3);
  EXPECT_GT(rms(part, 1, 0, 2000, 18000), 100000);
  // Zero, infinite and negative ratios do not reach the vocoder.
  for (double r : {0.0, -1.0, std::nan(""), 1e300}) {
    SourceRef t = makeSource<TimeStretcher>(makeSource<VectorSource>(44100, 1, in), r);
    EXPECT_GT(t->length(), 0);
    EXPECT_LE(t->length(), 441000);
  }
}
