// The SAPI 4 sequence: enumerator → mode of engine n → file audio destination → engine selected
// with it → text handed over with a notification object of ours → wait for the start (at most
// 3 s), then for the end with a creeping progress bar and Cancel.
//
// The declarations are this program's own (Sapi4Interfaces.h).
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <cstring>

#include "core/win32/WideText.h"
#include "formats/win32/ComScope.h"
#include "speech/win32/Sapi4Engines.h"
#include "speech/win32/Sapi4Interfaces.h"

namespace tv {

namespace {

using namespace sapi4;

constexpr DWORD kStartWaitStepMs = 100;
constexpr DWORD kStartWaitMs = 3000;
constexpr DWORD kProgressStepMs = 50;

class TextNotifications final : public TtsBufNotify {
 public:
  std::atomic<bool> started{false};
  std::atomic<bool> done{false};

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIidTtsBufNotifySink)) {
      *out = static_cast<TtsBufNotify*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the caller's stack for the whole run; the engine is released before it goes.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  HRESULT STDMETHODCALLTYPE TextDataDone(ULONGLONG, DWORD) override {
    done = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE TextDataStarted(ULONGLONG) override {
    started = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE BookMark(ULONGLONG, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE WordPosition(ULONGLONG, DWORD) override { return S_OK; }

 private:
  std::atomic<ULONG> refs_{1};
};

bool openEnumerator(ComPtr<TtsEnum8>& modes) {
  return SUCCEEDED(CoCreateInstance(kClsidTtsEnumerator, nullptr, CLSCTX_ALL, kIidTtsEnumA, modes.outVoid())) && modes;
}

std::string modeName(const ModeInfo8& m) {
  const char* name = m.modeName[0] ? m.modeName : m.product;
  return std::string(name, strnlen(name, kNameLength));
}

}  // namespace

std::vector<std::string> sapi4EngineNames() {
  ComScope com;
  std::vector<std::string> names;
  ComPtr<TtsEnum8> modes;
  if (!openEnumerator(modes) || FAILED(modes->Reset())) return names;
  for (;;) {
    ModeInfo8 mode{};
    ULONG fetched = 0;
    if (modes->Next(1, &mode, &fetched) != S_OK || fetched != 1) break;
    names.push_back(modeName(mode));
  }
  return names;
}

SpeakOutcome sapi4Speak(int engine, const std::string& text, const std::string& path, IProgress& progress) {
  ComScope com;
  TextNotifications notes;  // declared first: outlives the engine that calls it
  ComPtr<TtsEnum8> modes;
  if (!openEnumerator(modes) || FAILED(modes->Reset())) return {TaskResult::Failed, SpeakFailure::NoEngine};
  ModeInfo8 mode{};
  ULONG fetched = 0;
  if (modes->Next(1, &mode, &fetched) != S_OK || fetched != 1) return {TaskResult::Failed, SpeakFailure::NoEngine};
  // Engine n: n more fetches; an enumerator that runs out early leaves the last one fetched.
  for (int i = 0; i < engine; ++i) {
    ModeInfo8 next{};
    fetched = 0;
    if (modes->Next(1, &next, &fetched) != S_OK || fetched != 1) break;
    mode = next;
  }

  ComPtr<AudioFile> file;
  if (FAILED(CoCreateInstance(kClsidAudioDestFile, nullptr, CLSCTX_ALL, kIidAudioFile, file.outVoid())) || !file)
    return {TaskResult::Failed, SpeakFailure::NoEngine};
  if (FAILED(file->Set(wide(path).c_str(), 1))) return {TaskResult::Failed, SpeakFailure::Output};
  ComPtr<TtsCentral8> central;  // after the file: released first, so that the file closes complete
  if (FAILED(modes->Select(mode.modeId, central.out(), file.get())) || !central)
    return {TaskResult::Failed, SpeakFailure::NoEngine};

  // The text with its terminating zero. A refused hand-over is a failure: nothing was spoken.
  std::string spoken = text;
  SpeechData data{spoken.data(), static_cast<DWORD>(spoken.size() + 1)};
  if (FAILED(central->TextData(kCharsetText, 0, data, static_cast<TtsBufNotify*>(&notes), kIidTtsBufNotifySink)))
    return {TaskResult::Failed, SpeakFailure::Speak};

  auto cancel = [&] {
    central->AudioReset();  // the engine stops before anything is released
    return SpeakOutcome{TaskResult::Cancelled, SpeakFailure::None};
  };
  for (DWORD waited = 0; !notes.started && waited < kStartWaitMs; waited += kStartWaitStepMs) {
    Sleep(kStartWaitStepMs);
    if (progress.pump()) return cancel();
  }
  CreepingProgress creep(text.size());
  while (!notes.done) {
    if (progress.pump()) return cancel();
    progress.setProgress(creep.next());
    Sleep(kProgressStepMs);
  }
  progress.setProgress(1.0);
  return {TaskResult::Done, SpeakFailure::None};
}

}  // namespace tv
