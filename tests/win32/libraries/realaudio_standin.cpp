// Stands in for the RealAudio client engine: the engine and player interface of
// formats/win32/RealAudioEngine.h, playing the stand-in's own file layout (StandinReports.h) on a
// thread of its own into the attached sinks, and keeping what it was called with.
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "StandinReports.h"
#include "formats/win32/RealAudioEngine.h"

using namespace tv;

namespace {

RealAudioReport report;
std::mutex reportLock;

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

class Player final : public IRealAudioPlayer {
 public:
  ~Player() { halt(); }
  HRESULT STDMETHODCALLTYPE AddSink(IRealAudioSink* sink) override {
    ++report.addSink;
    sink_ = sink;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveSink(IRealAudioSink* sink) override {
    ++report.removeSink;
    if (report.stop > 0) report.stopBeforeRemove = 1;
    if (sink == sink_) sink_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OpenURL(const char* url) override {
    std::snprintf(report.url, sizeof report.url, "%s", url ? url : "");
    if (!url || std::strncmp(url, "file:", 5) != 0) return E_INVALIDARG;
    FILE* f = std::fopen(url + 5, "rb");
    if (!f) return E_FAIL;
    uint8_t h[28];
    const bool ok = std::fread(h, 1, sizeof h, f) == sizeof h && std::memcmp(h, "RAS1", 4) == 0;
    std::fclose(f);
    if (!ok) return E_FAIL;
    format_.rate = le32(h + 4);
    format_.channels = static_cast<uint16_t>(h[8] | (h[9] << 8));
    format_.bitsPerSample = static_cast<uint16_t>(h[10] | (h[11] << 8));
    frames_ = le32(h + 12);
    perBuffer_ = le32(h + 16);
    msPerBuffer_ = le32(h + 20);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Begin() override {
    ++report.begin;
    halt();
    stop_ = false;
    done_ = false;
    thread_ = std::thread([this] { play(); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    ++report.stop;
    halt();
    return S_OK;
  }
  BOOL STDMETHODCALLTYPE IsDone() override { return done_ ? TRUE : FALSE; }

 private:
  void halt() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void play() {
    if (sink_) sink_->OnFormat(&format_);
    const uint32_t bytesPerSample = format_.bitsPerSample <= 8 ? 1 : 2;
    uint32_t sent = 0;
    for (int k = 0; sent < frames_ && !stop_; ++k) {
      const uint32_t n = std::min(perBuffer_, frames_ - sent);
      std::vector<uint8_t> data(n * format_.channels * bytesPerSample);
      for (uint32_t i = 0; i < n * format_.channels; ++i) {
        const uint16_t s = static_cast<uint16_t>(standinSample(k, static_cast<int>(i)));
        if (bytesPerSample == 1) {
          data[i] = static_cast<uint8_t>((s >> 8) ^ 0x80);
        } else {
          data[2 * i] = static_cast<uint8_t>(s);
          data[2 * i + 1] = static_cast<uint8_t>(s >> 8);
        }
      }
      if (sink_) sink_->OnBuffer(data.data(), static_cast<uint32_t>(data.size()));
      {
        std::lock_guard<std::mutex> hold(reportLock);
        ++report.buffersDelivered;
      }
      sent += n;
      if (msPerBuffer_) Sleep(msPerBuffer_);
    }
    done_ = true;
  }

  IRealAudioSink* sink_ = nullptr;
  RealAudioFormat format_{};
  uint32_t frames_ = 0, perBuffer_ = 1, msPerBuffer_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
};

class Engine final : public IRealAudioEngine {
 public:
  HRESULT STDMETHODCALLTYPE CreatePlayer(IRealAudioPlayer** player) override {
    ++report.createPlayer;
    *player = new Player();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ClosePlayer(IRealAudioPlayer* player) override {
    ++report.closePlayer;
    delete static_cast<Player*>(player);
    return S_OK;
  }
};

}  // namespace

extern "C" {

HRESULT WINAPI CreateEngine(IRealAudioEngine** engine) {
  report = RealAudioReport{};
  ++report.createEngine;
  const HRESULT hr = CoInitialize(nullptr);  // S_FALSE: the caller had initialised COM
  report.comReady = hr == S_FALSE;
  if (SUCCEEDED(hr)) CoUninitialize();
  *engine = new Engine();
  return S_OK;
}

HRESULT WINAPI CloseEngine(IRealAudioEngine* engine) {
  ++report.closeEngine;
  delete static_cast<Engine*>(engine);
  return S_OK;
}

void WINAPI StandinRealAudioReport(RealAudioReport* out) {
  std::lock_guard<std::mutex> hold(reportLock);
  *out = report;
}

}
