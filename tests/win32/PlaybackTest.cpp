// The WINMM device under Wine with the test script's sound server: what the player plays comes out
// of the server's pipe sink (16-bit stereo at 44100 Hz) into the capture file, in real time.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/Ci.h"
#include "audio/Player.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

constexpr int32_t kCaptureRate = 44100;

// The capture file named by TV_SOUND_CAPTURE (a Unix path, reached through drive Z:).
std::wstring capturePath() {
  const char* p = std::getenv("TV_SOUND_CAPTURE");
  if (!p || !*p) return L"";
  std::wstring w = L"Z:";
  for (const char* c = p; *c; ++c) w += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  return w;
}

int64_t fileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA a = {};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return -1;
  return (int64_t{a.nFileSizeHigh} << 32) | a.nFileSizeLow;
}

// The captured stereo samples from byte `offset` on (whole frames).
std::vector<int16_t> readCapture(const std::wstring& path, int64_t offset) {
  std::vector<int16_t> out;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return out;
  _fseeki64(f, offset - offset % 4, SEEK_SET);
  int16_t buffer[8192];
  size_t n;
  while ((n = fread(buffer, 2, 8192, f)) > 0) out.insert(out.end(), buffer, buffer + n);
  fclose(f);
  out.resize(out.size() & ~size_t{1});
  return out;
}

void pump(DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  do {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(5);
  } while (static_cast<LONG>(GetTickCount() - until) < 0);
}

struct Quiet : PlayerListener {
  int stopped = 0;
  void OnStarted(void*) override {}
  void OnStopped(void*) override { ++stopped; }
  void OnPaused(void*) override {}
  void OnPosition(int32_t, void*) override {}
  void OnLevels(const uint8_t*, void*) override {}
};

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture = capturePath();
    if (capture.empty()) {
      if (tvtest::underCi()) FAIL() << "no sound server: TV_SOUND_CAPTURE is not set";
      GTEST_SKIP() << "no sound server (scripts/sound-server.sh)";
    }
    player = std::make_unique<Player>(createSystemWaveOut(), &listener, nullptr);
  }
  // Plays a source to its end, then returns everything captured since it started.
  std::vector<int16_t> playAndCapture(SourceRef source, DWORD limitMs) {
    const int64_t offset = fileSize(capture);
    EXPECT_GE(offset, 0);
    EXPECT_TRUE(player->Start(source));
    const DWORD until = GetTickCount() + limitMs;
    while (player->IsActive() && static_cast<LONG>(GetTickCount() - until) < 0) pump(10);
    EXPECT_FALSE(player->IsActive()) << "still playing after " << limitMs << " ms";
    pump(1500);  // the server's own latency: on a loaded machine the capture lags well behind
    return readCapture(capture, offset);
  }

  std::wstring capture;
  Quiet listener;
  std::unique_ptr<Player> player;
};

// Index of the first frame where `pattern`'s first frames appear, -1 if nowhere.
int64_t findFrames(const std::vector<int16_t>& stream, const std::vector<int16_t>& pattern, size_t probeSamples) {
  for (size_t i = 0; i + pattern.size() <= stream.size(); i += 2) {
    bool match = true;
    for (size_t k = 0; k < probeSamples && match; ++k) match = stream[i + k] == pattern[k];
    if (match) return static_cast<int64_t>(i / 2);
  }
  return -1;
}

struct Span {
  int64_t first = -1, last = -1;
};
// First and last frame whose left sample's magnitude exceeds `threshold`.
Span soundSpan(const std::vector<int16_t>& stream, int threshold) {
  Span s;
  for (size_t i = 0; i < stream.size(); i += 2)
    if (std::abs(stream[i]) > threshold) {
      if (s.first < 0) s.first = static_cast<int64_t>(i / 2);
      s.last = static_cast<int64_t>(i / 2);
    }
  return s;
}

SourceRef sine(int32_t rate, int channels, double frequency, double seconds) {
  const int32_t frames = static_cast<int32_t>(rate * seconds);
  std::vector<int32_t> s;
  for (int32_t i = 0; i < frames; ++i) {
    const int32_t v = static_cast<int32_t>(std::lround(16000.0 * std::sin(2 * M_PI * frequency * i / rate))) * 16;
    for (int c = 0; c < channels; ++c) s.push_back(v);
  }
  return SourceRef(new tvtest::VectorSource(rate, channels, s, 0x7FFF0));
}

}  // namespace

TEST_F(PlaybackTest, CdQualityNoiseComesOutSampleForSample) {
  // Three seconds of 16-bit stereo noise with both extremes.
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> d(-32768, 32767);
  std::vector<int16_t> pcm;
  std::vector<int32_t> internal;
  for (int i = 0; i < kCaptureRate * 3 * 2; ++i) {
    int v = d(rng);
    if (i % 1001 == 7) v = -32768;
    if (i % 1003 == 9) v = 32767;
    pcm.push_back(static_cast<int16_t>(v));
    internal.push_back(v * 16);
  }
  const auto captured = playAndCapture(SourceRef(new tvtest::VectorSource(kCaptureRate, 2, internal, 0x7FFF0)), 10000);
  const int64_t at = findFrames(captured, pcm, 64);
  ASSERT_GE(at, 0) << "the noise's first frames are not in the capture (" << captured.size() / 2 << " frames)";
  ASSERT_LE(size_t(at * 2 + pcm.size()), captured.size());
  // Every sample, in order. Silence the server inserted when Wine's stream ran late on a loaded
  // machine (whole frames of zeros between two samples) is stepped over and counted.
  size_t mismatches = 0, firstMismatch = 0, gaps = 0;
  size_t i = static_cast<size_t>(at) * 2;
  for (size_t k = 0; k < pcm.size(); ++k, ++i) {
    if (i < captured.size() && captured[i] != pcm[k] && k % 2 == 0 && captured[i] == 0) {
      ++gaps;
      while (i + 1 < captured.size() && captured[i] == 0 && captured[i + 1] == 0 && captured[i] != pcm[k]) i += 2;
    }
    if ((i >= captured.size() || captured[i] != pcm[k]) && mismatches++ == 0) firstMismatch = k;
  }
  EXPECT_EQ(mismatches, 0u) << "first at sample " << firstMismatch << ", " << gaps << " gaps";
  // Silence after the end: the device played nothing else.
  for (; i < captured.size(); ++i) ASSERT_EQ(captured[i], 0) << "after the end, sample " << i;
}

TEST_F(PlaybackTest, OtherRatesPlayAtTheirPitchAndLength) {
  const struct { int32_t rate; int channels; } cases[] = {{8000, 1}, {48000, 2}};
  for (const auto& c : cases) {
    const auto captured = playAndCapture(sine(c.rate, c.channels, 1000.0, 2.0), 8000);
    const Span span = soundSpan(captured, 2000);
    ASSERT_GE(span.first, 0) << c.rate;
    // Silence the server inserted when Wine's stream ran late on a loaded machine (runs of frames
    // of exact zeros, which a 1 kHz tone never has) is not part of what was played.
    int64_t inserted = 0, run = 0;
    for (int64_t f = span.first; f <= span.last + 1; ++f) {
      const bool zero = f <= span.last && captured[f * 2] == 0 && captured[f * 2 + 1] == 0;
      if (zero) {
        ++run;
      } else {
        if (run >= 16) inserted += run;
        run = 0;
      }
    }
    const double seconds = double(span.last - span.first + 1 - inserted) / kCaptureRate;
    EXPECT_NEAR(seconds, 2.0, 0.01) << c.rate << " (" << inserted << " inserted silent frames)";
    int crossings = 0;
    for (int64_t f = span.first + 1; f <= span.last; ++f)
      crossings += captured[f * 2 - 2] < 0 && captured[f * 2] >= 0;
    EXPECT_NEAR(crossings / seconds, 1000.0, 5.0) << c.rate;
    if (c.channels == 1) {  // mono reaches both sides
      for (int64_t f = span.first; f <= span.last; f += 97) ASSERT_EQ(captured[f * 2], captured[f * 2 + 1]);
    }
  }
}

TEST_F(PlaybackTest, StopSilencesWithin200Milliseconds) {
  const int64_t offset = fileSize(capture);
  ASSERT_TRUE(player->Start(sine(kCaptureRate, 2, 440.0, 10.0)));
  pump(1500);
  ASSERT_TRUE(player->IsActive());
  const int64_t atStop = fileSize(capture);
  const DWORD before = GetTickCount();
  player->Stop();
  const DWORD took = GetTickCount() - before;
  // Stop returns without waiting for the 8.5 s still to play (a generous budget: a loaded machine
  // may be slow, but not that slow); that the sound ends at once is measured on the capture below.
  EXPECT_LT(took, 4000u);
  EXPECT_FALSE(player->IsActive());
  EXPECT_EQ(listener.stopped, 1);
  pump(800);
  const auto captured = readCapture(capture, offset);
  const Span span = soundSpan(captured, 2000);
  ASSERT_GE(span.first, 0);
  const int64_t stopFrame = (atStop - offset) / 4;
  EXPECT_LT(span.last - stopFrame, kCaptureRate / 5) << "sound went on " << (span.last - stopFrame) * 1000 / kCaptureRate << " ms";
}
