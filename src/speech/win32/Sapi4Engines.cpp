// The SAPI 4 sequence: enumerator → mode of engine n → file audio destination → engine selected
// with it → text handed over with a notification object of ours → wait for the start (at most
// 3 s), then for the end with a creeping progress bar and Cancel.
//
// The declarations below are this program's own, written from the SAPI 4 reference (class and
// interface ids, the order of each interface's members, the mode record); only what is called is
// declared. All strings are 8-bit: the "A" generation of the interfaces.
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <cstring>

#include "core/win32/WideText.h"
#include "formats/win32/ComScope.h"
#include "speech/win32/Sapi4Engines.h"

namespace tv {

namespace {

const CLSID kClsidTtsEnumerator = {0xD67C0280, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
const CLSID kClsidAudioDestFile = {0xD4623720, 0xE4B9, 0x11CF, {0x8D, 0x56, 0x00, 0xA0, 0xC9, 0x03, 0x4A, 0x7E}};
const IID kIidTtsEnumA = {0x05EB6C6D, 0xDBAB, 0x11CD, {0xB3, 0xCA, 0x00, 0xAA, 0x00, 0x47, 0xBA, 0x4F}};
const IID kIidAudioFile = {0xFD7C2320, 0x3D6D, 0x11B9, {0xC0, 0x00, 0xFE, 0xD6, 0xCB, 0xA3, 0xB1, 0xA9}};
const IID kIidTtsBufNotifySink = {0xE4963D40, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};

constexpr int kNameLength = 262;     // every name field of the mode record
constexpr int kDialectLength = 64;
constexpr DWORD kCharsetText = 0;    // plain text, not phonemes
constexpr DWORD kStartWaitStepMs = 100;
constexpr DWORD kStartWaitMs = 3000;
constexpr DWORD kProgressStepMs = 50;

struct Language8 {
  WORD languageId;
  char dialect[kDialectLength];
};

// One mode of an engine (a voice of it), as the enumerator fills it in.
struct ModeInfo8 {
  GUID engineId;
  char manufacturer[kNameLength];
  char product[kNameLength];
  GUID modeId;
  char modeName[kNameLength];
  Language8 language;
  char speaker[kNameLength];
  char style[kNameLength];
  WORD gender;
  WORD age;
  DWORD features;
  DWORD interfaces;
  DWORD engineFeatures;
};
static_assert(sizeof(ModeInfo8) == 1424, "the engine writes exactly this many bytes per mode");

struct SpeechData {
  void* data;
  DWORD size;
};

// The engine object of a selected mode; only TextData (5th) and AudioReset (9th) are called.
struct TtsCentral8 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Inject(const char* tag) = 0;
  virtual HRESULT STDMETHODCALLTYPE ModeGet(ModeInfo8* info) = 0;
  virtual HRESULT STDMETHODCALLTYPE Phoneme(DWORD charset, DWORD flags, SpeechData text, SpeechData* phonemes) = 0;
  virtual HRESULT STDMETHODCALLTYPE PosnGet(ULONGLONG* timeStamp) = 0;
  virtual HRESULT STDMETHODCALLTYPE TextData(DWORD charset, DWORD flags, SpeechData text, void* notify, IID notifyIid) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToFileTime(ULONGLONG* timeStamp, FILETIME* time) = 0;
  virtual HRESULT STDMETHODCALLTYPE AudioPause() = 0;
  virtual HRESULT STDMETHODCALLTYPE AudioResume() = 0;
  virtual HRESULT STDMETHODCALLTYPE AudioReset() = 0;
};

struct TtsEnum8 : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, ModeInfo8* modes, ULONG* fetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(TtsEnum8** copy) = 0;
  virtual HRESULT STDMETHODCALLTYPE Select(GUID modeId, TtsCentral8** central, IUnknown* audio) = 0;
};

// The file audio destination: Set names the WAV file the engine's audio goes into; releasing the
// object closes it.
struct AudioFile : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Register(IUnknown* notify) = 0;
  virtual HRESULT STDMETHODCALLTYPE Set(const wchar_t* file, DWORD id) = 0;
  virtual HRESULT STDMETHODCALLTYPE Add(const wchar_t* file, DWORD id) = 0;
  virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
};

// Ours: the engine calls it from its own thread when the text starts and when it is done.
struct TtsBufNotify : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE TextDataDone(ULONGLONG timeStamp, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE TextDataStarted(ULONGLONG timeStamp) = 0;
  virtual HRESULT STDMETHODCALLTYPE BookMark(ULONGLONG timeStamp, DWORD mark) = 0;
  virtual HRESULT STDMETHODCALLTYPE WordPosition(ULONGLONG timeStamp, DWORD byteOffset) = 0;
};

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
