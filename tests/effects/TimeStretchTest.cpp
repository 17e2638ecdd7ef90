// The phase-vocoder time-stretcher: lengths, pitch and level kept, a ratio of 1 gives the input back,
// onsets kept sharp, channels kept apart, seeks.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace {

// A piano-like sequence: notes with four harmonics, a 5 ms attack and an exponential decay.
constexpr double kNotes[] = {220.0, 329.63, 440.0, 523.25, 659.26, 392.0};
constexpr double kNoteSeconds = 0.8;

std::vector<int32_t> pianoNotes(int32_t rate) {
  const int32_t per = static_cast<int32_t>(kNoteSeconds * rate);
  std::vector<int32_t> v;
  for (double f : kNotes)
    for (int32_t i = 0; i < per; ++i) {
      const double t = double(i) / rate, env = std::min(1.0, t / 0.005) * std::exp(-1.5 * t);
      double x = 0;
      for (auto [h, a] : {std::pair{1, 0.5}, std::pair{2, 0.25}, std::pair{3, 0.12}, std::pair{4, 0.06}})
        x += a * std::sin(kTwoPi * f * h * t);
      v.push_back(static_cast<int32_t>(std::lround(480000 * env * x)));
    }
  return v;
}

// The frequency of the strongest component within ±4 % of f0 in frames [a, a + n) of a mono
// signal: a Hann-windowed transform scanned ever more finely around its maximum.
double strongestNear(const std::vector<int32_t>& v, size_t a, size_t n, double f0, int32_t rate) {
  auto power = [&](double f) {
    double c = 0, s = 0;
    for (size_t i = 0; i < n; ++i) {
      const double w = 0.5 - 0.5 * std::cos(kTwoPi * double(i) / double(n - 1));
      c += w * v[a + i] * std::cos(kTwoPi * f * double(i) / rate);
      s += w * v[a + i] * std::sin(kTwoPi * f * double(i) / rate);
    }
    return c * c + s * s;
  };
  double lo = f0 * 0.96, hi = f0 * 1.04, best = f0;
  for (int pass = 0; pass < 4; ++pass) {
    double bestPower = -1;
    const double step = (hi - lo) / 24;
    for (int k = 0; k <= 24; ++k)
      if (const double p = power(lo + step * k); p > bestPower) bestPower = p, best = lo + step * k;
    lo = best - step, hi = best + step;
  }
  return best;
}

double rmsDb(const std::vector<int32_t>& v) { return 20 * std::log10(rms(v, 1, 0, 0, v.size())); }

// Onset rise time of each click of a train (10 % to 90 % of the click's peak in an envelope of
// 1 ms maxima), in ms, the median over the clicks: how far a stretcher smears a transient ahead of
// itself.
double medianClickRise(const std::vector<int32_t>& v, int32_t rate, double everyMs) {
  const size_t hop = static_cast<size_t>(rate / 1000);
  std::vector<double> env;
  for (size_t i = 0; i + hop <= v.size(); i += hop) {
    double m = 0;
    for (size_t j = i; j < i + hop; ++j) m = std::max(m, std::abs(double(v[j])));
    env.push_back(m);
  }
  std::vector<double> rises;
  for (int k = 1; (k + 1) * everyMs < double(env.size()); ++k) {
    const size_t a = static_cast<size_t>(k * everyMs), b = static_cast<size_t>((k + 1) * everyMs);
    const size_t p = static_cast<size_t>(std::max_element(env.begin() + a, env.begin() + b) - env.begin());
    size_t lo = p, hi = p;
    while (lo > a && env[lo] >= 0.1 * env[p]) --lo;
    while (hi > lo && env[hi - 1] >= 0.9 * env[p]) --hi;
    rises.push_back(double(hi - lo));
  }
  std::sort(rises.begin(), rises.end());
  return rises.empty() ? 1e9 : rises[rises.size() / 2];
}

}  // namespace

// Steady notes keep their pitch within 0.5 % and the whole keeps its level within 1 dB, at the
// ratios the speed and pitch effects reach (pitch 150 % stretches by 1 / 1.5 before resampling).
TEST(TimeStretch, NotesKeepTheirPitchAndLevel) {
  const int32_t rate = 44100;
  const auto in = pianoNotes(rate);
  for (double ratio : {0.25, 0.5, 0.8, 1 / 1.5, 1.5, 2.0, 3.0, 1 / 0.3}) {
    SourceRef s = timeStretch(makeSource<VectorSource>(rate, 1, in), ratio);
    const auto out = readFrames(*s, s->length(), 4096);
    ASSERT_NEAR(double(out.size()), in.size() / ratio, 1.0) << ratio;
    const size_t window = 2048;
    for (size_t i = 0; i < std::size(kNotes); ++i) {
      // The note's steady part, 40 % into it, where it falls in the output.
      const size_t centre = static_cast<size_t>((i + 0.4) * kNoteSeconds * rate / ratio);
      const double got = strongestNear(out, centre - window / 2, window, kNotes[i], rate);
      EXPECT_NEAR(got / kNotes[i], 1.0, 0.005) << "ratio " << ratio << " note " << kNotes[i];
    }
    EXPECT_NEAR(rmsDb(out), rmsDb(in), 1.0) << ratio;
  }
}

// Broadband material: noise keeps its level (frames of unrelated phases overlap on noise, so a
// little is lost), and a train of noise clicks keeps sharp onsets: at most 2 ms from 10 % to 90 %
// (a time-domain stretcher keeps them at 1 ms), where a 93 ms frame could smear them over tens of ms.
TEST(TimeStretch, NoiseKeepsItsLevelAndClicksStaySharp) {
  const int32_t rate = 44100;
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> full(-524288, 524287);
  std::vector<int32_t> noise(static_cast<size_t>(rate) * 3);
  for (auto& s : noise) s = full(rng);
  std::vector<int32_t> clicks(static_cast<size_t>(rate) * 4);
  const size_t every = static_cast<size_t>(rate / 4);
  for (size_t at = every / 2; at + every / 2 < clicks.size(); at += every)
    for (size_t i = 0; i < static_cast<size_t>(rate / 250); ++i)
      clicks[at + i] = static_cast<int32_t>(0.8 * full(rng) * std::exp(-double(i) / (rate / 1000)));
  for (double ratio : {0.5, 0.8, 1.5, 1 / 1.5}) {
    SourceRef n = timeStretch(makeSource<VectorSource>(rate, 1, noise), ratio);
    const auto nout = readFrames(*n, n->length(), 8192);
    EXPECT_NEAR(rmsDb(nout), rmsDb(noise), 2.0) << ratio;
    SourceRef c = timeStretch(makeSource<VectorSource>(rate, 1, clicks), ratio);
    const auto cout = readFrames(*c, c->length(), 8192);
    EXPECT_LE(medianClickRise(cout, rate, 250 / ratio), 2.0) << ratio;
  }
}

// The two channels of a pair go through one transform: neither leaks into the other.
TEST(TimeStretch, ChannelsStayApart) {
  const int32_t rate = 44100;
  const auto notes = pianoNotes(rate);
  for (int silent : {0, 1}) {
    std::vector<int32_t> in(notes.size() * 2, 0);
    for (size_t i = 0; i < notes.size(); ++i) in[i * 2 + (1 - silent)] = notes[i];
    for (double ratio : {0.8, 1.5}) {
      SourceRef s = timeStretch(makeSource<VectorSource>(rate, 2, in), ratio);
      const auto out = readFrames(*s, s->length(), 5000);
      int32_t leak = 0;
      for (size_t i = 0; i < out.size() / 2; ++i) leak = std::max(leak, std::abs(out[i * 2 + silent]));
      EXPECT_LE(leak, 16) << "silent channel " << silent << " ratio " << ratio;
      EXPECT_GT(rms(out, 2, 1 - silent, 0, out.size() / 2), 50000) << ratio;
    }
  }
}
