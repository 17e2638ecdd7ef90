#include "analysis/WindowedTransform.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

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

// Dividing by N² is exact (N is a power of two), so (|X| / N)² rounds exactly as |X|² does.
void scaleBySizeSquared(double* squared, int size) {
  const double scale = 1.0 / (static_cast<double>(size) * size);
  for (int k = 0; k < size / 2; ++k) squared[k] *= scale;
}

// Z = FFT(a + i b): A[k] = (Z[k] + conj Z[N − k]) / 2 and B[k] = (Z[k] − conj Z[N − k]) / 2i.
void separate(const double* re, const double* im, int size, double* first, double* second) {
  for (int k = 0; k < size / 2; ++k) {
    const int m = k == 0 ? 0 : size - k;
    const double ar = (re[k] + re[m]) * 0.5, ai = (im[k] - im[m]) * 0.5;
    const double br = (im[k] + im[m]) * 0.5, bi = (re[m] - re[k]) * 0.5;
    first[k] = ar * ar + ai * ai;
    if (second) second[k] = br * br + bi * bi;
  }
}

void transformPair(const int32_t* a, int strideA, const int32_t* b, int strideB, int size, double* first,
                   double* second) {
  const Fft& fft = fftOfSize(size);
  const std::vector<double>& window = fft.window();
  thread_local std::vector<double> re, im;
  re.resize(size);
  im.resize(size);
  for (int i = 0; i < size; ++i) {
    re[i] = a[static_cast<size_t>(i) * strideA] * window[i];
    im[i] = b ? b[static_cast<size_t>(i) * strideB] * window[i] : 0.0;
  }
  fft.forward(re.data(), im.data());
  countAnalysisTransforms(b ? 2 : 1);
  if (!b) {
    for (int k = 0; k < size / 2; ++k) first[k] = re[k] * re[k] + im[k] * im[k];
  } else {
    separate(re.data(), im.data(), size, first, second);
    scaleBySizeSquared(second, size);
  }
  scaleBySizeSquared(first, size);
}

}  // namespace

void windowedSquaredMagnitudes(const int32_t* frames, int channels, int size, double* first, double* second) {
  if (channels == 2)
    transformPair(frames, 2, frames + 1, 2, size, first, second);
  else
    transformPair(frames, 1, nullptr, 1, size, first, nullptr);
}

void windowedSquaredMagnitudesOfPair(const int32_t* a, const int32_t* b, int size, double* first, double* second) {
  transformPair(a, 1, b, 1, size, first, second);
}

}  // namespace tv
