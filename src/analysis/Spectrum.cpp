#include "analysis/Spectrum.h"

#include <cmath>
#include <vector>

#include "analysis/TransformCount.h"
#include "dsp/Decibels.h"
#include "dsp/Fft.h"

namespace tv {

int magnitudeToDb(double magnitude) {
  if (!(magnitude > 0)) return kSpectrumFloorDb;
  return toDbByte(20.0 * std::log10(magnitude / kMagnitudeReference));
}

int32_t spectrumBinHz(int bin, int32_t rate) {
  return static_cast<int32_t>(int64_t{bin} * rate / kSpectrumPoints);
}

Spectrum spectrumOfFrames(const int32_t* frames, int channels, int32_t rate) {
  static const Fft fft(kSpectrumPoints);
  Spectrum spectrum;
  spectrum.rate = rate;
  spectrum.channels = channels == 2 ? 2 : 1;
  const std::vector<double>& window = fft.window();
  std::vector<double> re(kSpectrumPoints), im(kSpectrumPoints);
  for (int c = 0; c < spectrum.channels; ++c) {
    for (int i = 0; i < kSpectrumPoints; ++i) {
      re[i] = frames[i * spectrum.channels + c] * window[i];
      im[i] = 0;
    }
    fft.forward(re.data(), im.data());
    for (int k = 0; k < kSpectrumBins; ++k)
      spectrum.levels[c][k] = static_cast<int8_t>(magnitudeToDb(std::sqrt(re[k] * re[k] + im[k] * im[k])));
  }
  countAnalysisTransforms(spectrum.channels);
  return spectrum;
}

Spectrum spectrumAt(SampleSource& source, int32_t position) {
  const int channels = source.channels == 2 ? 2 : 1;
  std::vector<int32_t> frames(size_t{kSpectrumPoints} * source.channels);
  source.seek(position);
  source.read(frames.data(), kSpectrumPoints);
  if (source.channels > 2) {  // the first two channels only
    std::vector<int32_t> two(size_t{kSpectrumPoints} * 2);
    for (int i = 0; i < kSpectrumPoints; ++i)
      for (int c = 0; c < 2; ++c) two[i * 2 + c] = frames[static_cast<size_t>(i) * source.channels + c];
    frames.swap(two);
  }
  return spectrumOfFrames(frames.data(), channels, source.sampleRate);
}

}  // namespace tv
