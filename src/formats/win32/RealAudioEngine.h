// The RealAudio client engine as the glue drives it: the library exports "CreateEngine" and
// "CloseEngine"; the engine makes players; a player opens a URL, plays it (as fast as it can, with
// no sound device) and hands each decoded buffer to the audio sinks attached to it.
//
// The installed engine ("pnen3260.dll") speaks RealNetworks' published client-engine interface;
// the declarations below are the narrow subset the glue uses, laid out as this program's own
// interface. The test engine (tests/win32/libraries) implements exactly this layout; binding to
// the installed engine means adapting this header to the published one.
#pragma once
#include <windows.h>

#include <cstdint>

namespace tv {

struct RealAudioFormat {
  uint32_t rate;
  uint16_t channels;
  uint16_t bitsPerSample;
};

// Called on the engine's own thread.
class IRealAudioSink {
 public:
  virtual void STDMETHODCALLTYPE OnFormat(const RealAudioFormat* format) = 0;
  virtual void STDMETHODCALLTYPE OnBuffer(const void* data, uint32_t bytes) = 0;
};

class IRealAudioPlayer {
 public:
  virtual HRESULT STDMETHODCALLTYPE AddSink(IRealAudioSink* sink) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveSink(IRealAudioSink* sink) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenURL(const char* url) = 0;
  virtual HRESULT STDMETHODCALLTYPE Begin() = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual BOOL STDMETHODCALLTYPE IsDone() = 0;
};

class IRealAudioEngine {
 public:
  virtual HRESULT STDMETHODCALLTYPE CreatePlayer(IRealAudioPlayer** player) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClosePlayer(IRealAudioPlayer* player) = 0;
};

using CreateEngineFn = HRESULT(WINAPI*)(IRealAudioEngine** engine);
using CloseEngineFn = HRESULT(WINAPI*)(IRealAudioEngine* engine);

}  // namespace tv
