// The system's speech engines through SAPI 5: voices from the voice category, each asked to speak
// into a 22050 Hz 16-bit mono WAV bound to a stream object, asynchronously, with the voice's Win32
// event signalling word boundaries and the end of the input. The waits are sliced (100 ms) so that
// the progress dialog stays live and Cancel purges the voice before anything is released; a
// stalled engine therefore never freezes the window. SAPI 4 engines come from Sapi4Engines.cpp.
#include <windows.h>
#include <objbase.h>
#include <sapi.h>

#include "core/win32/WideText.h"
#include "formats/win32/ComScope.h"
#include "speech/SpeechEngines.h"
#include "speech/win32/Sapi4Engines.h"

namespace tv {

namespace {

// Class and format ids from the SAPI 5 documentation; the interfaces come from <sapi.h>.
const CLSID kClsidSpVoice = {0x96749377, 0x3391, 0x11D2, {0x9E, 0xE3, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};
const CLSID kClsidSpStream = {0x715D9C59, 0x4442, 0x11D2, {0x96, 0x05, 0x00, 0xC0, 0x4F, 0x8E, 0xE6, 0x28}};
const CLSID kClsidSpObjectTokenCategory = {0xA910187F, 0x0C7A, 0x45AC, {0x92, 0xCC, 0x59, 0xED, 0xAF, 0xB7, 0x7B, 0x53}};
const GUID kFormatWaveFormatEx = {0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};
const wchar_t kVoicesCategory[] = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";
constexpr DWORD kWaitSliceMs = 100;

// The event interest bits of SAPI (SPFEI): the event's bit and the two reserved check bits.
constexpr ULONGLONG eventBit(int event) { return 1ULL << event; }
constexpr ULONGLONG kInterestCheck = eventBit(SPEI_RESERVED1) | eventBit(SPEI_RESERVED2);
constexpr ULONGLONG kInterest = eventBit(SPEI_END_INPUT_STREAM) | eventBit(SPEI_WORD_BOUNDARY) | kInterestCheck;

bool voiceTokens(ComPtr<IEnumSpObjectTokens>& tokens) {
  ComPtr<ISpObjectTokenCategory> category;
  if (FAILED(CoCreateInstance(kClsidSpObjectTokenCategory, nullptr, CLSCTX_ALL, __uuidof(ISpObjectTokenCategory),
                              category.outVoid())))
    return false;
  if (FAILED(category->SetId(kVoicesCategory, FALSE))) return false;
  return SUCCEEDED(category->EnumTokens(nullptr, nullptr, tokens.out())) && tokens;
}

// The value "Name" of the token's "Attributes" key; the token's own description when it has none.
std::string voiceName(ISpObjectToken* token) {
  std::string name;
  ComPtr<ISpDataKey> attributes;
  WCHAR* text = nullptr;
  if (SUCCEEDED(token->OpenKey(L"Attributes", attributes.out())) && attributes &&
      SUCCEEDED(attributes->GetStringValue(L"Name", &text)) && text) {
    name = narrow(std::wstring(text));
  } else if (SUCCEEDED(token->GetStringValue(nullptr, &text)) && text) {
    name = narrow(std::wstring(text));
  }
  if (text) CoTaskMemFree(text);
  text = nullptr;
  // Without either, the last part of the token's id (its key name) rather than a blank entry.
  if (name.empty() && SUCCEEDED(token->GetId(&text)) && text) {
    const std::wstring id(text);
    name = narrow(id.substr(id.find_last_of(L'\\') + 1));
  }
  if (text) CoTaskMemFree(text);
  if (name.empty()) name = "Voix";
  return name;
}

// The stream the voice writes into: closed before the objects are released, so that the file is
// complete (or, after a cancel, at least closed) when the command reads or deletes it.
struct BoundStream {
  ComPtr<ISpStream> stream;
  bool bound = false;
  ~BoundStream() {
    if (bound) stream->Close();
  }
};

class SapiEngines final : public ISpeechEngines {
 public:
  std::vector<std::string> sapi5Voices() override {
    ComScope com;
    std::vector<std::string> names;
    ComPtr<IEnumSpObjectTokens> tokens;
    if (!voiceTokens(tokens)) return names;
    ULONG count = 0;
    if (FAILED(tokens->GetCount(&count))) return names;
    for (ULONG i = 0; i < count; ++i) {
      ComPtr<ISpObjectToken> token;
      if (FAILED(tokens->Item(i, token.out())) || !token) break;
      names.push_back(voiceName(token.get()));
    }
    return names;
  }

  std::vector<std::string> sapi4Engines() override { return sapi4EngineNames(); }

  SpeakOutcome speak5(int voiceIndex, const std::string& text, const std::string& path, IProgress& progress) override {
    ComScope com;
    BoundStream out;  // declared first: released last, after the voice let go of it
    ComPtr<ISpVoice> voice;
    if (FAILED(CoCreateInstance(kClsidSpVoice, nullptr, CLSCTX_ALL, __uuidof(ISpVoice), voice.outVoid())) || !voice)
      return {TaskResult::Failed, SpeakFailure::NoEngine};
    if (FAILED(CoCreateInstance(kClsidSpStream, nullptr, CLSCTX_ALL, __uuidof(ISpStream), out.stream.outVoid())) ||
        !out.stream)
      return {TaskResult::Failed, SpeakFailure::Output};

    ComPtr<IEnumSpObjectTokens> tokens;
    ComPtr<ISpObjectToken> token;
    if (!voiceTokens(tokens) || voiceIndex < 0 || FAILED(tokens->Item(static_cast<ULONG>(voiceIndex), token.out())) ||
        !token || FAILED(voice->SetVoice(token.get())))
      return {TaskResult::Failed, SpeakFailure::NoEngine};

    SpeechWaveFormat f;
    sapiStreamWaveFormat(kSapi5StreamFormat, f);
    WAVEFORMATEX wfx{};
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = static_cast<WORD>(f.channels);
    wfx.nSamplesPerSec = static_cast<DWORD>(f.rate);
    wfx.wBitsPerSample = static_cast<WORD>(f.bits);
    wfx.nBlockAlign = static_cast<WORD>(f.channels * f.bits / 8);
    wfx.nAvgBytesPerSec = wfx.nSamplesPerSec * wfx.nBlockAlign;
    if (FAILED(out.stream->BindToFile(wide(path).c_str(), SPFM_CREATE_ALWAYS, &kFormatWaveFormatEx, &wfx, 0)))
      return {TaskResult::Failed, SpeakFailure::Output};
    out.bound = true;
    if (FAILED(voice->SetOutput(out.stream.get(), TRUE))) return {TaskResult::Failed, SpeakFailure::Output};

    if (FAILED(voice->SetNotifyWin32Event()) || FAILED(voice->SetInterest(kInterest, kInterest)))
      return {TaskResult::Failed, SpeakFailure::Speak};
    const HANDLE event = voice->GetNotifyEventHandle();
    if (!event || event == INVALID_HANDLE_VALUE) return {TaskResult::Failed, SpeakFailure::Speak};

    const std::wstring words = wide(text);
    if (FAILED(voice->Speak(words.c_str(), SPF_ASYNC | SPF_IS_NOT_XML, nullptr)))
      return {TaskResult::Failed, SpeakFailure::Speak};

    bool ended = false;
    while (!ended) {
      WaitForSingleObject(event, kWaitSliceMs);
      SPEVENT e{};
      ULONG fetched = 0;
      while (SUCCEEDED(voice->GetEvents(1, &e, &fetched)) && fetched == 1) {
        if (e.eEventId == SPEI_WORD_BOUNDARY) progress.setProgress(wordProgress(static_cast<uint64_t>(e.lParam), words.size()));
        if (e.eEventId == SPEI_END_INPUT_STREAM) ended = true;
        fetched = 0;
      }
      if (!ended && progress.pump()) {
        voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);  // stop the engine before letting go
        voice->SetOutput(nullptr, FALSE);
        return {TaskResult::Cancelled, SpeakFailure::None};
      }
    }
    progress.setProgress(1.0);
    voice->SetOutput(nullptr, FALSE);
    return {TaskResult::Done, SpeakFailure::None};
  }

  SpeakOutcome speak4(int engine, const std::string& text, const std::string& path, IProgress& progress) override {
    return sapi4Speak(engine, text, path, progress);
  }
};

}  // namespace

std::unique_ptr<ISpeechEngines> systemSpeechEngines() { return std::make_unique<SapiEngines>(); }

}  // namespace tv
