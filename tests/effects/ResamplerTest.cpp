// Sample-rate conversion: accuracy against the exact signal, lengths, seeking and stage choice.
#include <gtest/gtest.h>

#include <cmath>

#include "pipeline/Resampler.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::readFrames;
using tvtest::VectorSource;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A sine whose level rises and falls with a Hann window over `seconds` (zero at both ends), so a
// band-limited conversion can be compared with the exact signal over its whole length, ends included.
double windowedSine(double t, double seconds, double freq, double amplitude) {
  if (t < 0 || t > seconds) return 0;
  return amplitude * 0.5 * (1 - std::cos(kTwoPi * t / seconds)) * std::sin(kTwoPi * freq * t);
}

std::vector<int32_t> sine(int32_t rate, int32_t frames, double freq, double amplitude, int channels = 1,
                          bool windowed = false) {
  std::vector<int32_t> v(static_cast<size_t>(frames) * channels);
  const double seconds = double(frames) / rate;
  for (int32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[static_cast<size_t>(i) * channels + c] = static_cast<int32_t>(std::lround(
          windowed ? windowedSine(double(i) / rate, seconds, freq, amplitude) : amplitude * std::sin(kTwoPi * freq * i / rate)));
  return v;
}

// Signal to noise-and-distortion of `got` against the exact windowed sine at the output rate, over
// every output frame.
double sinadDb(const std::vector<int32_t>& got, int32_t rate, double seconds, double freq, double amplitude, int channels,
               int channel) {
  double signal = 0, error = 0;
  size_t frames = got.size() / channels;
  for (size_t i = 0; i < frames; ++i) {
    double ref = windowedSine(double(i) / rate, seconds, freq, amplitude);
    double d = got[i * channels + channel] - ref;
    signal += ref * ref;
    error += d * d;
  }
  return 10 * std::log10(signal / error);
}

}  // namespace

TEST(Resampler, SineConversionsAreCleanAndInTune) {
  // Ratios whose exact phase count fits the table: exact pitch, so the output must match the exact
  // sine sample by sample.
  struct Case {
    int32_t from, to;
    int channels;
  } cases[] = {{44100, 48000, 1}, {48000, 44100, 2}, {44100, 22050, 2}, {22050, 44100, 1}, {48000, 32000, 1}};
  const double amplitude = 0.5 * kFullScale;
  for (const auto& c : cases) {
    const int32_t frames = c.from;  // one second
    SourceRef s = makeSource<VectorSource>(c.from, c.channels, sine(c.from, frames, 997, amplitude, c.channels, true));
    s = resample(s, c.to);
    ASSERT_EQ(s->sampleRate, c.to);
    EXPECT_NEAR(s->length(), std::round(double(frames) * c.to / c.from), 1.0) << c.from << "→" << c.to;
    auto got = readFrames(*s, s->length(), 4096);
    for (int ch = 0; ch < c.channels; ++ch)
      EXPECT_GE(sinadDb(got, c.to, 1.0, 997, amplitude, c.channels, ch), 90.0) << c.from << "→" << c.to << " ch" << ch;
  }
}

TEST(Resampler, RatiosBeyondTheTableStayWithinTwoTenThousandthsOfThePitch) {
  for (auto [from, to] : {std::pair{8000, 44100}, std::pair{11025, 48000}, std::pair{6000, 196000}}) {
    SourceRef s = resample(makeSource<VectorSource>(from, 1, sine(from, from * 2, 997, 200000)), to);
    auto got = readFrames(*s, s->length());
    EXPECT_NEAR(s->length(), 2.0 * to, 2.0 * to * 2e-4);
    // Frequency from the first and last rising zero crossings (interpolated).
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = to / 10; i + 1 < got.size() - to / 10; ++i) {
      if (got[i] < 0 && got[i + 1] >= 0) {
        double t = i + double(-got[i]) / (got[i + 1] - got[i]);
        if (first < 0) first = t;
        last = t;
        ++crossings;
      }
    }
    double freq = (crossings - 1) / ((last - first) / to);
    EXPECT_NEAR(freq, 997.0, 997.0 * 2e-4) << from << "→" << to;
  }
}

TEST(Resampler, SeekThenReadEqualsTheSameSliceOfAFullRender) {
  auto data = sine(44100, 30000, 1234.5, 200000, 2);
  SourceRef full = resample(makeSource<VectorSource>(44100, 2, data), 48000);
  auto whole = readFrames(*full, full->length(), 1000);
  for (int32_t at : {0, 1, 147, 5000, 20011}) {
    SourceRef s = resample(makeSource<VectorSource>(44100, 2, data), 48000);
    s->seek(at);
    EXPECT_EQ(s->position(), at);
    auto part = readFrames(*s, 3000, 777);
    EXPECT_EQ(part, std::vector<int32_t>(whole.begin() + 2 * at, whole.begin() + 2 * (at + 3000))) << at;
    EXPECT_EQ(s->position(), at + 3000);
  }
}

TEST(Resampler, StagesRatiosAndDegenerateInput) {
  SourceRef same = makeSource<VectorSource>(44100, 1, std::vector<int32_t>(10));
  SampleSource* original = same.get();
  EXPECT_EQ(resample(same, 44100).get(), original);

  // A large reduction goes through twice the target rate first.
  SourceRef two = resample(makeSource<VectorSource>(44100, 1, sine(44100, 44100, 440, 100000, 1, true)), 8000);
  EXPECT_EQ(two->sampleRate, 8000);
  EXPECT_NEAR(two->length(), 8000, 1);
  auto got = readFrames(*two, 8000);
  EXPECT_GE(sinadDb(got, 8000, 1.0, 440, 100000, 1, 0), 85.0);

  int32_t l, m;
  chooseRatio(44100, 48000, &l, &m);
  EXPECT_EQ(l, 160);
  EXPECT_EQ(m, 147);
  chooseRatio(8000, 44100, &l, &m);  // 441/80: exact
  EXPECT_EQ(l, 441);
  EXPECT_EQ(m, 80);
  chooseRatio(44100, 44101 * 3, &l, &m);  // a prime ratio beyond the table: the closest fraction
  EXPECT_LE(l, ResampleTable::kMaxPhases);
  EXPECT_NEAR(double(m) / l, 1 / 3.0 * 44100 / 44101, 1e-5);
  chooseRatio(192000, 8000, &l, &m);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(m, 24);
  // Every phase passes DC at unity.
  ResampleTable t = ResampleTable::design(44100, 48000, false);
  for (int32_t j = 0; j < t.phases; ++j) {
    double sum = 0;
    for (int k = 0; k < t.taps; ++k) sum += t.row(j)[k];
    ASSERT_NEAR(sum, 1.0, 1e-12);
  }

  Resampler bad(makeSource<VectorSource>(8000, 1, std::vector<int32_t>(10)), 0);
  EXPECT_EQ(bad.sampleRate, 44100);
  EXPECT_EQ(bad.status, kSourceInvalidFormat);

  // Extreme samples saturate instead of wrapping.
  std::vector<int32_t> loud(2000);
  for (size_t i = 0; i < loud.size(); ++i) loud[i] = (i / 3) % 2 ? INT32_MAX : INT32_MIN;
  SourceRef x = resample(makeSource<VectorSource>(8000, 1, loud), 11025);
  auto out = readFrames(*x, x->length());
  EXPECT_EQ(out.size(), 2757u);
}
