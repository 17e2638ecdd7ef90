// The 16-bit PCM WAV files the scenarios give the editor and read back after it saved.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Pcm16Wav {
  int channels = 0;
  int32_t rate = 0;
  std::vector<int16_t> samples;  // interleaved
};

// The bytes of a canonical 44-byte-header WAV holding `samples` (interleaved).
std::string pcm16WavBytes(int32_t rate, int channels, const std::vector<int16_t>& samples);
// Writes them as <scratch folder>\<name>; the path.
std::wstring writePcm16Wav(const std::wstring& name, int32_t rate, int channels, const std::vector<int16_t>& samples);
// A WAV file's format and samples, its chunks walked (a saved file may carry others before "data");
// empty when the file is missing, not 16-bit PCM or cut short before its data.
Pcm16Wav readPcm16Wav(const std::wstring& path);
Pcm16Wav parsePcm16Wav(const std::string& bytes);
inline std::vector<int16_t> wavSamples(const std::wstring& path) { return readPcm16Wav(path).samples; }

}  // namespace e2e
