// The WINMM wave-input device: one waveIn handle, 32 headers, filled buffers signalled through
// the recorder's event (CALLBACK_EVENT).
#include <windows.h>
#include <mmsystem.h>

#include "audio/WaveInDevice.h"
#include "core/WorkerThread.h"
#include "core/win32/WaveFormat.h"
#include "core/win32/WideText.h"

namespace tv {

namespace {

class WinMmWaveIn final : public WaveInDevice {
 public:
  ~WinMmWaveIn() override {
    if (handle_) {
      waveInReset(handle_);
      for (WAVEHDR& h : headers_)
        if (h.dwFlags & WHDR_PREPARED) waveInUnprepareHeader(handle_, &h, sizeof h);
      waveInClose(handle_);
    }
  }

  bool open(int deviceId, int32_t rate, int channels, bool mapped, Event& bufferFilled) override {
    if (handle_) return false;
    WAVEFORMATEX f = pcm16Format(static_cast<DWORD>(rate), static_cast<WORD>(channels));
    const UINT id = deviceId < 0 ? WAVE_MAPPER : static_cast<UINT>(deviceId);
    const DWORD flags = CALLBACK_EVENT | (mapped ? WAVE_MAPPED : 0);
    HWAVEIN h = nullptr;
    if (waveInOpen(&h, id, &f, reinterpret_cast<DWORD_PTR>(bufferFilled.nativeHandle()), 0, flags) != MMSYSERR_NOERROR)
      return false;
    handle_ = h;
    // Nothing may be recording before the buffers are queued.
    waveInStop(handle_);
    return true;
  }

  bool prepareAndQueue(int index, int16_t* data, uint32_t bytes) override {
    WAVEHDR& h = headers_[index];
    ZeroMemory(&h, sizeof h);
    h.lpData = reinterpret_cast<LPSTR>(data);
    h.dwBufferLength = bytes;
    if (waveInPrepareHeader(handle_, &h, sizeof h) != MMSYSERR_NOERROR) return false;
    return waveInAddBuffer(handle_, &h, sizeof h) == MMSYSERR_NOERROR;
  }

  bool requeue(int index) override {
    WAVEHDR& h = headers_[index];
    h.dwFlags = WHDR_PREPARED;
    h.dwBytesRecorded = 0;
    return waveInAddBuffer(handle_, &h, sizeof h) == MMSYSERR_NOERROR;
  }

  bool start() override { return waveInStart(handle_) == MMSYSERR_NOERROR; }

  bool isDone(int index) override {
    return (reinterpret_cast<volatile DWORD&>(headers_[index].dwFlags) & WHDR_DONE) != 0;
  }

  uint32_t bytesRecorded(int index) override { return reinterpret_cast<volatile DWORD&>(headers_[index].dwBytesRecorded); }

  void reset() override {
    if (handle_) waveInReset(handle_);
  }

  void unprepare(int index) override {
    WAVEHDR& h = headers_[index];
    if (handle_ && (h.dwFlags & WHDR_PREPARED)) waveInUnprepareHeader(handle_, &h, sizeof h);
  }

  void close() override {
    if (handle_ && waveInClose(handle_) == MMSYSERR_NOERROR) handle_ = nullptr;
  }

 private:
  HWAVEIN handle_ = nullptr;
  WAVEHDR headers_[32] = {};
};

}  // namespace

std::unique_ptr<WaveInDevice> createSystemWaveIn() { return std::unique_ptr<WaveInDevice>(new WinMmWaveIn); }

std::vector<std::string> waveInDeviceNames() {
  std::vector<std::string> names;
  const UINT n = waveInGetNumDevs();
  for (UINT i = 0; i < n; ++i) {
    WAVEINCAPSW caps = {};
    if (waveInGetDevCapsW(i, &caps, sizeof caps) == MMSYSERR_NOERROR) names.push_back(narrow(caps.szPname, wcslen(caps.szPname)));
    else names.push_back("?");
  }
  return names;
}

}  // namespace tv
