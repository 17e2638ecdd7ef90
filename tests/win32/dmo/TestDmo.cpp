// Media objects of the audio-effect category for the DirectX host's tests, written from the
// documented IMediaObject and IMediaObjectInPlace contracts. Each halves 16-bit PCM (the sample
// shifted right by one) or fails:
//   "Trelvox Test Halving (in place)"      IMediaObject and IMediaObjectInPlace
//   "Trelvox Test Halving (input/output)"  IMediaObject only; output handed out in pieces of at
//                                          most 3002 bytes, flagged incomplete while more remains
//   "Trelvox Test Failing"                 in place; scribbles over the block and reports failure
//   "Trelvox Test Faulting"                in place; writes through a null pointer in Process
//   "Trelvox Test Gain (property page)"    in place; multiplies by its gain (0.5 at first), which its
//                                          property page (TestDmoPage.cpp) changes through ITestGain
//   "Trelvox Test Faulting Page"           the same, with a page that faults when it is shown
// Apart from the last, each halves.
// Each accepts only PCM 16-bit on both streams, with equal formats, and refuses to process before
// both types are set. regsvr32 registers the classes (InprocServer32) and, with DMORegister, in the
// audio-effect category; only the test Wine prefix gets them (scripts/register-codecs.sh).
#include <windows.h>
#include <mmreg.h>
#include <mmsystem.h>
#include <dmo.h>
#include <olectl.h>
#include <ocidl.h>
#include <uuids.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "TestDmoGain.h"

namespace {

// {4A158D37-BAEA-4E74-8B52-5B7E733DCE36}
const CLSID kInPlaceClass = {0x4a158d37, 0xbaea, 0x4e74, {0x8b, 0x52, 0x5b, 0x7e, 0x73, 0x3d, 0xce, 0x36}};
// {91D32D15-60F2-493A-88D3-44D5FC52460C}
const CLSID kStreamedClass = {0x91d32d15, 0x60f2, 0x493a, {0x88, 0xd3, 0x44, 0xd5, 0xfc, 0x52, 0x46, 0x0c}};
// {C6F1B3E2-5A7D-4C11-9E0B-2D8F4A6B7C93}
const CLSID kFaultingClass = {0xc6f1b3e2, 0x5a7d, 0x4c11, {0x9e, 0x0b, 0x2d, 0x8f, 0x4a, 0x6b, 0x7c, 0x93}};
// {8A5212D3-D31E-4610-984B-09C8B3B879B5}
const CLSID kFailingClass = {0x8a5212d3, 0xd31e, 0x4610, {0x98, 0x4b, 0x09, 0xc8, 0xb3, 0xb8, 0x79, 0xb5}};
// {FC31C9BA-E042-4B86-827D-94DFE620101F}
const CLSID kGainClass = {0xfc31c9ba, 0xe042, 0x4b86, {0x82, 0x7d, 0x94, 0xdf, 0xe6, 0x20, 0x10, 0x1f}};
// {3E9F6A27-C4B8-4D15-A2E0-7B1C9D3F5E64}
const CLSID kFaultingPageClass = {0x3e9f6a27, 0xc4b8, 0x4d15, {0xa2, 0xe0, 0x7b, 0x1c, 0x9d, 0x3f, 0x5e, 0x64}};

enum class Kind { InPlace, Streamed, Failing, Faulting, Gain, FaultingPage };

struct ClassRow {
  const CLSID* clsid;
  const wchar_t* key;  // the CLSID as the registry spells it
  const wchar_t* name;
  Kind kind;
};
const ClassRow kClasses[] = {
    {&kInPlaceClass, L"{4A158D37-BAEA-4E74-8B52-5B7E733DCE36}", L"Trelvox Test Halving (in place)", Kind::InPlace},
    {&kStreamedClass, L"{91D32D15-60F2-493A-88D3-44D5FC52460C}", L"Trelvox Test Halving (input/output)", Kind::Streamed},
    {&kFailingClass, L"{8A5212D3-D31E-4610-984B-09C8B3B879B5}", L"Trelvox Test Failing", Kind::Failing},
    {&kFaultingClass, L"{C6F1B3E2-5A7D-4C11-9E0B-2D8F4A6B7C93}", L"Trelvox Test Faulting", Kind::Faulting},
    {&kGainClass, L"{FC31C9BA-E042-4B86-827D-94DFE620101F}", L"Trelvox Test Gain (property page)", Kind::Gain},
    {&kFaultingPageClass, L"{3E9F6A27-C4B8-4D15-A2E0-7B1C9D3F5E64}", L"Trelvox Test Faulting Page", Kind::FaultingPage},
};

const std::pair<const wchar_t*, const wchar_t*> kPageClasses[] = {{kTestGainPageKey, kTestGainPageName},
                                                                  {kTestFaultingPageKey, kTestFaultingPageName}};

constexpr DWORD kOutputPiece = 3002;
LONG gObjects = 0;
HMODULE gModule = nullptr;

void halve(BYTE* data, DWORD bytes) {
  for (DWORD i = 0; i + 1 < bytes; i += 2) {
    const short s = static_cast<short>(data[i] | (data[i + 1] << 8));
    const unsigned short h = static_cast<unsigned short>(s >> 1);
    data[i] = static_cast<BYTE>(h);
    data[i + 1] = static_cast<BYTE>(h >> 8);
  }
}

void scale(BYTE* data, DWORD bytes, float gain) {
  for (DWORD i = 0; i + 1 < bytes; i += 2) {
    const short s = static_cast<short>(data[i] | (data[i + 1] << 8));
    float v = s * gain;
    v = v < -32768.0f ? -32768.0f : v > 32767.0f ? 32767.0f : v;
    const unsigned short h = static_cast<unsigned short>(static_cast<short>(v < 0 ? v - 0.5f : v + 0.5f));
    data[i] = static_cast<BYTE>(h);
    data[i + 1] = static_cast<BYTE>(h >> 8);
  }
}

bool isPcm16(const DMO_MEDIA_TYPE* mt, WAVEFORMATEX& format) {
  if (!IsEqualGUID(mt->majortype, MEDIATYPE_Audio) || !IsEqualGUID(mt->subtype, MEDIASUBTYPE_PCM)) return false;
  if (!IsEqualGUID(mt->formattype, FORMAT_WaveFormatEx) || mt->cbFormat < 16 || !mt->pbFormat) return false;
  std::memset(&format, 0, sizeof format);
  std::memcpy(&format, mt->pbFormat, mt->cbFormat < sizeof format ? mt->cbFormat : sizeof format);
  return format.wFormatTag == WAVE_FORMAT_PCM && format.wBitsPerSample == 16 && format.nChannels > 0 &&
         format.nBlockAlign == format.nChannels * 2 && format.nSamplesPerSec > 0;
}

class TestDmo final : public IMediaObject, public IMediaObjectInPlace, public ISpecifyPropertyPages, public ITestGain {
 public:
  explicit TestDmo(Kind kind) : kind_(kind) { InterlockedIncrement(&gObjects); }
  ~TestDmo() { InterlockedDecrement(&gObjects); }

  // IUnknown (shared by both interfaces)
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMediaObject)) *out = static_cast<IMediaObject*>(this);
    else if (IsEqualIID(iid, IID_IMediaObjectInPlace) && kind_ != Kind::Streamed) *out = static_cast<IMediaObjectInPlace*>(this);
    else if (IsEqualIID(iid, IID_ISpecifyPropertyPages) && hasPage()) *out = static_cast<ISpecifyPropertyPages*>(this);
    else if (IsEqualIID(iid, kTestGainInterface) && hasPage()) *out = static_cast<ITestGain*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG r = InterlockedDecrement(&refs_);
    if (r == 0) delete this;
    return r;
  }

  // IMediaObject
  HRESULT STDMETHODCALLTYPE GetStreamCount(DWORD* in, DWORD* out) override {
    if (!in || !out) return E_POINTER;
    *in = *out = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetInputStreamInfo(DWORD stream, DWORD* flags) override {
    if (stream) return DMO_E_INVALIDSTREAMINDEX;
    if (!flags) return E_POINTER;
    *flags = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOutputStreamInfo(DWORD stream, DWORD* flags) override {
    if (stream) return DMO_E_INVALIDSTREAMINDEX;
    if (!flags) return E_POINTER;
    *flags = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetInputType(DWORD stream, DWORD, DMO_MEDIA_TYPE*) override {
    return stream ? DMO_E_INVALIDSTREAMINDEX : DMO_E_NO_MORE_ITEMS;
  }
  HRESULT STDMETHODCALLTYPE GetOutputType(DWORD stream, DWORD, DMO_MEDIA_TYPE*) override {
    return stream ? DMO_E_INVALIDSTREAMINDEX : DMO_E_NO_MORE_ITEMS;
  }
  HRESULT STDMETHODCALLTYPE SetInputType(DWORD stream, const DMO_MEDIA_TYPE* mt, DWORD flags) override {
    return setType(stream, mt, flags, inSet_, in_, outSet_ ? &out_ : nullptr);
  }
  HRESULT STDMETHODCALLTYPE SetOutputType(DWORD stream, const DMO_MEDIA_TYPE* mt, DWORD flags) override {
    return setType(stream, mt, flags, outSet_, out_, inSet_ ? &in_ : nullptr);
  }
  HRESULT STDMETHODCALLTYPE GetInputCurrentType(DWORD stream, DMO_MEDIA_TYPE*) override {
    return stream ? DMO_E_INVALIDSTREAMINDEX : DMO_E_TYPE_NOT_SET;
  }
  HRESULT STDMETHODCALLTYPE GetOutputCurrentType(DWORD stream, DMO_MEDIA_TYPE*) override {
    return stream ? DMO_E_INVALIDSTREAMINDEX : DMO_E_TYPE_NOT_SET;
  }
  HRESULT STDMETHODCALLTYPE GetInputSizeInfo(DWORD stream, DWORD* size, DWORD* lookahead, DWORD* alignment) override {
    if (stream) return DMO_E_INVALIDSTREAMINDEX;
    if (!inSet_) return DMO_E_TYPE_NOT_SET;
    if (size) *size = in_.nBlockAlign;
    if (lookahead) *lookahead = 0;
    if (alignment) *alignment = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOutputSizeInfo(DWORD stream, DWORD* size, DWORD* alignment) override {
    if (stream) return DMO_E_INVALIDSTREAMINDEX;
    if (!outSet_) return DMO_E_TYPE_NOT_SET;
    if (size) *size = out_.nBlockAlign;
    if (alignment) *alignment = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetInputMaxLatency(DWORD, REFERENCE_TIME* latency) override {
    if (latency) *latency = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetInputMaxLatency(DWORD, REFERENCE_TIME) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Flush() override {
    pending_.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Discontinuity(DWORD stream) override { return stream ? DMO_E_INVALIDSTREAMINDEX : S_OK; }
  HRESULT STDMETHODCALLTYPE AllocateStreamingResources() override { return ready() ? S_OK : DMO_E_TYPE_NOT_SET; }
  HRESULT STDMETHODCALLTYPE FreeStreamingResources() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetInputStatus(DWORD stream, DWORD* flags) override {
    if (stream) return DMO_E_INVALIDSTREAMINDEX;
    if (flags) *flags = pending_.empty() ? DMO_INPUT_STATUSF_ACCEPT_DATA : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ProcessInput(DWORD stream, IMediaBuffer* buffer, DWORD, REFERENCE_TIME, REFERENCE_TIME) override {
    if (stream) return DMO_E_INVALIDSTREAMINDEX;
    if (!ready()) return DMO_E_TYPE_NOT_SET;
    if (!pending_.empty()) return DMO_E_NOTACCEPTING;
    if (!buffer) return E_POINTER;
    BYTE* data = nullptr;
    DWORD length = 0;
    if (FAILED(buffer->GetBufferAndLength(&data, &length))) return E_FAIL;
    if (length % in_.nBlockAlign) return E_INVALIDARG;
    if (kind_ == Kind::Failing) return E_FAIL;
    pending_.assign(data, data + length);
    halve(pending_.data(), length);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ProcessOutput(DWORD, DWORD count, DMO_OUTPUT_DATA_BUFFER* buffers, DWORD* status) override {
    if (status) *status = 0;
    if (count != 1 || !buffers) return E_INVALIDARG;
    buffers[0].dwStatus = 0;
    if (!ready()) return DMO_E_TYPE_NOT_SET;
    if (pending_.empty()) return S_FALSE;
    IMediaBuffer* out = buffers[0].pBuffer;
    if (!out) return E_POINTER;
    BYTE* data = nullptr;
    DWORD length = 0, capacity = 0;
    if (FAILED(out->GetBufferAndLength(&data, &length)) || FAILED(out->GetMaxLength(&capacity))) return E_FAIL;
    DWORD n = capacity - length;
    if (n > kOutputPiece) n = kOutputPiece;
    if (n > pending_.size()) n = static_cast<DWORD>(pending_.size());
    std::memcpy(data + length, pending_.data(), n);
    pending_.erase(pending_.begin(), pending_.begin() + n);
    out->SetLength(length + n);
    if (!pending_.empty()) buffers[0].dwStatus |= DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Lock(LONG) override { return S_OK; }

  // IMediaObjectInPlace
  HRESULT STDMETHODCALLTYPE Process(ULONG size, BYTE* data, REFERENCE_TIME, DWORD) override {
    if (!ready()) return DMO_E_TYPE_NOT_SET;
    if (!data) return E_POINTER;
    if (size % in_.nBlockAlign) return E_INVALIDARG;
    if (kind_ == Kind::Failing) {
      std::memset(data, 0x7F, size);
      return E_FAIL;
    }
    if (kind_ == Kind::Faulting) {
      volatile BYTE* nowhere = nullptr;
      nowhere[size] = data[0];  // an access violation inside the object
      return S_OK;
    }
    if (hasPage()) scale(data, size, gain_);
    else halve(data, size);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IMediaObjectInPlace** out) override {
    if (!out) return E_POINTER;
    *out = new TestDmo(kind_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetLatency(REFERENCE_TIME* latency) override {
    if (latency) *latency = 0;
    return S_OK;
  }

  // ISpecifyPropertyPages: the one gain page.
  HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override {
    if (!pages) return E_POINTER;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    pages->cElems = 1;
    pages->pElems[0] = kind_ == Kind::Gain ? kTestGainPageClass : kTestFaultingPageClass;
    return S_OK;
  }

  // ITestGain
  HRESULT STDMETHODCALLTYPE GetGain(float* gain) override {
    if (!gain) return E_POINTER;
    *gain = gain_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetGain(float gain) override {
    if (!(gain >= 0.0f && gain <= 4.0f)) return E_INVALIDARG;
    gain_ = gain;
    return S_OK;
  }

 private:
  bool ready() const { return inSet_ && outSet_; }
  bool hasPage() const { return kind_ == Kind::Gain || kind_ == Kind::FaultingPage; }
  // Both streams take the same PCM format: a type that does not match the other stream's is refused.
  HRESULT setType(DWORD stream, const DMO_MEDIA_TYPE* mt, DWORD flags, bool& set, WAVEFORMATEX& format,
                  const WAVEFORMATEX* other) {
    if (stream) return DMO_E_INVALIDSTREAMINDEX;
    if (flags & DMO_SET_TYPEF_CLEAR) {
      set = false;
      pending_.clear();
      return S_OK;
    }
    if (!mt) return E_POINTER;
    WAVEFORMATEX f;
    if (!isPcm16(mt, f)) return DMO_E_TYPE_NOT_ACCEPTED;
    if (other && (other->nChannels != f.nChannels || other->nSamplesPerSec != f.nSamplesPerSec)) return DMO_E_TYPE_NOT_ACCEPTED;
    if (flags & DMO_SET_TYPEF_TEST_ONLY) return S_OK;
    format = f;
    set = true;
    return S_OK;
  }

  Kind kind_;
  LONG refs_ = 1;
  bool inSet_ = false, outSet_ = false;
  WAVEFORMATEX in_ = {}, out_ = {};
  std::vector<BYTE> pending_;
  float gain_ = 0.5f;
};

using Factory = StaticFactory<TestDmo, Kind>;

Factory gFactories[] = {Factory(Kind::InPlace), Factory(Kind::Streamed), Factory(Kind::Failing), Factory(Kind::Faulting),
                        Factory(Kind::Gain), Factory(Kind::FaultingPage)};

bool setString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  HKEY key;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return false;
  const LONG r = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

}  // namespace

void testDmoObjectCreated() { InterlockedIncrement(&gObjects); }
void testDmoObjectGone() { InterlockedDecrement(&gObjects); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gModule = instance;
  return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  for (size_t i = 0; i < sizeof kClasses / sizeof kClasses[0]; ++i)
    if (IsEqualCLSID(clsid, *kClasses[i].clsid)) return gFactories[i].QueryInterface(iid, out);
  if (IClassFactory* page = testPageFactory(clsid)) return page->QueryInterface(iid, out);
  if (out) *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return gObjects == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT WINAPI DllRegisterServer() {
  wchar_t path[MAX_PATH];
  if (!GetModuleFileNameW(gModule, path, MAX_PATH)) return E_FAIL;
  DMO_PARTIAL_MEDIATYPE pcm = {MEDIATYPE_Audio, MEDIASUBTYPE_PCM};
  for (const ClassRow& c : kClasses) {
    const std::wstring key = std::wstring(L"CLSID\\") + c.key;
    if (!setString(HKEY_CLASSES_ROOT, key, nullptr, c.name) ||
        !setString(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", nullptr, path) ||
        !setString(HKEY_CLASSES_ROOT, key + L"\\InprocServer32", L"ThreadingModel", L"Both"))
      return SELFREG_E_CLASS;
    if (FAILED(DMORegister(c.name, *c.clsid, DMOCATEGORY_AUDIO_EFFECT, 0, 1, &pcm, 1, &pcm))) return SELFREG_E_CLASS;
  }
  // The property pages: plain in-process classes, not media objects.
  for (const auto& [key, name] : kPageClasses) {
    const std::wstring page = std::wstring(L"CLSID\\") + key;
    if (!setString(HKEY_CLASSES_ROOT, page, nullptr, name) ||
        !setString(HKEY_CLASSES_ROOT, page + L"\\InprocServer32", nullptr, path) ||
        !setString(HKEY_CLASSES_ROOT, page + L"\\InprocServer32", L"ThreadingModel", L"Apartment"))
      return SELFREG_E_CLASS;
  }
  return S_OK;
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
  for (const ClassRow& c : kClasses) {
    DMOUnregister(*c.clsid, DMOCATEGORY_AUDIO_EFFECT);
    const std::wstring key = std::wstring(L"CLSID\\") + c.key;
    RegDeleteKeyW(HKEY_CLASSES_ROOT, (key + L"\\InprocServer32").c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
  }
  for (const auto& [key, name] : kPageClasses) {
    const std::wstring page = std::wstring(L"CLSID\\") + key;
    RegDeleteKeyW(HKEY_CLASSES_ROOT, (page + L"\\InprocServer32").c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, page.c_str());
  }
  return S_OK;
}
