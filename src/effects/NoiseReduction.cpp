/*
 * Estimates a noise magnitude per FFT bin from a selected range and subtracts that much noise
 * using four-fold overlapping frames. takeNoiseProfile builds a histogram of each bin's dB level
 * over non-overlapping frames and keeps a percentile level per bin; analyse either does that or
 * takes the process-wide profile, and build wraps the source only for a profile matching its rate
 * and channel count. The filter advances one hop at a time and primes on the first read after a
 * seek.
 */
#include "effects/NoiseReduction.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/Int.h"

namespace tv {

namespace {
constexpr double kReference = 92682;                          // the 0 dB magnitude
constexpr double kInverseReference = 0.000010789581580026326;  // 1 / 92682
constexpr int32_t kMaxFft = 8192;
}  // namespace

NoiseProfile& sharedNoiseProfile() {
  // A function-local static: one profile for the whole process, built on the first call.
  static NoiseProfile profile;
  return profile;
}

int32_t noiseFftSize(int32_t rate) {
  const int64_t a = rate > 0 ? rate / 33 : 0;
  // Example: 44100 Hz gives a = 1336, want = 1002 and n = 1024; a size above kMaxFft gives 0,
  // which callers treat as unusable.
  const int64_t want = a - a / 4;
  int64_t n = 8;
  while (n < want) n *= 2;
  return n > kMaxFft ? 0 : static_cast<int32_t>(n);
}

bool profileFits(const NoiseProfile& p, int32_t rate, int channels) {
  // A profile that is not valid, or was taken at another FFT size or channel count, does not fit.
  return p.valid() && p.fftSize == noiseFftSize(rate) && p.channels == channels;
}

TaskResult takeNoiseProfile(SourceRef source, int32_t start, int32_t end, int percentile, IProgress& progress, NoiseProfile& out) {
  const int32_t n = noiseFftSize(source->sampleRate);
  if (n == 0 || source->status != kSourceReady) return TaskResult::Failed;
  const int ch = source->channels;
  const size_t half = static_cast<size_t>(n) / 2;
  Fft fft(static_cast<size_t>(n));
  // 256-level histogram of each bin's dB byte, per channel.
  std::vector<std::vector<uint32_t>> hist(static_cast<size_t>(ch), std::vector<uint32_t>(half * 256, 0));
  std::vector<int32_t> frame(static_cast<size_t>(n) * ch);
  std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
  source->seek(start);
  const int64_t total = std::max<int64_t>(0, int64_t{end} - start);
  int64_t frames = 0;
  // Only whole frames are analysed; a range shorter than n gives no frame and a count of 0.
  for (int64_t done = 0; done + n <= total; done += n) {
    // A cancel returns before `out` is touched.
    if (progress.pump()) return TaskResult::Cancelled;
    source->read(frame.data(), n);
    for (int c = 0; c < ch; ++c) {
      for (size_t i = 0; i < static_cast<size_t>(n); ++i) re[i] = frame[i * ch + c] * fft.window()[i], im[i] = 0;
      fft.forward(re.data(), im.data());
      uint32_t* h = hist[static_cast<size_t>(c)].data();
      for (size_t j = 0; j < half; ++j) {
        const double m = std::hypot(re[j], im[j]);
        int db = -127;
        if (m > 0) {
          const double x = 20 * std::log10(m * kInverseReference);
          // Rounded half away from zero and clamped; a zero magnitude takes −127, so the histogram
          // index db + 128 only ever uses 1 … 255.
          db = static_cast<int>(std::clamp(x > 0 ? x + 0.5 : x - 0.5, -127.0, 127.0));
        }
        ++h[j * 256 + static_cast<size_t>(db + 128)];
      }
    }
    ++frames;
    progress.setProgress(static_cast<double>(done + n) / static_cast<double>(total));
  }
  const int64_t p = std::clamp(percentile, 0, 100);
  // The percentile of the frame count in whole tenths, e.g. 57 frames at 90 % give 5 × 90 / 10 =
  // 45; fewer than 10 frames give 0.
  const int64_t count = frames / 10 * p / 10;
  out.fftSize = n;
  out.channels = ch;
  out.magnitudes.assign(static_cast<size_t>(ch), std::vector<double>(half, 0.0));
  for (int c = 0; c < ch; ++c)
    for (size_t j = 0; j < half; ++j) {
      const uint32_t* h = &hist[static_cast<size_t>(c)][j * 256];
      // The scan stops at the last level whatever the count asks for.
      int64_t sum = 0;
      int k = 0;
      for (; k < 255; ++k) {
        sum += h[k];
        if (sum >= count) break;
      }
      // The stored level is one dB above the level where the count was reached; a count of 0 stops
      // the scan at k = 0, giving −127.
      const int level = std::clamp(k + 1 - 128, -127, 127);
      out.magnitudes[static_cast<size_t>(c)][j] = std::pow(10.0, level / 20.0) * kReference;
    }
  return TaskResult::Done;
}

NoiseReductionFilter::NoiseReductionFilter(SourceRef wrapped, NoiseProfile profile)
    : FilterSource(std::move(wrapped)), profile_(std::move(profile)), fft_(static_cast<size_t>(profile_.fftSize)) {
  n_ = profile_.fftSize;
  hop_ = n_ / 4;
  // A mismatched profile marks the source invalid and sizes the buffers for an 8-point frame with
  // a 2-frame hop; read then outputs silence.
  if (!profileFits(profile_, sampleRate, channels)) {
    status = kSourceInvalidFormat;
    n_ = 8, hop_ = 2;
  }
  double sumSquares = 0;  // Σ w² over the four frames that overlap any sample (constant for Hamming)
  for (int32_t i = 0; i < hop_; ++i) {
    double s = 0;
    for (int32_t k = 0; k < 4; ++k) {
      const double w = fft_.size() ? fft_.window()[static_cast<size_t>(i + k * hop_)] : 1.0;
      s += w * w;
    }
    sumSquares = std::max(sumSquares, s);
  }
  // norm_ undoes the window applied twice (before the forward and after the inverse transform),
  // summed over the four frames covering a sample; the largest sum over the hop is used.
  norm_ = 1 / sumSquares;
  x_.assign(channels, std::vector<double>(static_cast<size_t>(n_), 0.0));
  acc_.assign(channels, std::vector<double>(static_cast<size_t>(n_), 0.0));
  re_.assign(static_cast<size_t>(n_), 0.0);
  im_.assign(static_cast<size_t>(n_), 0.0);
  in_.assign(static_cast<size_t>(hop_) * channels, 0);
  out_.assign(static_cast<size_t>(hop_) * channels, 0);
  peakBound = saturate32(int64_t{peakBound} * 2);
  position_ = input->position();
}

// One frame: the noise estimate of the last N samples is added into the overlap-add buffer, the
// oldest hop (now complete) is written out, and the next hop is read in.
void NoiseReductionFilter::step() {
  const size_t n = static_cast<size_t>(n_), h = static_cast<size_t>(hop_), ch = channels;
  const std::vector<double>& w = fft_.window();
  for (size_t c = 0; c < ch; ++c) {
    const std::vector<double>& noise = profile_.magnitudes[c];
    std::vector<double>& x = x_[c];
    std::vector<double>& acc = acc_[c];
    for (size_t i = 0; i < n; ++i) re_[i] = x[i] * w[i], im_[i] = 0;
    fft_.forward(re_.data(), im_.data());
    // Bin j pairs with its conjugate (N − j) mod N; the top bin N/2 takes the last level.
    for (size_t j = 0; j <= n / 2; ++j) {
      const double level = noise[std::min(j, n / 2 - 1)];
      const double m = std::hypot(re_[j], im_[j]);
      // Each bin is clipped to its noise level: a quieter bin is kept whole and a louder one is
      // scaled down to the level with its phase unchanged, so the inverse is the part of this
      // frame taken for noise.
      if (m > level) {
        const double f = level / m;
        re_[j] *= f, im_[j] *= f;
        if (j != 0 && j != n / 2) re_[n - j] *= f, im_[n - j] *= f;
      }
    }
    fft_.inverse(re_.data(), im_.data());
    for (size_t i = 0; i < n; ++i) acc[i] += re_[i] * w[i];
    // The oldest hop is now covered by all four frames, so its output is the input less the
    // normalised noise estimate, clamped before rounding.
    for (size_t i = 0; i < h; ++i) out_[i * ch + c] = saturate32(std::llround(std::clamp(x[i] - acc[i] * norm_, -4e9, 4e9)));
    std::copy(x.begin() + static_cast<ptrdiff_t>(h), x.end(), x.begin());
    std::copy(acc.begin() + static_cast<ptrdiff_t>(h), acc.end(), acc.begin());
    // The freed tail of acc starts at zero for the frame that will next cover it.
    std::fill(acc.end() - static_cast<ptrdiff_t>(h), acc.end(), 0.0);
  }
  input->read(in_.data(), hop_);
  for (size_t c = 0; c < ch; ++c)
    for (size_t i = 0; i < h; ++i) x_[c][n - h + i] = in_[i * ch + c];
  offset_ = 0;
}

void NoiseReductionFilter::prime() {
  // Output frame p is complete once the four frames that cover it are in: the first frame starts
  // three hops before p. The three steps before p give incomplete frames, which are dropped.
  const size_t ch = channels;
  for (auto& a : acc_) std::fill(a.begin(), a.end(), 0.0);
  // Example with hop 256 and position 1000: reading starts at 232, so the first frame covers 232 …
  // 1255.
  input->seek(saturate32(int64_t{position_} - 3 * int64_t{hop_}));
  std::vector<int32_t> lead(static_cast<size_t>(n_) * ch);
  input->read(lead.data(), n_);
  for (size_t c = 0; c < ch; ++c)
    for (size_t i = 0; i < static_cast<size_t>(n_); ++i) x_[c][i] = lead[i * ch + c];
  // After these steps x starts at position_, and acc for its first hop holds three of its four
  // frames.
  for (int k = 0; k < 3; ++k) step();
  primed_ = true;
}

void NoiseReductionFilter::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  const size_t ch = channels;
  if (status != kSourceReady) {
    std::fill_n(buffer, static_cast<size_t>(count) * ch, 0);
    return;
  }
  if (!primed_) {
    prime();
    // This step adds the fourth frame and yields the first complete hop, starting at position_.
    step();
  }
  position_ = saturate32(int64_t{position_} + count);
  while (count > 0) {
    if (offset_ == hop_) step();
    const int32_t k = std::min(count, hop_ - offset_);
    std::copy_n(out_.data() + static_cast<size_t>(offset_) * ch, static_cast<size_t>(k) * ch, buffer);
    buffer += static_cast<size_t>(k) * ch;
    offset_ += k;
    count -= k;
  }
}

void NoiseReductionFilter::seek(int32_t frame) {
  position_ = frame;
  // prime, at the next read, seeks the input three hops before this frame.
  primed_ = false;
}

TaskResult NoiseReductionEffect::analyse(SourceRef input, IProgress& progress) {
  failure_.clear();
  if (fromSample_) {
    profile_ = sharedNoiseProfile();
    if (!profileFits(profile_, input->sampleRate, input->channels)) {
      failure_ = kNoiseProfileMismatch;
      return TaskResult::Failed;
    }
    return TaskResult::Done;
  }
  // Otherwise the profile comes from start_ … end_ of the input with threshold_ as the percentile,
  // and progress is set back to 0 afterwards.
  const TaskResult r = takeNoiseProfile(input, start_, end_, threshold_, progress, profile_);
  progress.setProgress(0);
  return r;
}

SourceRef NoiseReductionEffect::build(SourceRef source) {
  // Also fails when analyse has produced no fitting profile.
  if (!profileFits(profile_, source->sampleRate, source->channels)) return failedSource(kSourceInvalidFormat);
  return makeSource<NoiseReductionFilter>(source, profile_);
}

}  // namespace tv
