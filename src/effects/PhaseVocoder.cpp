#include "effects/PhaseVocoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Int.h"
#include "dsp/FastTrig.h"

namespace tv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// A transient: the frame's energy at least doubles (3 dB) over the previous frame's and at least
// this share of it lies above kOnsetFromHz. Clicks, drum hits and consonants are broadband; the
// onset of a voiced sound or a note is not, and resetting its phases would cost level where the
// reset frame overlaps its neighbours.
constexpr double kOnsetRise = 2.0;
constexpr double kOnsetHighShare = 0.3;
constexpr double kOnsetFromHz = 3000.0;

int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

inline int32_t toSample(double v) {
  if (!(v == v)) return 0;
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return saturate32(static_cast<int64_t>(v < 0 ? v - 0.5 : v + 0.5));
}

}  // namespace

int32_t stretchHop(int32_t frameSize, double ratio) {
  int32_t hop = frameSize / 4;
  while (hop > frameSize / 16 && hop > 1 && hop * ratio > frameSize / 2) hop /= 2;
  return std::max(hop, 1);
}

int32_t stretchFrameSize(int32_t rate) {
  const int32_t r = std::max(rate, 1) >> 4;
  const int32_t want = r - r / 4;
  int32_t n = 8;
  while (n < want && n < (1 << 20)) n <<= 1;
  return n;
}

TimeStretcher::TimeStretcher(SourceRef in, double ratio)
    : FilterSource(std::move(in)),
      ratio_(std::isfinite(ratio) ? std::clamp(ratio, 0.1, 10.0) : 1.0),
      n_(stretchFrameSize(sampleRate)),
      hs_(stretchHop(n_, ratio_)),
      fft_(static_cast<size_t>(n_)) {
  window_ = fft_.window();
  norm_.assign(static_cast<size_t>(hs_), 0.0);
  for (int32_t i = 0; i < n_; ++i) norm_[static_cast<size_t>(i % hs_)] += window_[i] * window_[i];
  const size_t bins = static_cast<size_t>(n_ / 2 + 1), ch = channels;
  prevInRe_.assign(ch, std::vector<double>(bins));
  prevEnergy_.assign(ch, 0.0);
  rising_.assign(ch, false);
  prevInIm_ = prevOutRe_ = prevOutIm_ = prevInRe_;
  sum_.assign(ch, std::vector<double>(static_cast<size_t>(n_)));
  re_.resize(static_cast<size_t>(n_));
  im_.resize(static_cast<size_t>(n_));
  for (int i = 0; i < 2; ++i) {
    specRe_[i].resize(bins);
    specIm_[i].resize(bins);
  }
  power_.resize(bins);
  in_.resize(static_cast<size_t>(n_) * ch);
  // Overlapping frames of independent phases can add above their parts.
  peakBound = saturate32(int64_t{peakBound} * 2);
}

int32_t TimeStretcher::length() {
  const int64_t in = input->length();
  if (in <= 0) return 0;
  return saturate32(static_cast<int64_t>(std::ceil(static_cast<double>(in) / ratio_)));
}

void TimeStretcher::seek(int32_t frame) {
  position_ = frame;
  primed_ = false;
}

int64_t TimeStretcher::analysisCentre(int64_t frame) const {
  return std::llround(static_cast<double>(frame) * hs_ * ratio_);
}

void TimeStretcher::prime() {
  frame_ = floorDiv(int64_t{position_} - n_ / 2, hs_) + 1;
  sumStart_ = frame_ * hs_ - n_ / 2;
  for (auto& s : sum_) std::fill(s.begin(), s.end(), 0.0);
  first_ = true;
  ready_.clear();
  readyAt_ = 0;
  inFrames_ = 0;
  primed_ = true;
}

void TimeStretcher::loadInput(int64_t first) {
  const size_t ch = channels;
  if (inFrames_ > 0 && first >= inStart_ && first <= inStart_ + inFrames_) {
    const int64_t drop = first - inStart_;
    std::memmove(in_.data(), in_.data() + drop * ch, sizeof(double) * static_cast<size_t>((inFrames_ - drop)) * ch);
    inFrames_ -= drop;
  } else {
    inFrames_ = 0;
  }
  inStart_ = first;
  while (inFrames_ < n_) {
    const int64_t q = inStart_ + inFrames_;
    double* dst = in_.data() + inFrames_ * ch;
    if (q < 0) {  // before the first frame: silence
      const int64_t z = std::min<int64_t>(-q, n_ - inFrames_);
      std::fill(dst, dst + z * ch, 0.0);
      inFrames_ += z;
      continue;
    }
    const int32_t count = static_cast<int32_t>(n_ - inFrames_);
    if (inNext_ != q || !primedInput_) {
      input->seek(saturate32(q));
      primedInput_ = true;
    }
    scratch_.resize(static_cast<size_t>(count) * ch);
    input->read(scratch_.data(), count);
    inNext_ = q + count;
    for (size_t i = 0; i < scratch_.size(); ++i) dst[i] = scratch_[i];
    inFrames_ += count;
  }
}

void TimeStretcher::transformPair(int c0, int c1) {
  const size_t N = static_cast<size_t>(n_), half = N / 2, C = channels;
  for (size_t i = 0; i < N; ++i) {
    re_[i] = window_[i] * in_[i * C + static_cast<size_t>(c0)];
    im_[i] = c1 >= 0 ? window_[i] * in_[i * C + static_cast<size_t>(c1)] : 0.0;
  }
  fft_.forward(re_.data(), im_.data());
  // The spectra of the two real signals from the one complex spectrum.
  const int count = c1 >= 0 ? 2 : 1;
  for (size_t k = 0; k <= half; ++k) {
    const size_t m = (N - k) & (N - 1);  // N is a power of two
    if (count == 2) {
      specRe_[0][k] = 0.5 * (re_[k] + re_[m]);
      specIm_[0][k] = 0.5 * (im_[k] - im_[m]);
      specRe_[1][k] = 0.5 * (im_[k] + im_[m]);
      specIm_[1][k] = -0.5 * (re_[k] - re_[m]);
    } else {
      specRe_[0][k] = re_[k];
      specIm_[0][k] = im_[k];
    }
  }
  const int64_t hop = std::max<int64_t>(1, analysisCentre(frame_) - prevCentre_);
  for (int s = 0; s < count; ++s) {
    const size_t c = static_cast<size_t>(s == 0 ? c0 : c1);
    double* xr = specRe_[s].data();
    double* xi = specIm_[s].data();
    std::vector<double>& pr = prevInRe_[c];
    std::vector<double>& pi = prevInIm_[c];
    std::vector<double>& yr = prevOutRe_[c];
    std::vector<double>& yi = prevOutIm_[c];
    double energy = 0, high = 0;
    const size_t highFrom = std::min(half, static_cast<size_t>(kOnsetFromHz * static_cast<double>(N) / sampleRate));
    for (size_t k = 0; k <= half; ++k) {
      power_[k] = xr[k] * xr[k] + xi[k] * xi[k];
      energy += power_[k];
      if (k >= highFrom) high += power_[k];
    }
    // Once a transient starts, every frame up to its loudest (the click near the frame's centre)
    // is reset too: the first frame that sees it may hold it at the window's faint edge.
    const bool broadband = high >= kOnsetHighShare * energy;
    const bool onset = broadband && (energy > kOnsetRise * prevEnergy_[c] || (rising_[c] && energy > prevEnergy_[c]));
    rising_[c] = onset;
    prevEnergy_[c] = energy;
    if (first_ || onset) {
      // The first frame, or a transient: the frame is written with its own phases, so the onset
      // keeps its shape instead of being spread over the frame; the following frames go on from it.
      std::copy(xr, xr + half + 1, yr.begin());
      std::copy(xi, xi + half + 1, yi.begin());
    } else {
      // Written without branches: on noise every third bin or so is a peak, past any prediction.
      peaks_.resize(half);
      size_t found = 0;
      for (size_t k = 1; k < half; ++k) {
        const double p = power_[k];
        const bool peak = (p > power_[k - 1]) & (p >= power_[k + 1]) & ((k < 2) | (p > power_[k < 2 ? 0 : k - 2])) &
                          ((k + 2 > half) | (p >= power_[k + 2 > half ? half : k + 2]));
        peaks_[found] = static_cast<int32_t>(k);
        found += peak;
      }
      peaks_.resize(found);
      // Each peak's rotation, applied to the bins up to half-way to the next peak.
      const double binTurn = kTwoPi / n_, scale = hs_ / static_cast<double>(hop);
      size_t k = 0;
      for (size_t q = 0; q < peaks_.size(); ++q) {
        const size_t p = static_cast<size_t>(peaks_[q]);
        const size_t end = q + 1 < peaks_.size() ? (p + static_cast<size_t>(peaks_[q + 1])) / 2 : half;
        // The peak's phase change over the analysis hop, less the bin's own advance, into ±π
        // (the change is within ±π, the advance within 0 … 2π).
        const double dA = fastAtan2(xi[p] * pr[p] - xr[p] * pi[p], xr[p] * pr[p] + xi[p] * pi[p]);
        double dev = dA - binTurn * static_cast<double>((static_cast<int64_t>(p) * hop) & (n_ - 1));
        if (dev < -kPi) dev += kTwoPi;
        if (dev < -kPi) dev += kTwoPi;
        // e^{iθ}: the previous output's phase, turned by the bin's advance over Hs (from the
        // transform's tables) and by the scaled deviation; then e^{iθ} × conj(X) / |X|, with one
        // square root and one division for both normalisations.
        const double py = yr[p] * yr[p] + yi[p] * yi[p], px = power_[p];
        const double ur = py > 0 ? yr[p] : 1, ui = py > 0 ? yi[p] : 0;
        const size_t turn = (p * static_cast<size_t>(hs_)) & (N - 1);
        const double br = fft_.cosine(turn), bi = fft_.sine(turn);
        double dr, di;
        fastSinCos(dev * scale, di, dr);
        const double vr = ur * br - ui * bi, vi = ur * bi + ui * br;
        const double c = vr * dr - vi * di, sn = vr * di + vi * dr;
        double rr = 1, ri = 0;
        if (px > 0) {
          const double norm = 1 / std::sqrt(py > 0 ? py * px : px);
          rr = (c * xr[p] + sn * xi[p]) * norm;
          ri = (sn * xr[p] - c * xi[p]) * norm;
        }
        for (; k < end; ++k) {
          const double a = xr[k], b = xi[k];
          yr[k] = a * rr - b * ri;
          yi[k] = a * ri + b * rr;
        }
      }
      for (; k < half; ++k) yr[k] = xr[k], yi[k] = xi[k];  // no peak at all: silence
      // DC and the Nyquist bin stay real.
      yr[0] = xr[0], yi[0] = 0;
      yr[half] = xr[half], yi[half] = 0;
    }
    std::copy(xr, xr + half + 1, pr.begin());
    std::copy(xi, xi + half + 1, pi.begin());
  }
  // Back to one complex spectrum and to time.
  const std::vector<double>& ar = prevOutRe_[static_cast<size_t>(c0)];
  const std::vector<double>& ai = prevOutIm_[static_cast<size_t>(c0)];
  if (count == 2) {
    const std::vector<double>& br = prevOutRe_[static_cast<size_t>(c1)];
    const std::vector<double>& bi = prevOutIm_[static_cast<size_t>(c1)];
    for (size_t k = 0; k <= half; ++k) {
      re_[k] = ar[k] - bi[k];
      im_[k] = ai[k] + br[k];
    }
    for (size_t k = half + 1; k < N; ++k) {
      const size_t m = N - k;
      re_[k] = ar[m] + bi[m];
      im_[k] = br[m] - ai[m];
    }
  } else {
    for (size_t k = 0; k <= half; ++k) re_[k] = ar[k], im_[k] = ai[k];
    for (size_t k = half + 1; k < N; ++k) re_[k] = ar[N - k], im_[k] = -ai[N - k];
  }
  fft_.inverse(re_.data(), im_.data());
  std::vector<double>& s0 = sum_[static_cast<size_t>(c0)];
  for (size_t i = 0; i < N; ++i) s0[i] += window_[i] * re_[i];
  if (count == 2) {
    std::vector<double>& s1 = sum_[static_cast<size_t>(c1)];
    for (size_t i = 0; i < N; ++i) s1[i] += window_[i] * im_[i];
  }
}

void TimeStretcher::nextFrame() {
  const int64_t centre = analysisCentre(frame_);
  loadInput(centre - n_ / 2);
  if (first_) prevCentre_ = centre - hs_;
  for (int c = 0; c < channels; c += 2) transformPair(c, c + 1 < channels ? c + 1 : -1);
  // The first Hs frames of the sum are complete: no later frame reaches them.
  const size_t C = channels, H = static_cast<size_t>(hs_);
  ready_.resize(H * C);
  for (size_t c = 0; c < C; ++c) {
    std::vector<double>& s = sum_[c];
    for (size_t i = 0; i < H; ++i) ready_[i * C + c] = toSample(s[i] / norm_[i]);
    std::memmove(s.data(), s.data() + H, sizeof(double) * (s.size() - H));
    std::fill(s.end() - static_cast<ptrdiff_t>(H), s.end(), 0.0);
  }
  readyStart_ = sumStart_;
  readyAt_ = 0;
  sumStart_ += hs_;
  prevCentre_ = centre;
  ++frame_;
  first_ = false;
}

void TimeStretcher::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  if (!primed_) prime();
  const size_t C = channels;
  while (count > 0) {
    if (readyAt_ * C >= ready_.size()) {
      nextFrame();
      if (readyStart_ + hs_ <= position_) {
        readyAt_ = ready_.size() / C;  // wholly before the position: skipped
        continue;
      }
      readyAt_ = static_cast<size_t>(std::max<int64_t>(0, int64_t{position_} - readyStart_));
    }
    const size_t n = std::min<size_t>(static_cast<size_t>(count), ready_.size() / C - readyAt_);
    std::memcpy(buffer, ready_.data() + readyAt_ * C, sizeof(int32_t) * n * C);
    readyAt_ += n;
    buffer += n * C;
    count -= static_cast<int32_t>(n);
    position_ = saturate32(int64_t{position_} + static_cast<int64_t>(n));
  }
}

SourceRef timeStretch(SourceRef source, double ratio) {
  if (ratio == 1.0) return source;
  return makeSource<TimeStretcher>(source, ratio);
}

}  // namespace tv
