// Feeding the test sound server's input from a Wine program, and measuring what was recorded:
// the server's null sink appears to Wine as the output device "tv_input" (TV_SOUND_INPUT), whose
// monitor is the default recording source. Shared by the unit and end-to-end recording tests.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace tvtest {

constexpr int32_t kFeedRate = 44100;
constexpr int32_t kToneHz = 1000;
constexpr double kToneAmplitude = 16384;  // half of full scale: -9.03 dB RMS
constexpr int32_t kSilenceFrames = kFeedRate;   // 1 s before the tone
constexpr int32_t kToneFrames = 2 * kFeedRate;  // 2 s of tone

// The output device that feeds the recording input, -1 when there is none.
inline int feedDevice() {
  const char* name = std::getenv("TV_SOUND_INPUT");
  if (!name || !*name) return -1;
  std::wstring want;
  for (const char* c = name; *c; ++c) want += static_cast<wchar_t>(*c);
  const UINT n = waveOutGetNumDevs();
  for (UINT i = 0; i < n; ++i) {
    WAVEOUTCAPSW caps = {};
    if (waveOutGetDevCapsW(i, &caps, sizeof caps) == MMSYSERR_NOERROR && std::wstring(caps.szPname).find(want) != std::wstring::npos)
      return static_cast<int>(i);
  }
  return -1;
}

// 1 s of silence, then 2 s of a 1 kHz sine at half scale, mono 16-bit at 44100 Hz; a second of
// silence after it, so that the stream's end, which the server may cut when the feed closes,
// holds nothing of the tone.
inline std::vector<int16_t> feedSignal() {
  std::vector<int16_t> s(static_cast<size_t>(kSilenceFrames + kToneFrames + kFeedRate), 0);
  for (int32_t i = 0; i < kToneFrames; ++i)
    s[static_cast<size_t>(kSilenceFrames + i)] =
        static_cast<int16_t>(std::lround(kToneAmplitude * std::sin(2 * 3.14159265358979323846 * kToneHz * i / kFeedRate)));
  return s;
}

// Plays the signal into the feed device on a thread of its own; join() waits for its end.
class InputFeed {
 public:
  InputFeed(int device, std::vector<int16_t> signal) : device_(device), signal_(std::move(signal)) {}
  ~InputFeed() { join(); }
  void start() { thread_ = std::thread([this] { ok_ = play(); }); }
  bool join() {
    if (thread_.joinable()) thread_.join();
    return ok_;
  }

 private:
  bool play() {
    WAVEFORMATEX f = {WAVE_FORMAT_PCM, 1, kFeedRate, kFeedRate * 2, 2, 16, 0};
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HWAVEOUT out = nullptr;
    if (waveOutOpen(&out, static_cast<UINT>(device_), &f, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      CloseHandle(done);
      return false;
    }
    WAVEHDR h = {};
    h.lpData = reinterpret_cast<LPSTR>(signal_.data());
    h.dwBufferLength = static_cast<DWORD>(signal_.size() * 2);
    waveOutPrepareHeader(out, &h, sizeof h);
    waveOutWrite(out, &h, sizeof h);
    const DWORD limit = GetTickCount() + 15000;
    while (!(h.dwFlags & WHDR_DONE) && static_cast<LONG>(GetTickCount() - limit) < 0) WaitForSingleObject(done, 100);
    // What was reported done is still on its way through the server: a reset now would cut the
    // tone's end, so wait, then close without one.
    Sleep(800);
    waveOutUnprepareHeader(out, &h, sizeof h);
    waveOutClose(out);
    CloseHandle(done);
    return true;
  }
  int device_;
  std::vector<int16_t> signal_;
  std::thread thread_;
  bool ok_ = false;
};

// What a recorded take holds of the tone (16-bit mono samples): where it begins, its frequency
// and RMS level in dB of full scale measured cycle by cycle, and how many whole cycles came. When
// the machine is loaded the server may let the feeding stream run dry for a moment and put
// silence in its place (the tone then goes on later, nothing of it is lost): cycles that hold
// such a gap are left out of the measures.
struct ToneMeasure {
  int64_t onset = -1;  // first frame above a quarter of the tone's amplitude
  int64_t end = -1;    // last such frame + 1
  int64_t cycles = 0;  // whole cycles of the right length
  double frequency = 0;
  double levelDb = -200;
};

inline ToneMeasure measureTone(const std::vector<int16_t>& s) {
  ToneMeasure m;
  const double edge = kToneAmplitude / 4;
  for (size_t i = 0; i < s.size(); ++i)
    if (std::abs(s[i]) > edge) {
      if (m.onset < 0) m.onset = static_cast<int64_t>(i);
      m.end = static_cast<int64_t>(i) + 1;
    }
  if (m.onset < 0) return m;
  // Rising zero crossings, placed between samples by linear interpolation.
  std::vector<double> crossings;
  for (int64_t i = m.onset + 1; i < m.end; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) crossings.push_back((i - 1) + double{-s[i - 1]} / (double{s[i]} - s[i - 1]));
  const double period = double{kFeedRate} / kToneHz;
  double length = 0, squares = 0;
  int64_t samples = 0;
  for (size_t k = 1; k < crossings.size(); ++k) {
    const double d = crossings[k] - crossings[k - 1];
    if (std::fabs(d - period) > period * 0.05) continue;  // a gap inside this cycle
    ++m.cycles;
    length += d;
    for (int64_t i = static_cast<int64_t>(std::ceil(crossings[k - 1])); i < static_cast<int64_t>(std::ceil(crossings[k])); ++i) {
      squares += double{s[i]} * s[i];
      ++samples;
    }
  }
  if (m.cycles > 0) {
    m.frequency = m.cycles * double{kFeedRate} / length;
    m.levelDb = 10 * std::log10(squares / samples / (32768.0 * 32768.0));
  }
  return m;
}

inline double expectedToneDb() { return 20 * std::log10(kToneAmplitude / std::sqrt(2.0) / 32768.0); }

}  // namespace tvtest
