// SAPI 4 text-to-speech declarations of this program's own, written from the SAPI 4 reference:
// the class and interface ids, the order of each interface's members and the mode record. Only
// what the program calls (and what the tests' stand-in engine answers) is declared; all strings
// are 8-bit, the "A" generation of the interfaces.
#pragma once
#include <windows.h>
#include <objbase.h>

namespace tv::sapi4 {

inline const CLSID kClsidTtsEnumerator = {0xD67C0280, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
inline const CLSID kClsidAudioDestFile = {0xD4623720, 0xE4B9, 0x11CF, {0x8D, 0x56, 0x00, 0xA0, 0xC9, 0x03, 0x4A, 0x7E}};
inline const IID kIidTtsEnumA = {0x05EB6C6D, 0xDBAB, 0x11CD, {0xB3, 0xCA, 0x00, 0xAA, 0x00, 0x47, 0xBA, 0x4F}};
inline const IID kIidAudioFile = {0xFD7C2320, 0x3D6D, 0x11B9, {0xC0, 0x00, 0xFE, 0xD6, 0xCB, 0xA3, 0xB1, 0xA9}};
inline const IID kIidTtsBufNotifySink = {0xE4963D40, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};

constexpr int kNameLength = 262;     // every name field of the mode record
constexpr int kDialectLength = 64;
constexpr DWORD kCharsetText = 0;    // plain text, not phonemes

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

}  // namespace tv::sapi4
