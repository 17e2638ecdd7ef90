#include "effects/VstFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tv {

namespace {
constexpr float kLargest = 1073741824.0f;  // 2^30
}

int32_t vstSampleFromFloat(float v) {
  if (std::isnan(v)) return 0;
  const float scaled = v * kVstFromFloat;
  if (!(scaled < kLargest)) return 1 << 30;
  if (!(scaled > -kLargest)) return -(1 << 30);
  return static_cast<int32_t>(scaled);
}

VstFilter::VstFilter(SourceRef input, std::shared_ptr<VstPlugin> plugin)
    : FilterSource(std::move(input)), plugin_(std::move(plugin)) {
  if (plugin_) peakBound = 1 << 30;
}

VstFilter::~VstFilter() {
  if (plugin_) plugin_->stop();
}

bool VstFilter::startOnce() {
  if (started_ != 0) return started_ > 0;
  started_ = -1;
  if (!plugin_->usable() || !plugin_->canReplace()) return false;
  if (plugin_->start(static_cast<float>(sampleRate), kVstBlockFrames) != VstCall::Done) return false;
  lanes_ = std::max({plugin_->inputs(), plugin_->outputs(), int32_t{channels}});
  inStore_.assign(size_t(lanes_) * kVstBlockFrames, 0.0f);
  outStore_.assign(size_t(lanes_) * kVstBlockFrames, 0.0f);
  for (int32_t l = 0; l < lanes_; ++l) {
    in_.push_back(&inStore_[size_t(l) * kVstBlockFrames]);
    out_.push_back(&outStore_[size_t(l) * kVstBlockFrames]);
  }
  started_ = 1;
  return true;
}

void VstFilter::fail(int32_t* out, int32_t frames) {
  std::memset(out, 0, sizeof(int32_t) * size_t(frames) * channels);
  status = kSourceReadError;
}

void VstFilter::read(int32_t* out, int32_t frames) {
  if (!plugin_) {
    input->read(out, frames);
    return;
  }
  if (status != kSourceReady || !startOnce()) {
    input->read(out, frames);  // the position moves on as for any source
    fail(out, frames);
    return;
  }
  const int ch = channels;
  const int32_t lastOutput = std::max(plugin_->outputs(), 1) - 1;
  for (int32_t done = 0; done < frames;) {
    const int32_t n = std::min(frames - done, kVstBlockFrames);
    int32_t* block = out + size_t(done) * ch;
    input->read(block, n);
    for (int32_t l = 0; l < lanes_; ++l) {
      float* in = in_[l];
      if (l < ch)
        for (int32_t i = 0; i < n; ++i) in[i] = static_cast<float>(block[size_t(i) * ch + l]) * kVstToFloat;
      else
        std::fill(in, in + n, 0.0f);
      std::fill(out_[l], out_[l] + n, 0.0f);
    }
    if (plugin_->process(in_.data(), out_.data(), n) != VstCall::Done) {
      fail(out, frames);
      return;
    }
    for (int c = 0; c < ch; ++c) {
      const float* o = out_[std::min(c, lastOutput)];
      for (int32_t i = 0; i < n; ++i) block[size_t(i) * ch + c] = vstSampleFromFloat(o[i]);
    }
    done += n;
  }
}

}  // namespace tv
