// Times the spectrum in process: the windowed transform and dB bytes of 4096 frames already read,
// and the whole spectrum at each of many positions of a file (reading included). Prints the mean
// microseconds of each (bench/analysis.sh compares the first with numpy's rfft of the same samples).
// Usage: tv_analysis_bench FILE.wav [count]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/Spectrum.h"
#include "formats/AudioFile.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
  tv::SourceRef source = tv::openAudioSource(argv[1]);
  if (source->status != tv::kSourceReady || source->length() < tv::kSpectrumPoints) return 2;
  const int32_t span = source->length() - tv::kSpectrumPoints;
  int checksum = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    const tv::Spectrum s = tv::spectrumAt(*source, static_cast<int32_t>(int64_t{span} * i / count));
    checksum += s.levels[0][93];
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  // The transform and the dB bytes alone, over the same 4096 frames each time.
  std::vector<int32_t> frames(static_cast<size_t>(tv::kSpectrumPoints) * source->channels);
  source->seek(span / 2);
  source->read(frames.data(), tv::kSpectrumPoints);
  const auto again = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i)
    checksum += tv::spectrumOfFrames(frames.data(), source->channels, source->sampleRate).levels[0][93];
  const double transform = std::chrono::duration<double>(std::chrono::steady_clock::now() - again).count();
  std::printf("%.1f %.1f\n", transform / count * 1e6, seconds / count * 1e6);
  return checksum == 12345678 ? 1 : 0;  // keeps the work from being optimised away
}
