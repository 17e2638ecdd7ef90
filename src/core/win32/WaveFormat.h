// The 16-bit PCM format record the wave devices and the ACM conversions are opened with.
#pragma once
#include <windows.h>
#include <mmsystem.h>

namespace tv {

// `channels` 0 is taken as mono, as a format record that names none plays.
inline WAVEFORMATEX pcm16Format(DWORD rate, WORD channels) {
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels ? channels : 1;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = 16;
  f.nBlockAlign = static_cast<WORD>(f.nChannels * 2);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

}  // namespace tv
