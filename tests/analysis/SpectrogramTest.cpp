// The spectrogram: the plan for every rate, the frame starts, the memory cap, the computation with
// its progress, cancel and failure, the magnitudes against a direct transform, and that nothing
// drawn afterwards transforms again.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "analysis/AnalysisSignals.h"
#include "support/TestSupport.h"
#include "analysis/Spectrogram.h"
#include "analysis/SpectrogramPicture.h"
#include "analysis/TransformCount.h"

using namespace tv;
using namespace tvtest;
using analysis_test::sine;

namespace {

TEST(SpectrogramPlanning, TransformSizeFollowsTheRate) {
  struct Case {
    int32_t rate;
    int order, size;
  } cases[] = {{8, 5, 32},          {960, 5, 32},        {961, 6, 64},          {8000, 9, 512},
               {30720, 10, 1024},   {30721, 11, 2048},   {44100, 11, 2048},     {96000, 12, 4096},
               {1966080, 16, 65536}, {INT32_MAX, 16, 65536}};
  for (const Case& c : cases) {
    const SpectrogramPlan plan = planSpectrogram(c.rate, 0, 100000);
    EXPECT_EQ(plan.order, c.order) << c.rate;
    EXPECT_EQ(plan.size, c.size) << c.rate;
    EXPECT_EQ(plan.bins, c.size / 2) << c.rate;
  }
}

TEST(SpectrogramPlanning, FrameCount) {
  struct Case {
    int32_t rate, length;
    int64_t frames;
  } cases[] = {{44100, 0, 1}, {44100, 1023, 1}, {44100, 1024, 4}, {44100, 2047, 4}, {44100, 88200, 344},
               {8000, 8000, 124}, {8, 16, 4}};
  for (const Case& c : cases) {
    const SpectrogramPlan plan = planSpectrogram(c.rate, 500, c.length);
    EXPECT_EQ(plan.frames, c.frames) << c.length << " @ " << c.rate;
    EXPECT_FALSE(plan.capped());
  }
}

// The accumulated starts are exactly start + ⌊j × L / F⌋, and the last one stays inside.
TEST(SpectrogramPlanning, FrameStartsDoNotDrift) {
  struct Case {
    int32_t rate, start, length;
    int64_t maxBytes;
  } cases[] = {{44100, 0, 44100, kSpectrogramMaxBytes},
               {44100, 123457, 10007, kSpectrogramMaxBytes},
               {8000, 7, 1234567, kSpectrogramMaxBytes},
               {44100, 5, 2000000000, kSpectrogramMaxBytes}};
  for (const Case& c : cases) {
    const SpectrogramPlan plan = planSpectrogram(c.rate, c.start, c.length, c.maxBytes);
    FrameStarts starts(plan);
    for (int64_t j = 0; j < plan.frames; ++j, starts.next())
      ASSERT_EQ(starts.current(), c.start + j * c.length / plan.frames) << c.length << " frame " << j;
    EXPECT_EQ(starts.current(), int64_t{c.start} + c.length);  // one past the last frame
  }
}

// Long selections: 64-bit sizes, and beyond the cap fewer frames spread over the whole selection.
TEST(SpectrogramPlanning, MemoryIsCapped) {
  struct Case {
    int32_t rate, length;
    int64_t fullFrames;
  } cases[] = {{44100, 44100 * 3600, 620156}, {8, INT32_MAX, 536870908}, {96000, INT32_MAX, 4194300}};
  for (const Case& c : cases) {
    const SpectrogramPlan plan = planSpectrogram(c.rate, 0, c.length);
    EXPECT_EQ(plan.fullFrames, c.fullFrames) << c.rate;
    EXPECT_TRUE(plan.capped());
    EXPECT_GT(plan.bytes(), kSpectrogramMaxBytes - plan.bins * 2);
    EXPECT_LE(plan.bytes(), kSpectrogramMaxBytes);
    EXPECT_EQ(plan.frames, kSpectrogramMaxBytes / (plan.bins * 2));
  }
  // The cap keeps at least one frame whatever the limit.
  EXPECT_EQ(planSpectrogram(44100, 0, 44100, 10).frames, 1);
}

TEST(SpectrogramPlanning, LongSelectionQuestion) {
  struct Case {
    int32_t length, rate;
    bool ask;
  } cases[] = {{441000, 44100, false}, {441001, 44100, true}, {80, 8, false}, {81, 8, true},
               {INT32_MAX, 96000, true}, {INT32_MAX, INT32_MAX, false}};
  for (const Case& c : cases) EXPECT_EQ(isLongSelection(c.length, c.rate), c.ask) << c.length << " @ " << c.rate;
}

// One frame's magnitudes against a direct windowed DFT: |X| / N truncated, limited to 65535, and
// the integer mean of the two channels for stereo. Noise of three sizes, and full-scale sines whose
// peak bins pass the limit.
TEST(SpectrogramMagnitudes, MatchDirectTransform) {
  const int size = 64;
  std::mt19937 random(11);
  struct Signal {
    int32_t amplitude;
    bool noise;
  } signals[] = {{2000, true}, {40000, true}, {524287, true}, {524287, false}};
  for (const Signal& signal : signals) {
    std::vector<int32_t> frames(size * 2);
    if (signal.noise) {
      std::uniform_int_distribution<int32_t> value(-signal.amplitude, signal.amplitude);
      for (int32_t& v : frames) v = value(random);
    } else {  // bin 5 in the left channel, bin 12 in the right
      frames = sine(size, 2, size, 5, signal.amplitude, 0);
      const std::vector<int32_t> right = sine(size, 2, size, 12, signal.amplitude, 1);
      for (int i = 0; i < size; ++i) frames[i * 2 + 1] = right[i * 2 + 1];
    }
    for (int channels : {1, 2}) {
      std::vector<uint16_t> got(size / 2);
      frameMagnitudes(frames.data(), channels, size, got.data());
      const long double pi = 3.14159265358979323846264338327950288L;
      for (int k = 0; k < size / 2; ++k) {
        uint32_t sum = 0;
        for (int c = 0; c < channels; ++c) {
          long double re = 0, im = 0;
          for (int i = 0; i < size; ++i) {
            const long double x = frames[i * channels + c] * (0.54L - 0.46L * std::cos(2 * pi * i / size));
            re += x * std::cos(2 * pi * i * k / size);
            im -= x * std::sin(2 * pi * i * k / size);
          }
          sum += static_cast<uint32_t>(std::min<long double>(std::sqrt(re * re + im * im) / size, 65535));
        }
        ASSERT_EQ(got[k], sum / channels) << "amplitude " << signal.amplitude << (signal.noise ? " noise" : " sine")
                                          << " channels " << channels << " bin " << k;
      }
    }
  }
}

// A 1 kHz tone for a second, then 3 kHz: each frame's strongest bin is the tone of its time. (At
// −20 dBFS: a full-scale tone's 16-bit magnitudes saturate over several bins.)
TEST(SpectrogramCompute, TonesAppearInTheirFrames) {
  for (int channels : {1, 2}) {
    std::vector<int32_t> samples = sine(44100, channels, 88200, 1000, 52427);
    const std::vector<int32_t> second = sine(44100, channels, 44100, 3000, 52427);
    std::copy(second.begin(), second.end(), samples.begin() + 44100 * channels);
    VectorSource source(44100, channels, samples);
    const SpectrogramPlan plan = planSpectrogram(44100, 0, 88200);
    HeadlessProgress progress;
    Spectrogram data;
    ASSERT_EQ(computeSpectrogram(source, plan, progress, data), TaskResult::Done);
    ASSERT_EQ(data.magnitudes.size(), static_cast<size_t>(plan.frames * plan.bins));
    EXPECT_EQ(progress.fraction, 1.0);
    EXPECT_EQ(progress.pumps, plan.frames);
    FrameStarts starts(plan);
    for (int64_t j = 0; j < plan.frames; ++j, starts.next()) {
      if (starts.current() + plan.size > 88200) break;  // the last frames read past the end
      int best = 0;
      for (int k = 1; k < plan.bins; ++k)
        if (data.at(j, k) > data.at(j, best)) best = k;
      if (starts.current() + plan.size <= 44100) {
        ASSERT_EQ(best, 46) << "frame " << j;  // 1000 × 2048 / 44100 = 46.4
      } else if (starts.current() >= 44100) {
        ASSERT_EQ(best, 139) << "frame " << j;  // 139.3
      }
    }
  }
}

// The stored magnitudes are |X| / N: the status line reads a bin-centred sine about 3.7 dB above its
// level in dBFS, up to the 16-bit limit (−3 dB); quiet tones stay dark at the default gain.
TEST(SpectrogramCompute, LevelsAgainstFullScale) {
  struct Case {
    double dbfs;
    int volume, colourAtDefaultGain;
  } cases[] = {{0, -3, 255}, {-20, -16, 255}, {-40, -36, 255}, {-60, -56, 39}};
  const int bin = 46;
  const double hz = bin * 44100.0 / 2048;
  for (const Case& c : cases) {
    VectorSource source(44100, 1, sine(44100, 1, 8192, hz, 524272 * std::pow(10.0, c.dbfs / 20.0)));
    const SpectrogramPlan plan = planSpectrogram(44100, 0, 4096);
    HeadlessProgress progress;
    Spectrogram data;
    ASSERT_EQ(computeSpectrogram(source, plan, progress, data), TaskResult::Done);
    for (int64_t j = 0; j < plan.frames; ++j) {
      for (int k = 0; k < plan.bins; ++k) ASSERT_LE(data.at(j, k), data.at(j, bin)) << c.dbfs << " dBFS bin " << k;
      EXPECT_EQ(spectrogramLevelDb(data.at(j, bin)), c.volume) << c.dbfs << " dBFS frame " << j;
      EXPECT_EQ(colourIndex(data.at(j, bin), gainOfSlider(kDefaultGainSlider)), c.colourAtDefaultGain) << c.dbfs;
    }
  }
}

TEST(SpectrogramCompute, CancelAndFailure) {
  const std::vector<int32_t> samples = sine(8000, 1, 16000, 500, 100000);
  const SpectrogramPlan plan = planSpectrogram(8000, 0, 16000);
  {
    VectorSource source(8000, 1, samples);
    HeadlessProgress progress;
    progress.cancelWhen = [](int pumps) { return pumps == 3; };
    Spectrogram data;
    data.magnitudes.assign(10, 1);  // whatever was there goes
    EXPECT_EQ(computeSpectrogram(source, plan, progress, data), TaskResult::Cancelled);
    EXPECT_TRUE(data.empty());
    EXPECT_DOUBLE_EQ(progress.fraction, 1.0 / plan.frames);
  }
  {
    VectorSource source(8000, 1, samples);
    source.status = kSourceReadError;
    HeadlessProgress progress;
    Spectrogram data;
    EXPECT_EQ(computeSpectrogram(source, plan, progress, data), TaskResult::Failed);
    EXPECT_TRUE(data.empty());
  }
}

// Gain, range, grid, position and status changes only read the magnitudes.
TEST(SpectrogramCompute, DrawingNeverTransformsAgain) {
  VectorSource source(44100, 2, sine(44100, 2, 30000, 1000, 100000));
  const SpectrogramPlan plan = planSpectrogram(44100, 0, 30000);
  HeadlessProgress progress;
  Spectrogram data;
  const uint64_t before = analysisTransforms();
  ASSERT_EQ(computeSpectrogram(source, plan, progress, data), TaskResult::Done);
  const uint64_t computed = analysisTransforms();
  EXPECT_EQ(computed - before, static_cast<uint64_t>(plan.frames * 2));
  for (int slider : {0, 25, 100})
    for (bool fourKHz : {false, true})
      for (bool grid : {false, true}) {
        const PictureOptions options{320, 200, slider, fourKHz};
        EXPECT_FALSE(spectrogramPixels(data, options).empty());
        spectrogramOverlays(data, options, grid, 1000);
        spectrogramStatus(data, options, {10, 10});
      }
  EXPECT_EQ(analysisTransforms(), computed);
}

}  // namespace
