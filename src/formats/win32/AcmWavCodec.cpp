// The Audio Compression Manager as a WAV codec: conversion streams between a WAV format and
// 16-bit PCM of the same rate and channel count.
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <vector>

#include "formats/WavCodec.h"
#include "core/win32/WaveFormat.h"

namespace tv {

namespace {

class AcmWavCodec final : public IWavCodec {
 public:
  explicit AcmWavCodec(HACMSTREAM stream) : stream_(stream) {}
  ~AcmWavCodec() override { acmStreamClose(stream_, 0); }

  uint32_t sourceBytesFor(uint32_t destBytes) override {
    DWORD out = 0;
    return acmStreamSize(stream_, destBytes, &out, ACM_STREAMSIZEF_DESTINATION) == 0 ? out : 0;
  }
  uint32_t destBytesFor(uint32_t sourceBytes) override {
    DWORD out = 0;
    return acmStreamSize(stream_, sourceBytes, &out, ACM_STREAMSIZEF_SOURCE) == 0 ? out : 0;
  }

  bool convert(const uint8_t* src, uint32_t srcLen, uint8_t* dst, uint32_t dstLen, int flags, uint32_t* used,
               uint32_t* produced) override {
    *used = *produced = 0;
    uint8_t none = 0;
    ACMSTREAMHEADER h = {};
    h.cbStruct = sizeof h;
    h.pbSrc = srcLen ? const_cast<uint8_t*>(src) : &none;
    h.cbSrcLength = srcLen;
    h.pbDst = dst;
    h.cbDstLength = dstLen;
    if (acmStreamPrepareHeader(stream_, &h, 0) != 0) return false;
    DWORD f = 0;
    if (flags & kBlockAlign) f |= ACM_STREAMCONVERTF_BLOCKALIGN;
    if (flags & kStart) f |= ACM_STREAMCONVERTF_START;
    if (flags & kEnd) f |= ACM_STREAMCONVERTF_END;
    MMRESULT r = acmStreamConvert(stream_, &h, f);
    *used = h.cbSrcLengthUsed;
    *produced = h.cbDstLengthUsed;
    h.cbSrcLength = srcLen;
    h.cbDstLength = dstLen;
    acmStreamUnprepareHeader(stream_, &h, 0);
    return r == 0;
  }

 private:
  HACMSTREAM stream_;
};

// The record with its cbSize bounded to what the buffer holds.
std::vector<uint8_t> record(const WavFormat& format) {
  std::vector<uint8_t> r(format.bytes.begin(), format.bytes.begin() + static_cast<long>(format.recordSize()));
  r[16] = static_cast<uint8_t>(format.recordSize() - kWavFormatHeaderSize);
  r[17] = static_cast<uint8_t>((format.recordSize() - kWavFormatHeaderSize) >> 8);
  return r;
}

std::unique_ptr<IWavCodec> open(WAVEFORMATEX* from, WAVEFORMATEX* to) {
  HACMSTREAM s = nullptr;
  if (acmStreamOpen(&s, nullptr, from, to, nullptr, 0, 0, 0) != 0 &&
      acmStreamOpen(&s, nullptr, from, to, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0)
    return nullptr;
  return std::make_unique<AcmWavCodec>(s);
}

}  // namespace

std::unique_ptr<IWavCodec> openWavDecoder(const WavFormat& format) {
  std::vector<uint8_t> from = record(format);
  WAVEFORMATEX to = pcm16Format(format.rate(), format.channels());
  return open(reinterpret_cast<WAVEFORMATEX*>(from.data()), &to);
}

std::unique_ptr<IWavCodec> openWavEncoder(const WavFormat& format) {
  std::vector<uint8_t> to = record(format);
  WAVEFORMATEX from = pcm16Format(format.rate(), format.channels());
  return open(&from, reinterpret_cast<WAVEFORMATEX*>(to.data()));
}

}  // namespace tv
