// What the editor played, read back from the test script's sound server: TV_SOUND_CAPTURE names a
// file that grows with everything Wine plays, as 16-bit stereo at 44100 Hz.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Driver.h"
#include "audio/PlayerMath.h"
#include "SoundCompare.h"

namespace e2e {

// The Unix path in environment variable `name` as a Wine path, empty when it is not set.
inline std::wstring winePathFromEnv(const char* name) {
  const char* p = std::getenv(name);
  if (!p || !*p) return L"";
  std::wstring w = L"Z:";
  for (const char* c = p; *c; ++c) w += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  return w;
}

// The capture file as a Wine path, empty without a sound server.
inline std::wstring capturePath() { return winePathFromEnv("TV_SOUND_CAPTURE"); }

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

// The capture from byte `offset` on, with the capture frame it starts at.
inline Heard readHeard(const std::wstring& path, int64_t offset) { return Heard{readCapture(path, offset), offset / 4}; }

// What the frame's player counted since it last started (Player::DryRuns); when the frame cannot
// say, as if it had run dry.
inline int32_t playerDryRuns(HWND frame) {
  const LRESULT n = query(frame, kQueryPlayerDryRuns);
  return n < 0 ? 1 : static_cast<int32_t>(n);
}

// The underruns the sound server logged so far (TV_SOUND_LOG, its debug log with times); none when
// there is no log, and then no silence inside the sound is ever stepped over.
inline std::vector<double> serverUnderruns() {
  const std::wstring log = winePathFromEnv("TV_SOUND_LOG");
  return log.empty() ? std::vector<double>{} : underrunTimes(readFile(log));
}

// What the editor played from frame `at` of `heard` against `want`, sample for sample (see
// SoundCompare.h for the one silence that is stepped over); `frame` answers for its player.
inline Comparison compareExactly(HWND frame, const Heard& heard, int64_t at, const std::vector<int16_t>& want) {
  return compareHeard(heard, at, want, [](int16_t a, int16_t b) { return a == b; }, serverUnderruns(),
                      tv::bufferFramesFor(kCaptureRate), playerDryRuns(frame));
}

// Says in the test's output which silences were stepped over as the server's underruns.
inline void noteUnderruns(const Comparison& c) {
  if (!c.underruns.empty())
    std::printf("note: the sound server ran dry (its log): %s; the player ran dry %d times\n", c.underruns.c_str(),
                static_cast<int>(c.playerDryRuns));
}

// compareExactly over samples that readCapture read from byte `offset`: no miss, and the server's
// underruns that were stepped over said in the output.
inline void expectHeardExactly(HWND frame, const std::vector<int16_t>& samples, int64_t offset, int64_t at,
                               const std::vector<int16_t>& want) {
  const Comparison c = compareExactly(frame, Heard{samples, offset / 4}, at, want);
  EXPECT_EQ(c.misses, 0u) << c.firstMiss;
  noteUnderruns(c);
}

}  // namespace e2e
