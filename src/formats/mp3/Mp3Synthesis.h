// The polyphase synthesis filter bank: 32 sub-band samples in, 32 PCM samples out, per time slot.
#pragma once

namespace tv::mp3 {

class SynthesisFilter {
 public:
  // `scale` multiplies every output sample (1: full scale is ±1).
  explicit SynthesisFilter(float scale = 1.0f);
  void reset();
  // Filters one time slot (32 sub-band samples); writes 32 samples to out[0], out[stride], ….
  void process(const float* subbands, float* out, int stride);

 private:
  // The last 16 matrixed vectors V (64 values each), newest at head_.
  alignas(16) float v_[16][64];
  int head_ = 0;
  alignas(16) float window_[512];  // the window D times the output scale
};

}  // namespace tv::mp3
