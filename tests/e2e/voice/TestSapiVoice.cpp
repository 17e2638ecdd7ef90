// A stand-in for the system's SAPI 5 voice and stream objects, registered in the test prefix under
// their class ids for the length of one scenario (Wine's own voice object is a stub: its SetOutput,
// SetInterest, SetNotifyWin32Event, Speak and GetEvents all return E_NOTIMPL, and it never loads a
// voice's engine). The editor's real SAPI 5 path runs against it unchanged: the category's tokens
// stay Wine's, and this voice speaks by writing the recording named by TV_TEST_SAPI_SPEECH (16-bit
// mono PCM at 22050 Hz) into the stream the editor bound, in chunks, raising a word-boundary event
// per word of the text and the end-of-input event last through the editor's Win32 event.
//
// What the editor asked for is written to TV_TEST_SAPI_LOG, one "key value" line each, for the
// scenario to check: the stream's format, the event interest, the Speak flags, the voice's token
// and whether a purge stopped the speaking. A text holding "lentement" is spoken slowly (about
// 20 s) so that the scenario can cancel in the middle.
//
// The same library stands in for a SAPI 4 engine: an engine enumerator with one mode, "Orateur
// d'essai", whose engine speaks the same recording into the file audio destination (also here) and
// calls the editor's notification object when the text starts and when it is done; its log lines
// start with "sapi4".
#include <windows.h>
#include <objbase.h>
#include <sapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "speech/win32/Sapi4Interfaces.h"

namespace {

const CLSID kClsidSpVoice = {0x96749377, 0x3391, 0x11D2, {0x9E, 0xE3, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};
const CLSID kClsidSpStream = {0x715D9C59, 0x4442, 0x11D2, {0x96, 0x05, 0x00, 0xC0, 0x4F, 0x8E, 0xE6, 0x28}};
const GUID kFormatWaveFormatEx = {0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};

std::atomic<long> g_objects{0};
std::mutex g_logLock;

std::string env(const char* name) {
  char buffer[MAX_PATH * 2] = {};
  const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof(buffer));
  return n && n < sizeof(buffer) ? std::string(buffer, n) : std::string();
}

void note(const std::string& line) {
  const std::string path = env("TV_TEST_SAPI_LOG");
  if (path.empty()) return;
  std::lock_guard<std::mutex> g(g_logLock);
  if (FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string hex(unsigned long long v) {
  char b[32];
  std::snprintf(b, sizeof(b), "%llx", v);
  return b;
}

// The PCM bytes of the recording's "data" chunk.
std::string recordingBytes() {
  std::string wav;
  if (FILE* f = std::fopen(env("TV_TEST_SAPI_SPEECH").c_str(), "rb")) {
    char b[65536];
    size_t n;
    while ((n = std::fread(b, 1, sizeof(b), f)) > 0) wav.append(b, n);
    std::fclose(f);
  }
  for (size_t at = 12; at + 8 <= wav.size();) {
    uint32_t size = 0;
    std::memcpy(&size, wav.data() + at + 4, 4);
    if (wav.compare(at, 4, "data") == 0) return wav.substr(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return {};
}

template <typename Self>
class Counted {
 protected:
  Counted() { ++g_objects; }
  virtual ~Counted() { --g_objects; }
  ULONG addRef() { return ++refs_; }
  ULONG release() {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// The stream: a WAV file written through, its header completed on Close.
class Stream final : public ISpStream, Counted<Stream> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream || iid == __uuidof(ISpStreamFormat) ||
        iid == __uuidof(ISpStream))
      *out = static_cast<ISpStream*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }

  HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG size, ULONG* written) override {
    std::lock_guard<std::mutex> g(lock_);
    if (file_ == INVALID_HANDLE_VALUE) return STG_E_ACCESSDENIED;
    DWORD n = 0;
    if (!WriteFile(file_, data, size, &n, nullptr)) return STG_E_WRITEFAULT;
    bytes_ += n;
    if (written) *written = n;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER* at) override {
    if (at) at->QuadPart = bytes_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetFormat(GUID* id, WAVEFORMATEX** format) override {
    if (id) *id = kFormatWaveFormatEx;
    if (format) {
      *format = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
      if (!*format) return E_OUTOFMEMORY;
      **format = format_;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetBaseStream(IStream*, REFGUID, const WAVEFORMATEX*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBaseStream(IStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BindToFile(LPCWSTR name, SPFILEMODE mode, const GUID* formatId, const WAVEFORMATEX* format,
                                       ULONGLONG) override {
    if (!name || !format || !formatId || *formatId != kFormatWaveFormatEx) return E_INVALIDARG;
    note("format " + std::to_string(format->nSamplesPerSec) + " " + std::to_string(format->wBitsPerSample) + " " +
         std::to_string(format->nChannels) + " " + std::to_string(format->wFormatTag));
    note(std::string("mode ") + (mode == SPFM_CREATE_ALWAYS ? "create-always" : std::to_string(mode)));
    std::lock_guard<std::mutex> g(lock_);
    format_ = *format;
    file_ = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return E_HANDLE;
    const char header[44] = {};
    DWORD n = 0;
    WriteFile(file_, header, sizeof(header), &n, nullptr);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    std::lock_guard<std::mutex> g(lock_);
    if (file_ == INVALID_HANDLE_VALUE) return E_HANDLE;
    // The canonical header: RIFF, fmt (16 bytes of the bound format), data.
    char h[44];
    auto u32 = [&](int at, uint32_t v) { std::memcpy(h + at, &v, 4); };
    auto u16 = [&](int at, uint16_t v) { std::memcpy(h + at, &v, 2); };
    std::memcpy(h, "RIFF", 4);
    u32(4, static_cast<uint32_t>(36 + bytes_));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    u32(16, 16);
    u16(20, format_.wFormatTag);
    u16(22, format_.nChannels);
    u32(24, format_.nSamplesPerSec);
    u32(28, format_.nAvgBytesPerSec);
    u16(32, format_.nBlockAlign);
    u16(34, format_.wBitsPerSample);
    std::memcpy(h + 36, "data", 4);
    u32(40, static_cast<uint32_t>(bytes_));
    SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
    DWORD n = 0;
    WriteFile(file_, h, sizeof(h), &n, nullptr);
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    note("closed " + std::to_string(bytes_));
    return S_OK;
  }

 private:
  ~Stream() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  std::mutex lock_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  WAVEFORMATEX format_{};
  unsigned long long bytes_ = 0;
};

// The voice: speaks on a thread of its own, as a real voice does with SPF_ASYNC.
class Voice final : public ISpVoice, Counted<Voice> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == __uuidof(ISpNotifySource) || iid == __uuidof(ISpEventSource) ||
        iid == __uuidof(ISpVoice))
      *out = static_cast<ISpVoice*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }

  // ISpNotifySource
  HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetNotifyWindowMessage(HWND, UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK*, WPARAM, LPARAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetNotifyCallbackInterface(ISpNotifyCallback*, WPARAM, LPARAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetNotifyWin32Event() override {
    if (!event_) event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    note("notify win32-event");
    return event_ ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE WaitForNotifyEvent(DWORD ms) override {
    return event_ && WaitForSingleObject(event_, ms) == WAIT_OBJECT_0 ? S_OK : S_FALSE;
  }
  HANDLE STDMETHODCALLTYPE GetNotifyEventHandle() override { return event_; }

  // ISpEventSource
  HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG interest, ULONGLONG queued) override {
    note("interest " + hex(interest) + " " + hex(queued));
    interest_ = interest;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEvents(ULONG count, SPEVENT* events, ULONG* fetched) override {
    std::lock_guard<std::mutex> g(lock_);
    ULONG n = 0;
    while (n < count && !queue_.empty()) {
      events[n++] = queue_.front();
      queue_.pop_front();
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetInfo(SPEVENTSOURCEINFO*) override { return E_NOTIMPL; }

  // ISpVoice
  HRESULT STDMETHODCALLTYPE SetOutput(IUnknown* output, WINBOOL) override {
    stop();
    if (output_) output_->Release();
    output_ = nullptr;
    if (output && FAILED(output->QueryInterface(__uuidof(ISpStreamFormat), reinterpret_cast<void**>(&output_))))
      return E_INVALIDARG;
    note(output ? "output stream" : "output none");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOutputObjectToken(ISpObjectToken**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOutputStream(ISpStreamFormat**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Pause() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Resume() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetVoice(ISpObjectToken* token) override {
    WCHAR* id = nullptr;
    if (!token || FAILED(token->GetId(&id)) || !id) return E_INVALIDARG;
    char narrow[512] = {};
    WideCharToMultiByte(CP_UTF8, 0, id, -1, narrow, sizeof(narrow) - 1, nullptr, nullptr);
    CoTaskMemFree(id);
    note(std::string("voice ") + narrow);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetVoice(ISpObjectToken**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Speak(LPCWSTR text, DWORD flags, ULONG* stream) override {
    note("speak " + hex(flags));
    if (flags & SPF_PURGEBEFORESPEAK) {
      const bool wasSpeaking = speaking_;
      stop();
      if (wasSpeaking) note("purged");
      if (!text) return S_OK;
    }
    if (!text || !output_) return E_INVALIDARG;
    if (stream) *stream = 1;
    stop();
    std::wstring words(text);
    const std::string pcm = recordingBytes();
    if (pcm.empty()) return E_FAIL;
    const bool slow = words.find(L"lentement") != std::wstring::npos;
    halt_ = false;
    speaking_ = true;
    worker_ = std::thread([this, words, pcm, slow] { speakInto(words, pcm, slow); });
    if (!(flags & SPF_ASYNC)) worker_.join();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SpeakStream(IStream*, DWORD, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetStatus(SPVOICESTATUS*, LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Skip(LPCWSTR, LONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPriority(SPVPRIORITY) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPriority(SPVPRIORITY*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAlertBoundary(SPEVENTENUM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAlertBoundary(SPEVENTENUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetRate(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRate(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetVolume(USHORT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVolume(USHORT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WaitUntilDone(ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSyncSpeakTimeout(ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSyncSpeakTimeout(ULONG*) override { return E_NOTIMPL; }
  HANDLE STDMETHODCALLTYPE SpeakCompleteEvent() override { return nullptr; }
  HRESULT STDMETHODCALLTYPE IsUISupported(LPCWSTR, void*, ULONG, WINBOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DisplayUI(HWND, LPCWSTR, LPCWSTR, void*, ULONG) override { return E_NOTIMPL; }

 private:
  ~Voice() override {
    stop();
    if (output_) output_->Release();
    if (event_) CloseHandle(event_);
  }

  void stop() {
    halt_ = true;
    if (worker_.joinable()) worker_.join();
    speaking_ = false;
  }

  void raise(SPEVENTENUM id, WPARAM w, LPARAM l) {
    if (!(interest_ & (1ULL << id))) return;
    SPEVENT e{};
    e.eEventId = id;
    e.elParamType = SPET_LPARAM_IS_UNDEFINED;
    e.ulStreamNum = 1;
    e.wParam = w;
    e.lParam = l;
    {
      std::lock_guard<std::mutex> g(lock_);
      queue_.push_back(e);
    }
    if (event_) SetEvent(event_);
  }

  // The recording in as many chunks as the text has words, a word-boundary event before each.
  void speakInto(const std::wstring& text, const std::string& pcm, bool slow) {
    std::vector<std::pair<size_t, size_t>> words;  // position, length
    for (size_t i = 0; i < text.size();) {
      while (i < text.size() && text[i] == L' ') ++i;
      const size_t start = i;
      while (i < text.size() && text[i] != L' ') ++i;
      if (i > start) words.emplace_back(start, i - start);
    }
    const size_t parts = slow ? 200 : std::max<size_t>(1, words.size());
    const size_t step = (pcm.size() / parts) & ~size_t{1};
    for (size_t p = 0; p < parts && !halt_; ++p) {
      if (p < words.size()) raise(SPEI_WORD_BOUNDARY, words[p].second, static_cast<LPARAM>(words[p].first));
      const size_t from = p * step, to = p + 1 == parts ? pcm.size() : from + step;
      ULONG written = 0;
      output_->Write(pcm.data() + from, static_cast<ULONG>(to - from), &written);
      if (slow) Sleep(100);
    }
    if (!halt_) raise(SPEI_END_INPUT_STREAM, 0, 0);
    speaking_ = false;
  }

  std::mutex lock_;
  std::deque<SPEVENT> queue_;
  HANDLE event_ = nullptr;
  ULONGLONG interest_ = 0;
  ISpStreamFormat* output_ = nullptr;
  std::thread worker_;
  std::atomic<bool> halt_{false};
  std::atomic<bool> speaking_{false};
};


// ---- SAPI 4 ----

using namespace tv::sapi4;

// Our own id through which the engine reaches the file object it was given.
const IID kIidAudioFileStandIn = {0x3C1F6A52, 0x8E0B, 0x4D27, {0x9A, 0x41, 0x5B, 0x7E, 0x2D, 0x90, 0xC3, 0x16}};

// The file audio destination: a WAV of 16-bit mono at 22050 Hz, completed when the last reference goes.
class AudioFileStandIn final : public AudioFile, Counted<AudioFileStandIn> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == kIidAudioFile || iid == kIidAudioFileStandIn) *out = static_cast<AudioFile*>(this);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }
  HRESULT STDMETHODCALLTYPE Register(IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Set(const wchar_t* name, DWORD) override {
    if (!name) return E_INVALIDARG;
    char narrow[MAX_PATH * 2] = {};
    WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof(narrow) - 1, nullptr, nullptr);
    note(std::string("sapi4 file ") + narrow);
    std::lock_guard<std::mutex> g(lock_);
    file_ = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return E_FAIL;
    const char header[44] = {};
    DWORD n = 0;
    WriteFile(file_, header, sizeof(header), &n, nullptr);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Add(const wchar_t*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Flush() override { return S_OK; }

  void append(const char* data, size_t size) {
    std::lock_guard<std::mutex> g(lock_);
    DWORD n = 0;
    if (file_ != INVALID_HANDLE_VALUE && WriteFile(file_, data, static_cast<DWORD>(size), &n, nullptr)) bytes_ += n;
  }

 private:
  ~AudioFileStandIn() override {
    if (file_ == INVALID_HANDLE_VALUE) return;
    char h[44];
    auto u32 = [&](int at, uint32_t v) { std::memcpy(h + at, &v, 4); };
    auto u16 = [&](int at, uint16_t v) { std::memcpy(h + at, &v, 2); };
    std::memcpy(h, "RIFFxxxxWAVEfmt ", 16);
    u32(4, static_cast<uint32_t>(36 + bytes_));
    u32(16, 16);
    u16(20, 1);
    u16(22, 1);
    u32(24, 22050);
    u32(28, 44100);
    u16(32, 2);
    u16(34, 16);
    std::memcpy(h + 36, "data", 4);
    u32(40, static_cast<uint32_t>(bytes_));
    SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
    DWORD n = 0;
    WriteFile(file_, h, sizeof(h), &n, nullptr);
    CloseHandle(file_);
    note("sapi4 closed " + std::to_string(bytes_));
  }
  std::mutex lock_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  unsigned long long bytes_ = 0;
};

// The engine of the one mode: speaks on a thread of its own after TextData, as real engines do.
class CentralStandIn final : public TtsCentral8, Counted<CentralStandIn> {
 public:
  explicit CentralStandIn(AudioFileStandIn* file) : file_(file) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    *out = static_cast<TtsCentral8*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }
  HRESULT STDMETHODCALLTYPE Inject(const char*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ModeGet(ModeInfo8*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Phoneme(DWORD, DWORD, SpeechData, SpeechData*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PosnGet(ULONGLONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TextData(DWORD charset, DWORD, SpeechData text, void* notify, IID notifyIid) override {
    if (!text.data || text.size == 0 || charset != kCharsetText) return E_INVALIDARG;
    const char* chars = static_cast<const char*>(text.data);
    const bool terminated = chars[text.size - 1] == '\0';
    note("sapi4 text " + std::to_string(text.size) + (terminated ? " zero-terminated" : " unterminated"));
    if (!notify || notifyIid != kIidTtsBufNotifySink) return E_INVALIDARG;
    const std::string words(chars, terminated ? text.size - 1 : text.size);
    const std::string pcm = recordingBytes();
    if (pcm.empty()) return E_FAIL;
    stop();
    auto* sink = static_cast<TtsBufNotify*>(notify);
    sink->AddRef();
    halt_ = false;
    const bool slow = words.find("lentement") != std::string::npos;
    worker_ = std::thread([this, sink, pcm, slow] {
      Sleep(200);  // the start comes later than the hand-over
      sink->TextDataStarted(0);
      const size_t parts = slow ? 200 : 4;
      const size_t step = (pcm.size() / parts) & ~size_t{1};
      for (size_t p = 0; p < parts && !halt_; ++p) {
        const size_t from = p * step, to = p + 1 == parts ? pcm.size() : from + step;
        file_->append(pcm.data() + from, to - from);
        if (slow) Sleep(100);
      }
      if (!halt_) sink->TextDataDone(0, 0);
      sink->Release();
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ToFileTime(ULONGLONG*, FILETIME*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AudioPause() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AudioResume() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AudioReset() override {
    note("sapi4 reset");
    stop();
    return S_OK;
  }

 private:
  ~CentralStandIn() override {
    stop();
    file_->Release();
  }
  void stop() {
    halt_ = true;
    if (worker_.joinable()) worker_.join();
  }
  AudioFileStandIn* file_;
  std::thread worker_;
  std::atomic<bool> halt_{false};
};

class EnumStandIn final : public TtsEnum8, Counted<EnumStandIn> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != kIidTtsEnumA) return E_NOINTERFACE;
    *out = static_cast<TtsEnum8*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, ModeInfo8* modes, ULONG* fetched) override {
    ULONG n = 0;
    if (count >= 1 && next_ == 0) {
      ModeInfo8& m = modes[0];
      std::memset(&m, 0, sizeof(m));
      m.modeId = kModeId;
      std::strcpy(m.modeName, "Orateur d'essai");
      std::strcpy(m.product, "Moteur d'essai");
      ++next_;
      n = 1;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    next_ += count;
    return next_ <= 1 ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(TtsEnum8**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Select(GUID mode, TtsCentral8** central, IUnknown* audio) override {
    if (!central || !audio || mode != kModeId) return E_INVALIDARG;
    AudioFileStandIn* file = nullptr;
    if (FAILED(audio->QueryInterface(kIidAudioFileStandIn, reinterpret_cast<void**>(&file))) || !file) return E_INVALIDARG;
    note("sapi4 select");
    *central = new CentralStandIn(file);  // holds the file until released
    return S_OK;
  }

 private:
  static constexpr GUID kModeId = {0x7A4E2C19, 0x5D3B, 0x4F60, {0x8B, 0x12, 0xE4, 0x6C, 0x0A, 0x9D, 0x3F, 0x71}};
  ULONG next_ = 0;
};

enum class Made { Voice, Stream, Sapi4Enumerator, Sapi4AudioFile };

class Factory final : public IClassFactory {
 public:
  explicit Factory(Made what) : what_(what) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // static objects
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* made = nullptr;
    switch (what_) {
      case Made::Voice: made = static_cast<ISpVoice*>(new Voice); break;
      case Made::Stream: made = static_cast<ISpStream*>(new Stream); break;
      case Made::Sapi4Enumerator: made = static_cast<TtsEnum8*>(new EnumStandIn); break;
      case Made::Sapi4AudioFile: made = static_cast<AudioFile*>(new AudioFileStandIn); break;
    }
    const HRESULT hr = made->QueryInterface(iid, out);
    made->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  Made what_;
};

Factory g_voiceFactory(Made::Voice);
Factory g_streamFactory(Made::Stream);
Factory g_enumeratorFactory(Made::Sapi4Enumerator);
Factory g_audioFileFactory(Made::Sapi4AudioFile);

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (clsid == kClsidSpVoice) return g_voiceFactory.QueryInterface(iid, out);
  if (clsid == kClsidSpStream) return g_streamFactory.QueryInterface(iid, out);
  if (clsid == kClsidTtsEnumerator) return g_enumeratorFactory.QueryInterface(iid, out);
  if (clsid == kClsidAudioDestFile) return g_audioFileFactory.QueryInterface(iid, out);
  if (out) *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }
