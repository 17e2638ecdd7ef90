#include "pipeline/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "core/Int.h"
#include "pipeline/ResampleBlocks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxTaps = 2047;

// Modified Bessel function of the first kind, order 0 (power series).
double besselI0(double x) {
  double sum = 1.0, term = 1.0, q = x * x / 4.0;
  for (int k = 1; k < 500; ++k) {
    term *= q / (double(k) * k);
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// Four floats at once: two stereo taps, or four mono ones. Plain scalar code on targets without
// vector registers.
typedef float Quad __attribute__((vector_size(16)));

inline Quad loadQuad(const float* p) {
  Quad v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The dot products of one output frame over rows padded to a multiple of 8 taps. Eight partial
// sums per channel, added in double at the end.
void dotStereo(const float* c, const float* x, int32_t T, double* out) {
  Quad a0 = {0, 0, 0, 0}, a1 = a0, a2 = a0, a3 = a0;
  for (int32_t k = 0; k < T; k += 8) {  // c holds each coefficient twice: (c0, c0, c1, c1) …
    a0 += loadQuad(c + 2 * k) * loadQuad(x + 2 * k);
    a1 += loadQuad(c + 2 * k + 4) * loadQuad(x + 2 * k + 4);
    a2 += loadQuad(c + 2 * k + 8) * loadQuad(x + 2 * k + 8);
    a3 += loadQuad(c + 2 * k + 12) * loadQuad(x + 2 * k + 12);
  }
  out[0] = (double(a0[0]) + a0[2] + a1[0] + a1[2]) + (double(a2[0]) + a2[2] + a3[0] + a3[2]);
  out[1] = (double(a0[1]) + a0[3] + a1[1] + a1[3]) + (double(a2[1]) + a2[3] + a3[1] + a3[3]);
}

void dotMono(const float* c, const float* x, int32_t T, double* out) {
  Quad a0 = {0, 0, 0, 0}, a1 = a0;
  for (int32_t k = 0; k < T; k += 8) {
    a0 += loadQuad(c + k) * loadQuad(x + k);
    a1 += loadQuad(c + k + 4) * loadQuad(x + k + 4);
  }
  out[0] = (double(a0[0]) + a0[1] + a0[2] + a0[3]) + (double(a1[0]) + a1[1] + a1[2] + a1[3]);
}

#if defined(__x86_64__) || defined(__i386__)
// The same with eight floats and fused multiply-adds, where the processor has them (chosen at run
// time, so the program still runs on processors without).
__attribute__((target("avx2,fma"))) inline double laneSum(__m256 a, int first) {
  alignas(32) float v[8];
  _mm256_store_ps(v, a);
  return double(v[first]) + v[first + 2] + v[first + 4] + v[first + 6];
}

__attribute__((target("avx2,fma"))) void dotStereoAvx(const float* c, const float* x, int32_t T, double* out) {
  // Four sums in flight, so the multiply-adds follow each other without waiting.
  __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(), a3 = _mm256_setzero_ps();
  int32_t k = 0;
  for (; k + 16 <= T; k += 16) {
    a0 = _mm256_fmadd_ps(_mm256_loadu_ps(c + 2 * k), _mm256_loadu_ps(x + 2 * k), a0);
    a1 = _mm256_fmadd_ps(_mm256_loadu_ps(c + 2 * k + 8), _mm256_loadu_ps(x + 2 * k + 8), a1);
    a2 = _mm256_fmadd_ps(_mm256_loadu_ps(c + 2 * k + 16), _mm256_loadu_ps(x + 2 * k + 16), a2);
    a3 = _mm256_fmadd_ps(_mm256_loadu_ps(c + 2 * k + 24), _mm256_loadu_ps(x + 2 * k + 24), a3);
  }
  if (k < T) {
    a0 = _mm256_fmadd_ps(_mm256_loadu_ps(c + 2 * k), _mm256_loadu_ps(x + 2 * k), a0);
    a1 = _mm256_fmadd_ps(_mm256_loadu_ps(c + 2 * k + 8), _mm256_loadu_ps(x + 2 * k + 8), a1);
  }
  out[0] = (laneSum(a0, 0) + laneSum(a1, 0)) + (laneSum(a2, 0) + laneSum(a3, 0));
  out[1] = (laneSum(a0, 1) + laneSum(a1, 1)) + (laneSum(a2, 1) + laneSum(a3, 1));
}

__attribute__((target("avx2,fma"))) void dotMonoAvx(const float* c, const float* x, int32_t T, double* out) {
  __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), a2 = _mm256_setzero_ps(), a3 = _mm256_setzero_ps();
  int32_t k = 0;
  for (; k + 32 <= T; k += 32) {
    a0 = _mm256_fmadd_ps(_mm256_loadu_ps(c + k), _mm256_loadu_ps(x + k), a0);
    a1 = _mm256_fmadd_ps(_mm256_loadu_ps(c + k + 8), _mm256_loadu_ps(x + k + 8), a1);
    a2 = _mm256_fmadd_ps(_mm256_loadu_ps(c + k + 16), _mm256_loadu_ps(x + k + 16), a2);
    a3 = _mm256_fmadd_ps(_mm256_loadu_ps(c + k + 24), _mm256_loadu_ps(x + k + 24), a3);
  }
  for (; k < T; k += 8) a0 = _mm256_fmadd_ps(_mm256_loadu_ps(c + k), _mm256_loadu_ps(x + k), a0);
  out[0] = (laneSum(a0, 0) + laneSum(a0, 1) + laneSum(a1, 0) + laneSum(a1, 1)) +
           (laneSum(a2, 0) + laneSum(a2, 1) + laneSum(a3, 0) + laneSum(a3, 1));
}

bool haveAvx2Fma() {
  static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return have;
}
#endif

using DotFunction = void (*)(const float*, const float*, int32_t, double*);

DotFunction dotFor(int channels) {
#if defined(__x86_64__) || defined(__i386__)
  if (haveAvx2Fma()) return channels == 2 ? dotStereoAvx : dotMonoAvx;
#endif
  return channels == 2 ? dotStereo : dotMono;
}

inline int32_t roundOut(double v) {
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return saturate32(static_cast<int64_t>(v < 0 ? v - 0.5 : v + 0.5));
}

}  // namespace

void chooseRatio(int32_t fromRate, int32_t toRate, int32_t* phases, int32_t* step) {
  if (fromRate <= 0 || toRate <= 0) {
    *phases = *step = 1;
    return;
  }
  const int64_t g = std::gcd(int64_t{fromRate}, int64_t{toRate});
  if (toRate / g <= ResampleTable::kMaxPhases) {  // the exact ratio fits: no drift in pitch at all
    *phases = static_cast<int32_t>(toRate / g);
    *step = static_cast<int32_t>(fromRate / g);
    return;
  }
  const double e = double(fromRate) / toRate;
  int32_t best = 1;
  double bestError = 1e300;
  for (int32_t i = 1; i <= ResampleTable::kMaxPhases; ++i) {
    const double error = std::fabs(e - std::max(1.0, std::round(e * i)) / i);
    if (error < bestError) {
      bestError = error;
      best = i;
    }
  }
  *phases = best;
  *step = std::max<int32_t>(1, static_cast<int32_t>(std::round(e * best)));
}

ResampleTable ResampleTable::design(int32_t a, int32_t b, bool firstStage) {
  ResampleTable t;
  chooseRatio(a, b, &t.phases, &t.step);
  if (a <= 0 || b <= 0) a = b = 44100;
  // Pass band and start of the stop band in Hz.
  double pass, stop;
  if (firstStage) {  // b is twice the final rate F: keep 0.45 F, fold nothing below 0.5 F
    pass = 0.225 * b;
    stop = std::min(0.75 * b, 0.5 * a);
  } else {
    const double lower = std::min(a, b);
    pass = 0.45 * lower;
    stop = 0.5 * lower;
  }
  t.cutoff = (pass + stop) / a;  // of the input's Nyquist frequency
  const double width = 2 * kPi * (stop - pass) / a;
  const double A = kStopBandDb;
  int32_t taps = static_cast<int32_t>(std::ceil((A - 7.95) / (2.285 * width))) + 1;
  taps = std::clamp(taps | 1, 3, kMaxTaps);
  t.taps = taps;
  t.half = taps / 2;
  const double beta = 0.1102 * (A - 8.7);
  const double radius = t.half + 1;
  const double i0Beta = besselI0(beta);
  t.coefficients.resize(static_cast<size_t>(t.phases) * taps);
  for (int32_t j = 0; j < t.phases; ++j) {
    double* out = t.coefficients.data() + static_cast<size_t>(j) * taps;
    double sum = 0;
    for (int32_t k = 0; k < taps; ++k) {
      const double u = k - t.half - double(j) / t.phases;
      const double x = u * kPi * t.cutoff;
      const double sinc = (u == 0) ? 1.0 : std::sin(x) / x;
      const double w = 1.0 - (u * u) / (radius * radius);
      out[k] = t.cutoff * sinc * besselI0(beta * std::sqrt(std::max(0.0, w))) / i0Beta;
      sum += out[k];
    }
    // Every phase passes DC at exactly unity, so no phase is louder than another (which would
    // modulate the signal by the phase pattern).
    for (int32_t k = 0; k < taps; ++k) out[k] /= sum;
  }
  t.stride = (taps + 7) / 8 * 8;
  t.single.assign(static_cast<size_t>(t.phases) * t.stride, 0.0f);
  t.paired.assign(static_cast<size_t>(t.phases) * t.stride * 2, 0.0f);
  for (int32_t j = 0; j < t.phases; ++j)
    for (int32_t k = 0; k < taps; ++k) {
      const float v = static_cast<float>(t.row(j)[k]);
      t.single[static_cast<size_t>(j) * t.stride + k] = v;
      t.paired[(static_cast<size_t>(j) * t.stride + k) * 2] = t.paired[(static_cast<size_t>(j) * t.stride + k) * 2 + 1] = v;
    }
  return t;
}

Resampler::Resampler(SourceRef wrapped, int32_t rate, bool firstStage, ResampleKernel kernel)
    : FilterSource(std::move(wrapped)) {
  if (rate <= 0) {
    rate = 44100;
    status = kSourceInvalidFormat;
  }
  table_ = ResampleTable::design(sampleRate, rate, firstStage);
  sampleRate = rate;
  if (peakBound <= 0x100000) peakBound *= 2;  // a sinc overshoots a little around steps
  if (kernel == ResampleKernel::Fastest && ResampleBlocks::suits(table_, channels))
    blocks_ = std::make_unique<ResampleBlocks>(table_);
  ringFrames_ = 32768 + table_.stride;
  if (blocks_) ringFrames_ = std::max(ringFrames_, blocks_->frames() + table_.stride);
  ring_.assign(static_cast<size_t>(ringFrames_) * channels, 0.0f);
  // Start where the wrapped source stands, in output frames.
  int64_t in = input->position();
  position_ = saturate32(in >= 0 ? (in * table_.phases + table_.step - 1) / table_.step
                                 : -((-in * table_.phases) / table_.step));
}

Resampler::~Resampler() = default;

int32_t Resampler::length() {
  int64_t in = input->length();
  if (in <= 0) return 0;
  return saturate32((in * table_.phases + table_.step - 1) / table_.step);
}

void Resampler::seek(int32_t frame) {
  position_ = frame;
  primed_ = false;
}

void Resampler::prime() {
  const int64_t acc = int64_t{position_} * table_.step;
  index_ = acc >= 0 ? acc / table_.phases : -((-acc + table_.phases - 1) / table_.phases);
  subPhase_ = static_cast<int32_t>(acc - index_ * table_.phases);
  ringStart_ = index_ - table_.half;
  ringFill_ = 0;
  blockValid_ = false;
  const int64_t firstInput = std::max<int64_t>(ringStart_, 0);
  if (input->position() != firstInput) input->seek(static_cast<int32_t>(firstInput));
  primed_ = true;
}

// Makes the ring hold input frames up to (not including) neededEnd, keeping the taps of the current
// index; frames before the source's start are zeros.
void Resampler::refill(int64_t neededEnd) {
  const int ch = channels;
  if (neededEnd <= ringStart_ + ringFill_) return;
  const int64_t keepFrom = index_ - table_.half;
  int64_t drop = std::clamp<int64_t>(keepFrom - ringStart_, 0, ringFill_);
  if (drop > 0) {
    std::memmove(ring_.data(), ring_.data() + drop * ch, sizeof(float) * static_cast<size_t>((ringFill_ - drop) * ch));
    ringStart_ += drop;
    ringFill_ -= drop;
  }
  int64_t space = ringFrames_ - ringFill_;
  float* dst = ring_.data() + ringFill_ * ch;
  int64_t next = ringStart_ + ringFill_;
  if (next < 0) {  // lead-in before the first input frame
    int64_t z = std::min<int64_t>(-next, space);
    std::fill(dst, dst + z * ch, 0.0f);
    dst += z * ch;
    space -= z;
    ringFill_ += z;
  }
  if (space > 0) {
    scratch_.resize(static_cast<size_t>(space * ch));
    input->read(scratch_.data(), static_cast<int32_t>(space));
    for (size_t i = 0; i < scratch_.size(); ++i) dst[i] = static_cast<float>(scratch_[i]);
    ringFill_ += space;
  }
}

template <int Ch>
void Resampler::produce(int32_t* out, int32_t count) {
  static_assert(Ch == 1 || Ch == 2);
  // The padded taps read up to `stride` frames from the first one; their coefficients are 0.
  const int32_t T = table_.stride, H = table_.half;
  const DotFunction dot = dotFor(Ch);
  const int32_t L = table_.phases, wholeStep = table_.step / L, fractionStep = table_.step % L;
  double y[2];
  for (int32_t n = 0; n < count; ++n) {
    if (index_ - H + T > ringStart_ + ringFill_) refill(index_ - H + T);
    const float* c = Ch == 2 ? table_.pairedRow(subPhase_) : table_.singleRow(subPhase_);
    dot(c, ring_.data() + (index_ - H - ringStart_) * Ch, T, y);
    for (int c2 = 0; c2 < Ch; ++c2) out[n * Ch + c2] = roundOut(y[c2]);
    index_ += wholeStep;
    subPhase_ += fractionStep;
    if (subPhase_ >= L) {
      subPhase_ -= L;
      ++index_;
    }
  }
}

void Resampler::produceAny(int32_t* out, int32_t count) {
  const int32_t T = table_.taps, H = table_.half;
  const int chs = channels;
  std::vector<double> acc(chs);
  for (int32_t n = 0; n < count; ++n) {
    if (index_ - H + T > ringStart_ + ringFill_) refill(index_ - H + T);
    const double* c = table_.row(subPhase_);
    const float* x = ring_.data() + (index_ - H - ringStart_) * chs;
    std::fill(acc.begin(), acc.end(), 0.0);
    for (int32_t k = 0; k < T; ++k)
      for (int ch = 0; ch < chs; ++ch) acc[ch] += c[k] * x[k * chs + ch];
    for (int ch = 0; ch < chs; ++ch) out[n * chs + ch] = roundOut(acc[ch]);
    subPhase_ += table_.step;
    index_ += subPhase_ / table_.phases;
    subPhase_ %= table_.phases;
  }
}

// The outputs read from blocks computed by fast convolution; a block answers for the input indices
// from its first to reach() beyond, so reads of any size share it.
void Resampler::produceBlocks(int32_t* out, int32_t count) {
  const int ch = channels;
  const int32_t H = table_.half, L = table_.phases, wholeStep = table_.step / L, fractionStep = table_.step % L;
  const int64_t frames = blocks_->frames(), reach = blocks_->reach();
  for (int32_t n = 0; n < count; ++n) {
    if (!blockValid_ || index_ - blockFirst_ > reach) {
      if (index_ - H + frames > ringStart_ + ringFill_) refill(index_ - H + frames);
      blocks_->compute(ring_.data() + (index_ - H - ringStart_) * ch, ch);
      blockFirst_ = index_;
      blockValid_ = true;
    }
    const int64_t d = index_ - blockFirst_;
    if (blocks_->halving()) {  // a whole run of the block at once: a plain loop over two arrays
      const int32_t run = static_cast<int32_t>(std::min<int64_t>(count - n, (reach - d) / 2 + 1));
      int32_t* o = out + static_cast<size_t>(n) * ch;
      const double* left = blocks_->halvingRun(d, 0);
      if (ch == 2) {
        const double* right = blocks_->halvingRun(d, 1);
        for (int32_t t = 0; t < run; ++t) o[2 * t] = roundOut(left[t]), o[2 * t + 1] = roundOut(right[t]);
      } else {
        for (int32_t t = 0; t < run; ++t) o[t] = roundOut(left[t]);
      }
      index_ += int64_t{2} * run;
      n += run - 1;
      continue;
    }
    for (int c = 0; c < ch; ++c) out[n * ch + c] = roundOut(blocks_->at(subPhase_, d, c));
    index_ += wholeStep;
    subPhase_ += fractionStep;
    if (subPhase_ >= L) {
      subPhase_ -= L;
      ++index_;
    }
  }
}

void Resampler::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  if (!primed_) prime();
  position_ = saturate32(int64_t{position_} + count);
  if (blocks_) return produceBlocks(buffer, count);
  switch (channels) {
    case 1: produce<1>(buffer, count); break;
    case 2: produce<2>(buffer, count); break;
    default: produceAny(buffer, count); break;
  }
}

SourceRef resample(SourceRef source, int32_t rate) {
  if (rate == source->sampleRate) return source;
  if (rate > 0 && int64_t{rate} * 4 < source->sampleRate) {
    SourceRef half = makeSource<Resampler>(source, rate * 2, true);
    return makeSource<Resampler>(half, rate);
  }
  return makeSource<Resampler>(source, rate);
}

}  // namespace tv
