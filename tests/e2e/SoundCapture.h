// What the editor played, read back from the test script's sound server: TV_SOUND_CAPTURE names a
// file that grows with everything Wine plays, as 16-bit stereo at 44100 Hz.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Driver.h"

namespace e2e {

// The capture file as a Wine path, empty without a sound server.
inline std::wstring capturePath() {
  const char* p = std::getenv("TV_SOUND_CAPTURE");
  if (!p || !*p) return L"";
  std::wstring w = L"Z:";
  for (const char* c = p; *c; ++c) w += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  return w;
}

inline int64_t captureSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA a = {};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return -1;
  return ((int64_t{a.nFileSizeHigh} << 32) | a.nFileSizeLow) & ~int64_t{3};
}

// How long the sound server may still hold audio after a program stopped playing: the pipe sink
// writes in chunks, and on a loaded machine the capture lags well behind.
constexpr DWORD kServerLatencyMs = 1500;

inline std::vector<int16_t> readCapture(const std::wstring& path, int64_t offset) {
  const std::string bytes = readFile(path);
  std::vector<int16_t> out;
  if (offset >= static_cast<int64_t>(bytes.size())) return out;
  const size_t n = (bytes.size() - static_cast<size_t>(offset)) / 4 * 2;
  out.resize(n);
  memcpy(out.data(), bytes.data() + offset, n * 2);
  return out;
}

// The frame index where the first `probe` samples of `pattern` appear in `stream`, -1 if nowhere.
inline int64_t findStart(const std::vector<int16_t>& stream, const std::vector<int16_t>& pattern, size_t probe) {
  for (size_t i = 0; i + probe <= stream.size(); i += 2)
    if (std::equal(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(probe), stream.begin() + static_cast<std::ptrdiff_t>(i)))
      return static_cast<int64_t>(i / 2);
  return -1;
}

// How many samples of `want` are missing from or differ in the stream from frame `at` on (all of
// them when it runs out). Silence is allowed only before the first sample (findStart steps over it)
// and after the last: a gap inside the sound is a dropout of the player, which shifts every later
// sample and so counts as a failure.
inline size_t mismatches(const std::vector<int16_t>& stream, int64_t at, const std::vector<int16_t>& want) {
  size_t bad = 0;
  const size_t first = static_cast<size_t>(at) * 2;
  for (size_t k = 0; k < want.size(); ++k) bad += first + k >= stream.size() || stream[first + k] != want[k];
  return bad;
}

// The first frame from `at` on where the stream holds a whole frame of silence while `want` does
// not (a dropout), -1 when there is none. Only for the message of a failed comparison.
inline int64_t firstDropout(const std::vector<int16_t>& stream, int64_t at, const std::vector<int16_t>& want) {
  const size_t first = static_cast<size_t>(at) * 2;
  for (size_t k = 0; k + 1 < want.size() && first + k + 1 < stream.size(); k += 2)
    if (stream[first + k] == 0 && stream[first + k + 1] == 0 && (want[k] != 0 || want[k + 1] != 0))
      return static_cast<int64_t>(k / 2);
  return -1;
}

}  // namespace e2e
