/*
 * Converts a source's rate with a polyphase windowed-sinc filter. chooseRatio picks L phases and a
 * step M, and design builds L rows of kTaps integer coefficients, each summing to 2^24. A
 * Resampler keeps input frames in a ring and makes each output frame by dotting one row with the
 * kTaps frames centred on index_. seek only records the output position; the next read calls
 * prime, which maps that position to an input index and sub-phase and seeks the input. refill then
 * slides the ring forward as index_ advances. resample chains two Resamplers for large reductions.
 */
#include "effects/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "core/Int.h"

namespace tv {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Modified Bessel function of the first kind, order 0 (power series).
double besselI0(double x) {
  // The series I0(x) = Σ (x²/4)^k / (k!)² builds each term from the previous one as term × q / k².
  double sum = 1.0, term = 1.0, q = x * x / 4.0;
  for (int k = 1; k < 200; ++k) {
    term *= q / (double(k) * k);
    sum += term;
    // The loop stops once a term no longer changes the sum in double precision, and runs at most
    // 199 terms.
    if (term < sum * 1e-17) break;
  }
  return sum;
}

// Kaiser β for about 110 dB of stop-band rejection: images and aliases stay below what 16-bit
// and 20-bit audio can show.
constexpr double kKaiserBeta = 11.0;

}  // namespace

void chooseRatio(int32_t fromRate, int32_t toRate, int32_t* phases, int32_t* step) {
  const int64_t g = std::gcd(int64_t{fromRate}, int64_t{toRate});
  // 44100 → 48000 has a gcd of 300, giving L = 160 and M = 147.
  if (toRate / g <= 255) {  // the exact ratio fits: no drift in pitch at all
    *phases = static_cast<int32_t>(toRate / g);
    *step = static_cast<int32_t>(fromRate / g);
    return;
  }
  // With no exact fit, the first L up to 255 whose relative error is below 1e-4 is taken;
  // otherwise the L with the smallest error is taken.
  const double e = double(fromRate) / toRate;
  int best = 1;
  double bestError = 1e300;
  for (int i = 1; i <= 255; ++i) {
    double error = std::fabs(e - std::round(e * i) / i) / e;
    if (error < 1e-4) {
      best = i;
      break;
    }
    if (error < bestError) {
      bestError = error;
      best = i;
    }
  }
  *phases = best;
  *step = std::max<int32_t>(1, static_cast<int32_t>(e * best + 0.5));
}

ResampleTable ResampleTable::design(int32_t a, int32_t b, bool firstStage) {
  ResampleTable t;
  chooseRatio(a, b, &t.phases, &t.step);
  if (a < b) {
    // When upsampling, the cut-off is set just below the input's Nyquist frequency.
    t.cutoff = 0.975;
  } else {
    const double ratio = double(b) / a;
    // For a second or single stage, 48000 → 22050 (ratio 0.459) gets 0.459 − 0.046875 ≈ 0.412. A
    // first stage's wider margin is limited to half the ratio.
    t.cutoff = firstStage ? std::max(ratio - 0.09375, 0.5 * ratio) : ratio - 0.046875;
    t.cutoff = std::max(t.cutoff, 0.05 * ratio);
  }
  const double scale = double(int64_t{1} << kScaleBits);
  // |u| stays below 64, so w stays positive and no tap's window reaches zero.
  const double radius = kHalf + 1;
  const double i0Beta = besselI0(kKaiserBeta);
  t.coefficients.resize(static_cast<size_t>(t.phases) * kTaps);
  std::vector<double> row(kTaps);
  for (int j = 0; j < t.phases; ++j) {
    double sum = 0;
    for (int k = 0; k < kTaps; ++k) {
      // u is the tap's distance in input frames from the output instant, which lies j / L after
      // the centre tap.
      double u = k - kHalf - double(j) / t.phases;
      double x = u * kPi * t.cutoff;
      double sinc = (u == 0) ? 1.0 : std::sin(x) / x;
      double w = 1.0 - (u * u) / (radius * radius);
      double window = besselI0(kKaiserBeta * std::sqrt(std::max(0.0, w))) / i0Beta;
      row[k] = t.cutoff * sinc * window;
      sum += row[k];
    }
    // Every phase passes DC at exactly unity, so no phase is louder than another (which would
    // modulate the signal by the phase pattern).
    int64_t total = 0;
    int32_t* out = t.coefficients.data() + static_cast<size_t>(j) * kTaps;
    for (int k = 0; k < kTaps; ++k) {
      double v = row[k] / sum * scale;
      // Rounds half away from zero, symmetrically for both signs.
      out[k] = static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
      total += out[k];
    }
    // Rounding leaves the row's sum a little off 2^24; the difference goes to the centre tap,
    // making the sum exact.
    out[kHalf] += static_cast<int32_t>((int64_t{1} << kScaleBits) - total);
  }
  return t;
}

Resampler::Resampler(SourceRef wrapped, int32_t rate, bool firstStage) : FilterSource(std::move(wrapped)) {
  if (rate <= 0) {
    rate = 44100;
    status = kSourceInvalidFormat;
  }
  // sampleRate still holds the wrapped source's rate here; it is replaced only after the table is
  // designed.
  table_ = ResampleTable::design(sampleRate, rate, firstStage);
  sampleRate = rate;
  if (peakBound <= 0x100000) peakBound *= 2;  // a sinc overshoots a little around steps
  ring_.assign(static_cast<size_t>(kRingFrames) * channels, 0);
  // Start where the wrapped source stands, in output frames.
  int64_t in = input->position();
  // Rounds the output position up for non-negative input positions: input 147 at L = 160 and M =
  // 147 gives 160.
  position_ = saturate32(in >= 0 ? (in * table_.phases + table_.step - 1) / table_.step
                                 : -((-in * table_.phases) / table_.step));
}

int32_t Resampler::length() {
  int64_t in = input->length();
  if (in <= 0) return 0;
  // The length is rounded up the same way, so a partial last frame still counts.
  return saturate32((in * table_.phases + table_.step - 1) / table_.step);
}

void Resampler::seek(int32_t frame) {
  position_ = frame;
  primed_ = false;
}

void Resampler::prime() {
  const int64_t acc = int64_t{position_} * table_.step;
  // Floor division, also for negative positions, so subPhase_ always lands in [0, L).
  index_ = acc >= 0 ? acc / table_.phases : -((-acc + table_.phases - 1) / table_.phases);
  subPhase_ = static_cast<int32_t>(acc - index_ * table_.phases);
  ringStart_ = index_ - ResampleTable::kHalf;
  ringFill_ = 0;
  // A ring that starts before frame 0 seeks the input to 0; refill supplies the zeros before it.
  const int64_t firstInput = std::max<int64_t>(ringStart_, 0);
  if (input->position() != firstInput) input->seek(static_cast<int32_t>(firstInput));
  primed_ = true;
}

// Makes the ring hold input frames up to (not including) neededEnd, keeping the taps of the current
// index; frames before the source's start are zeros.
void Resampler::refill(int64_t neededEnd) {
  const int ch = channels;
  if (neededEnd <= ringStart_ + ringFill_) return;
  const int64_t keepFrom = index_ - ResampleTable::kHalf;
  // Frames before the current window are dropped and the rest moved to the front; drop never
  // exceeds what the ring holds.
  int64_t drop = std::clamp<int64_t>(keepFrom - ringStart_, 0, ringFill_);
  if (drop > 0) {
    std::memmove(ring_.data(), ring_.data() + drop * ch, sizeof(int32_t) * static_cast<size_t>((ringFill_ - drop) * ch));
    ringStart_ += drop;
    ringFill_ -= drop;
  }
  // Each refill fills all free space, so the input is read in large blocks rather than frame by
  // frame.
  int64_t space = kRingFrames - ringFill_;
  int32_t* dst = ring_.data() + ringFill_ * ch;
  int64_t next = ringStart_ + ringFill_;
  if (next < 0) {  // lead-in before the first input frame
    int64_t z = std::min<int64_t>(-next, space);
    std::memset(dst, 0, sizeof(int32_t) * static_cast<size_t>(z * ch));
    dst += z * ch;
    space -= z;
    ringFill_ += z;
  }
  if (space > 0) {
    // Reads exactly `space` frames and counts them all as held.
    input->read(dst, static_cast<int32_t>(space));
    ringFill_ += space;
  }
}

template <int Ch>
void Resampler::produce(int32_t* out, int32_t count) {
  constexpr int T = ResampleTable::kTaps;
  constexpr int64_t round = int64_t{1} << (ResampleTable::kScaleBits - 1);
  for (int32_t n = 0; n < count; ++n) {
    // The centre tap plus kHalf frames after it must be in the ring before the dot product.
    if (index_ + ResampleTable::kHalf + 1 > ringStart_ + ringFill_) refill(index_ + ResampleTable::kHalf + 1);
    const int32_t* c = table_.row(subPhase_);
    const int32_t* x = ring_.data() + (index_ - ResampleTable::kHalf - ringStart_) * Ch;
    int64_t acc[Ch] = {};
    for (int k = 0; k < T; ++k)
      for (int ch = 0; ch < Ch; ++ch) acc[ch] += int64_t{c[k]} * x[k * Ch + ch];
    for (int ch = 0; ch < Ch; ++ch) out[n * Ch + ch] = saturate32((acc[ch] + round) >> ResampleTable::kScaleBits);
    // The step is carried into the index: at L = 160 and M = 147, a subPhase of 150 becomes 297,
    // so index_ gains 1 and subPhase becomes 137.
    subPhase_ += table_.step;
    index_ += subPhase_ / table_.phases;
    subPhase_ %= table_.phases;
  }
}

void Resampler::produceAny(int32_t* out, int32_t count) {
  constexpr int T = ResampleTable::kTaps;
  constexpr int64_t round = int64_t{1} << (ResampleTable::kScaleBits - 1);
  const int chs = channels;
  std::vector<int64_t> acc(chs);
  for (int32_t n = 0; n < count; ++n) {
    if (index_ + ResampleTable::kHalf + 1 > ringStart_ + ringFill_) refill(index_ + ResampleTable::kHalf + 1);
    const int32_t* c = table_.row(subPhase_);
    const int32_t* x = ring_.data() + (index_ - ResampleTable::kHalf - ringStart_) * chs;
    std::fill(acc.begin(), acc.end(), 0);
    for (int k = 0; k < T; ++k)
      for (int ch = 0; ch < chs; ++ch) acc[ch] += int64_t{c[k]} * x[k * chs + ch];
    for (int ch = 0; ch < chs; ++ch) out[n * chs + ch] = saturate32((acc[ch] + round) >> ResampleTable::kScaleBits);
    subPhase_ += table_.step;
    index_ += subPhase_ / table_.phases;
    subPhase_ %= table_.phases;
  }
}

void Resampler::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  if (!primed_) prime();
  // position_ moves by the requested count before the frames are produced.
  position_ = saturate32(int64_t{position_} + count);
  // One and two channels use the templated loop with a compile-time width; other widths use the
  // generic loop.
  switch (channels) {
    case 1: produce<1>(buffer, count); break;
    case 2: produce<2>(buffer, count); break;
    default: produceAny(buffer, count); break;
  }
}

SourceRef resample(SourceRef source, int32_t rate) {
  if (rate == source->sampleRate) return source;
  // 96000 → 8000 qualifies (32000 < 96000): the first stage goes to 16000 and the second to 8000.
  if (rate > 0 && int64_t{rate} * 4 < source->sampleRate) {
    SourceRef half = makeSource<Resampler>(source, rate * 2, true);
    return makeSource<Resampler>(half, rate);
  }
  return makeSource<Resampler>(source, rate);
}

}  // namespace tv
