#include "effects/AutoGainEffect.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/Int.h"
#include "dsp/Decibels.h"
#include "dsp/Gain.h"
#include "pipeline/Pump.h"

namespace tv {

namespace {

// trunc((1 − e^(−w / rate)) × 256) for the one-pole filters of the analysis.
int32_t onePoleCoefficient(double w, int32_t rate) {
  return rate > 0 ? static_cast<int32_t>((1.0 - std::exp(-w / rate)) * 256.0) : 0;
}

class AgcFilter final : public FilterSource {
 public:
  AgcFilter(SourceRef in, int32_t start, AgcCurve curve) : FilterSource(std::move(in)), start_(start), curve_(std::move(curve)) {
    int32_t most = 0;
    for (int32_t g : curve_.gains) most = std::max(most, g);
    peakBound = saturate32(int64_t{peakBound} * (most / 0x1000000 + 1));
    position_ = input->position();  // the analysis may have left the input anywhere
  }
  void read(int32_t* buffer, int32_t count) override {
    input->read(buffer, count);
    const int ch = channels;
    const int64_t B = curve_.blockFrames;
    const size_t blocks = curve_.gains.size();
    for (int32_t i = 0; i < count; ++i) {
      const int64_t r = int64_t{position_} + i - start_;
      if (r < 0 || blocks == 0 || B <= 0) continue;
      const size_t b = static_cast<size_t>(std::min<int64_t>(r / B, static_cast<int64_t>(blocks) - 1));
      const int64_t g0 = curve_.gains[b];
      const int64_t g1 = b + 1 < blocks ? curve_.gains[b + 1] : g0;
      const int64_t k = std::min<int64_t>(r - static_cast<int64_t>(b) * B, B);
      const int32_t g = static_cast<int32_t>(g0 + (g1 - g0) * k / B);
      int32_t* f = buffer + static_cast<size_t>(i) * ch;
      for (int c = 0; c < ch; ++c) f[c] = gainMultiply(f[c], g);
    }
    position_ = saturate32(int64_t{position_} + count);
  }
  int32_t position() override { return position_; }
  void seek(int32_t frame) override {
    position_ = frame;
    input->seek(frame);
  }

 private:
  int32_t start_;
  AgcCurve curve_;
  int32_t position_ = 0;
};

}  // namespace

std::vector<double> agcGainCurve(const std::vector<int>& levels, const AgcSettings& s) {
  std::vector<double> gains(levels.size(), 0.0);
  if (levels.empty()) return gains;
  // Histogram of block levels: the noise floor is the 10th percentile.
  int histogram[256] = {};
  for (int l : levels) ++histogram[std::clamp(l, -127, 127) + 128];
  auto percentile = [&](const int* h, size_t total, double share) {
    size_t want = static_cast<size_t>(share * static_cast<double>(total)), seen = 0;
    for (int i = 0; i < 256; ++i) {
      seen += static_cast<size_t>(h[i]);
      if (seen > want) return i - 128;
    }
    return 127;
  };
  const double floorDb = percentile(histogram, levels.size(), 0.10);
  const double gate = std::max(floorDb + s.gateAboveFloorDb, s.gateMinDb);
  // The follower starts at the median speech level, so the start is not a ramp from nothing.
  int speech[256] = {};
  size_t speechBlocks = 0;
  for (int l : levels)
    if (l >= gate) {
      ++speech[std::clamp(l, -127, 127) + 128];
      ++speechBlocks;
    }
  if (speechBlocks == 0) return gains;  // nothing but noise: leave it alone
  double follower = percentile(speech, speechBlocks, 0.5);
  int previous = levels[0];
  std::deque<int> recent;  // the last second of speech blocks
  double recentSum = 0;
  for (size_t b = 0; b < levels.size(); ++b) {
    const int level = levels[b];
    if (level >= gate) {
      recent.push_back(level);
      recentSum += level;
      if (static_cast<int>(recent.size()) > s.averageBlocks) {
        recentSum -= recent.front();
        recent.pop_front();
      }
      // A rise counts only when two blocks in a row are louder: a click or a plosive is ignored.
      const double held = std::min(level, previous >= gate ? previous : level);
      // Dips between syllables release slowly; a talker who has become softer for a whole
      // second releases fast.
      const bool softer = static_cast<int>(recent.size()) == s.averageBlocks &&
                          recentSum / s.averageBlocks < follower - s.fastReleaseBelowDb;
      const double release = softer ? s.fastReleaseDbPerBlock : s.releaseDbPerBlock;
      if (held > follower) follower += (held - follower) * s.attack;
      else follower = std::max(held, follower - release);
    }
    // In pauses the follower (and so the gain) holds: no breathing of the noise floor.
    gains[b] = std::clamp(s.targetDb - follower, -s.maxCutDb, s.maxBoostDb);
    previous = level;
  }
  return gains;
}

TaskResult AutoGainEffect::analyse(SourceRef input, IProgress& progress) {
  curve_ = {};
  levels_.clear();
  if (input->status != kSourceReady) return TaskResult::Failed;
  const int32_t rate = input->sampleRate;
  const int ch = input->channels;
  const int32_t B = std::clamp(rate / 50, 20, 8192);
  const int32_t kHigh = onePoleCoefficient(2827.43338815, rate);  // about 450 Hz
  const int32_t kLow = onePoleCoefficient(13823.0076754, rate);   // about 2200 Hz
  std::vector<int64_t> hp(static_cast<size_t>(ch), 0), lp(static_cast<size_t>(ch), 0);
  std::vector<int32_t> block(static_cast<size_t>(B) * ch), band(static_cast<size_t>(B));
  input->seek(start_);
  const int64_t total = int64_t{end_} - start_;
  int64_t done = 0;
  while (done < total) {
    if (progress.pump()) return TaskResult::Cancelled;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(B, total - done));
    input->read(block.data(), n);
    int level = kSilenceDb;
    for (int c = 0; c < ch; ++c) {
      int64_t& a = hp[static_cast<size_t>(c)];
      int64_t& l = lp[static_cast<size_t>(c)];
      for (int32_t i = 0; i < n; ++i) {
        const int64_t x = block[static_cast<size_t>(i) * ch + c];
        const int64_t y = x - (a >> 8);  // one-pole high-pass
        a += y * kHigh;
        l += (y - (l >> 8)) * kLow;      // one-pole low-pass
        band[static_cast<size_t>(i)] = saturate32(l >> 8);
      }
      level = std::max(level, meanSquareDb(band.data(), static_cast<size_t>(n)));
    }
    levels_.push_back(level);
    done += n;
    progress.setProgress(static_cast<double>(done) / static_cast<double>(std::max<int64_t>(total, 1)));
  }
  curve_.blockFrames = B;
  for (double db : agcGainCurve(levels_))
    curve_.gains.push_back(static_cast<int32_t>(std::lround(std::pow(10.0, db / 20.0) * 16777216.0)));
  progress.setProgress(0);
  return TaskResult::Done;
}

SourceRef AutoGainEffect::build(SourceRef source) {
  SourceRef out = makeSource<AgcFilter>(source, start_, curve_);
  limitPeak(out, kPeakCeiling);
  return out;
}

}  // namespace tv
