// The WINMM wave-output device: one waveOut handle, 64 headers, completion signalled through the
// player's event (CALLBACK_EVENT).
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <vector>

#include "audio/WaveOutDevice.h"
#include "core/WorkerThread.h"
#include "core/win32/WaveFormat.h"

namespace tv {

namespace {

class WinMmWaveOut final : public WaveOutDevice {
 public:
  ~WinMmWaveOut() override {
    if (handle_) {
      waveOutReset(handle_);
      waveOutClose(handle_);
    }
  }

  bool open(int deviceId, int32_t rate, int channels, bool mapped, Event& bufferDone) override {
    if (handle_) return false;
    WAVEFORMATEX f = pcm16Format(static_cast<DWORD>(rate), static_cast<WORD>(channels));
    const UINT id = deviceId < 0 ? WAVE_MAPPER : static_cast<UINT>(deviceId);
    const DWORD flags = CALLBACK_EVENT | (mapped ? WAVE_MAPPED : 0);
    HWAVEOUT h = nullptr;
    if (waveOutOpen(&h, id, &f, reinterpret_cast<DWORD_PTR>(bufferDone.nativeHandle()), 0, flags) != MMSYSERR_NOERROR)
      return false;
    handle_ = h;
    blockAlign_ = f.nBlockAlign;
    bytesPerSecond_ = f.nAvgBytesPerSec;
    written_ = 0;
    return true;
  }

  bool prepare(int slot, int16_t* data, uint32_t capacityBytes) override {
    WAVEHDR& h = headers_[slot];
    ZeroMemory(&h, sizeof h);
    h.lpData = reinterpret_cast<LPSTR>(data);
    h.dwBufferLength = capacityBytes;
    return waveOutPrepareHeader(handle_, &h, sizeof h) == MMSYSERR_NOERROR;
  }

  bool write(int slot, uint32_t bytes, uint32_t loops) override {
    WAVEHDR& h = headers_[slot];
    h.dwBufferLength = bytes;
    // Fresh flags on every write: a slot that carried the scrub loop must not loop again.
    h.dwFlags = WHDR_PREPARED | (loops ? WHDR_BEGINLOOP | WHDR_ENDLOOP : 0);
    h.dwLoops = loops;
    if (!loops) written_ += bytes;
    return waveOutWrite(handle_, &h, sizeof h) == MMSYSERR_NOERROR;
  }

  bool isDone(int slot) override {
    return (reinterpret_cast<volatile DWORD&>(headers_[slot].dwFlags) & WHDR_DONE) != 0;
  }

  void clearDone(int slot) override {
    InterlockedAnd(reinterpret_cast<volatile LONG*>(&headers_[slot].dwFlags), ~static_cast<LONG>(WHDR_DONE));
  }

  UnprepareResult unprepare(int slot) override {
    WAVEHDR& h = headers_[slot];
    if (!(h.dwFlags & WHDR_PREPARED)) return UnprepareResult::Done;
    const MMRESULT r = waveOutUnprepareHeader(handle_, &h, sizeof h);
    if (r == MMSYSERR_NOERROR) return UnprepareResult::Done;
    return r == WAVERR_STILLPLAYING ? UnprepareResult::StillPlaying : UnprepareResult::Failed;
  }

  void reset() override {
    if (!handle_) return;
    waveOutReset(handle_);
    if (tailPrepared_) {
      waveOutUnprepareHeader(handle_, &tail_, sizeof tail_);
      tailPrepared_ = false;
    }
    written_ = 0;
  }

  void drain() override {
    // Until the device's play position reaches what was written, a second at most (a loaded
    // system's mixer may run well behind the buffers it has taken).
    if (!handle_) return;
    // A sound server that ran short starts again only once it holds enough audio: the last
    // milliseconds would wait in it, and the reset would drop them. A tail of silence pushes them out.
    if (!tailPrepared_) {
      const uint32_t bytes = bytesPerSecond_ / 5 / blockAlign_ * blockAlign_;
      silence_.assign(bytes, 0);
      ZeroMemory(&tail_, sizeof tail_);
      tail_.lpData = silence_.data();
      tail_.dwBufferLength = bytes;
      if (bytes && waveOutPrepareHeader(handle_, &tail_, sizeof tail_) == MMSYSERR_NOERROR) {
        tailPrepared_ = true;
        if (waveOutWrite(handle_, &tail_, sizeof tail_) == MMSYSERR_NOERROR) written_ += bytes;
      }
    }
    const DWORD until = GetTickCount() + 1000;
    struct Tail {
      ~Tail() { Sleep(kHeardLatencyMs); }
    } tail;
    while (static_cast<LONG>(GetTickCount() - until) < 0) {
      MMTIME t = {};
      t.wType = TIME_BYTES;
      if (waveOutGetPosition(handle_, &t, sizeof t) != MMSYSERR_NOERROR || t.wType != TIME_BYTES) {
        break;  // no position to go by: the fixed wait below
      }
      if (t.u.cb >= written_) break;
      Sleep(5);
    }
  }

  // The position counts what the system took, which is heard a little later still (on a loaded
  // system the sound server may still hold over 100 ms of it).
  static constexpr DWORD kHeardLatencyMs = 150;

  void close() override {
    if (!handle_) return;
    if (tailPrepared_) reset();  // the silence tail is ours to take back
    if (waveOutClose(handle_) == MMSYSERR_NOERROR) handle_ = nullptr;
  }

  bool isOpen() const override { return handle_ != nullptr; }

  bool setVolume(uint32_t volume) override {
    return waveOutSetVolume(handle_ ? handle_ : reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(0)), volume) ==
           MMSYSERR_NOERROR;
  }

  uint32_t volume() override {
    DWORD v = 0;
    if (waveOutGetVolume(handle_ ? handle_ : reinterpret_cast<HWAVEOUT>(static_cast<UINT_PTR>(0)), &v) != MMSYSERR_NOERROR)
      return 0xFFFFFFFF;
    return v;
  }

 private:
  HWAVEOUT handle_ = nullptr;
  WAVEHDR headers_[64] = {};
  WORD blockAlign_ = 2;
  DWORD bytesPerSecond_ = 0;
  std::atomic<uint32_t> written_{0};
  WAVEHDR tail_ = {};  // the silence written after the last buffer at the natural end
  std::vector<char> silence_;
  bool tailPrepared_ = false;
};

}  // namespace

std::unique_ptr<WaveOutDevice> createSystemWaveOut() { return std::unique_ptr<WaveOutDevice>(new WinMmWaveOut); }

void raiseThreadToTimeCritical() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL); }

}  // namespace tv
