#include "analysis/Spectrogram.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "analysis/TransformCount.h"
#include "dsp/Fft.h"

namespace tv {

namespace {

// One transform object per size, built once (its tables are the costly part).
const Fft& fftOfSize(int size) {
  static std::mutex lock;
  static std::map<int, std::unique_ptr<Fft>> made;
  std::lock_guard<std::mutex> hold(lock);
  auto& fft = made[size];
  if (!fft) fft = std::make_unique<Fft>(static_cast<size_t>(size));
  return *fft;
}

uint16_t truncatedMagnitude(double re, double im) {
  const double magnitude = std::sqrt(re * re + im * im);
  return magnitude >= 65535.0 ? uint16_t{65535} : static_cast<uint16_t>(magnitude);
}

}  // namespace

void frameMagnitudes(const int32_t* frames, int channels, int size, uint16_t* out) {
  const Fft& fft = fftOfSize(size);
  const std::vector<double>& window = fft.window();
  const int bins = size / 2;
  const int count = channels == 2 ? 2 : 1;
  std::vector<double> re(size), im(size);
  std::vector<uint32_t> sum(bins, 0);
  for (int c = 0; c < count; ++c) {
    for (int i = 0; i < size; ++i) {
      re[i] = frames[static_cast<size_t>(i) * count + c] * window[i];
      im[i] = 0;
    }
    fft.forward(re.data(), im.data());
    for (int k = 0; k < bins; ++k) sum[k] += truncatedMagnitude(re[k], im[k]);
  }
  countAnalysisTransforms(count);
  for (int k = 0; k < bins; ++k) out[k] = static_cast<uint16_t>(sum[k] / count);
}

AnalysisResult computeSpectrogram(SampleSource& source, const SpectrogramPlan& plan, IProgress& progress,
                                  Spectrogram& out) {
  out = Spectrogram();
  if (plan.frames <= 0 || plan.bins <= 0) return AnalysisResult::Failed;
  Spectrogram result;
  result.plan = plan;
  try {
    result.magnitudes.resize(static_cast<size_t>(plan.frames) * static_cast<size_t>(plan.bins));
  } catch (const std::bad_alloc&) {
    return AnalysisResult::Failed;
  }
  const int sourceChannels = std::max<int>(1, source.channels);
  const int channels = sourceChannels == 2 ? 2 : 1;
  std::vector<int32_t> read(static_cast<size_t>(plan.size) * sourceChannels);
  std::vector<int32_t> frames(static_cast<size_t>(plan.size) * channels);
  FrameStarts starts(plan);
  for (int64_t j = 0; j < plan.frames; ++j, starts.next()) {
    if (progress.pump()) return AnalysisResult::Cancelled;
    progress.setProgress(static_cast<double>(j) / static_cast<double>(plan.frames));
    source.seek(static_cast<int32_t>(starts.current()));
    source.read(read.data(), plan.size);
    if (source.readStatus() != kSourceReady) return AnalysisResult::Failed;
    const int32_t* in = read.data();
    if (sourceChannels > 2) {  // the first two channels only
      for (int i = 0; i < plan.size; ++i)
        for (int c = 0; c < 2; ++c) frames[static_cast<size_t>(i) * 2 + c] = read[static_cast<size_t>(i) * sourceChannels + c];
      in = frames.data();
    }
    frameMagnitudes(in, channels, plan.size, &result.magnitudes[static_cast<size_t>(j) * plan.bins]);
  }
  progress.setProgress(1.0);
  out = std::move(result);
  return AnalysisResult::Done;
}

}  // namespace tv
