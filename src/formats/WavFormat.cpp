/*
 * Builds a plain PCM or float record whose block alignment and byte rate follow from rate,
 * channels and stored sample width.
 */
#include "formats/WavFormat.h"

namespace tv {

WavFormat WavFormat::pcm(uint32_t rate, uint16_t channels, uint16_t bits, uint16_t tag) {
  WavFormat f;
  // Float takes bits/8 as given; PCM rounds up, so 20 bits stores 3 bytes and bitsPerSample
  // becomes 24.
  const uint16_t bytes = static_cast<uint16_t>(tag == kWaveFormatFloat ? bits / 8 : pcmBytesPerSample(bits));
  f.setTag(tag);
  f.setChannels(channels);
  f.setRate(rate);
  f.setBlockAlign(static_cast<uint16_t>(channels * bytes));
  f.setAvgBytesPerSecond(rate * channels * bytes);
  f.setBitsPerSample(static_cast<uint16_t>(bytes * 8));
  f.setCbSize(0);
  return f;
}

}  // namespace tv
