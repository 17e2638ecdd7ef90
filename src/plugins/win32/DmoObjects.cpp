#include "plugins/win32/DmoObjects.h"

#include <mmreg.h>
#include <mmsystem.h>
#include <dmo.h>
#include <ocidl.h>
#include <olectl.h>
#include <uuids.h>

#include "core/win32/WideText.h"
#include "formats/win32/ComScope.h"
#include "plugins/win32/MemoryMediaBuffer.h"

namespace tv {

namespace {

constexpr const wchar_t* kPropertyFrameTitle = L"property Sheet";

// A media object behind IDmo. Every HRESULT that reports failure fails the call; S_FALSE from
// ProcessOutput means "nothing to give" and is no failure.
class ComDmo final : public IDmo {
 public:
  explicit ComDmo(IMediaObject* object) : object_(object) {
    object_->AddRef();
    object_->QueryInterface(IID_IMediaObjectInPlace, inPlace_.outVoid());
  }
  ~ComDmo() override { object_->Release(); }

  IMediaObject* object() const { return object_; }

  bool prepare(const DmoPcmType& type) override {
    // What an earlier run left in the object (tails, an input it still holds) goes first; then the
    // types are set afresh, so a run at another rate or channel count gets the right ones.
    object_->Flush();
    object_->SetInputType(0, nullptr, DMO_SET_TYPEF_CLEAR);
    object_->SetOutputType(0, nullptr, DMO_SET_TYPEF_CLEAR);
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = type.channels;
    format.nSamplesPerSec = type.samplesPerSecond;
    format.nAvgBytesPerSec = type.averageBytesPerSecond;
    format.nBlockAlign = type.blockAlign;
    format.wBitsPerSample = type.bitsPerSample;
    DMO_MEDIA_TYPE mt = {};
    mt.majortype = MEDIATYPE_Audio;
    mt.subtype = MEDIASUBTYPE_PCM;
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = type.blockAlign;
    mt.formattype = FORMAT_WaveFormatEx;
    mt.cbFormat = sizeof format;
    mt.pbFormat = reinterpret_cast<BYTE*>(&format);
    if (FAILED(object_->SetInputType(0, &mt, 0))) return false;
    if (FAILED(object_->SetOutputType(0, &mt, 0))) return false;
    return SUCCEEDED(object_->AllocateStreamingResources());
  }
  bool hasInPlace() const override { return static_cast<bool>(inPlace_); }
  bool processInPlace(uint8_t* data, size_t bytes) override {
    return SUCCEEDED(inPlace_->Process(static_cast<ULONG>(bytes), data, 0, DMO_INPLACE_NORMAL));
  }
  bool processInput(const uint8_t* data, size_t bytes) override {
    MemoryMediaBuffer buffer;
    const DWORD n = static_cast<DWORD>(bytes);
    buffer.point(const_cast<BYTE*>(data), n, n);
    return SUCCEEDED(object_->ProcessInput(0, &buffer, 0, 0, 0));
  }
  bool processOutput(uint8_t* out, size_t capacity, size_t& produced, bool& incomplete) override {
    MemoryMediaBuffer buffer;
    buffer.point(out, static_cast<DWORD>(capacity), 0);
    DMO_OUTPUT_DATA_BUFFER slot = {};
    slot.pBuffer = &buffer;
    DWORD status = 0;
    const HRESULT hr = object_->ProcessOutput(0, 1, &slot, &status);
    if (FAILED(hr)) return false;
    produced = hr == S_FALSE ? 0 : buffer.length();
    incomplete = hr != S_FALSE && (slot.dwStatus & DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE) != 0;
    return true;
  }

 private:
  IMediaObject* object_;
  ComPtr<IMediaObjectInPlace> inPlace_;
};

// What a class that could not be created gives: every run fails at its start.
class UnavailableDmo final : public IDmo {
 public:
  bool prepare(const DmoPcmType&) override { return false; }
  bool hasInPlace() const override { return false; }
  bool processInPlace(uint8_t*, size_t) override { return false; }
  bool processInput(const uint8_t*, size_t) override { return false; }
  bool processOutput(uint8_t*, size_t, size_t&, bool&) override { return false; }
};

}  // namespace

std::vector<DmoClass> listAudioEffectObjects() {
  ComScope com;
  std::vector<DmoClass> out;
  ComPtr<IEnumDMO> classes;
  if (FAILED(DMOEnum(DMOCATEGORY_AUDIO_EFFECT, DMO_ENUMF_INCLUDE_KEYED, 0, nullptr, 0, nullptr, classes.out())) || !classes)
    return out;
  for (;;) {
    CLSID clsid;
    WCHAR* name = nullptr;
    DWORD fetched = 0;
    if (classes->Next(1, &clsid, &name, &fetched) != S_OK || fetched != 1) break;
    out.push_back({name ? narrow(std::wstring(name)) : std::string(), clsid});
    if (name) CoTaskMemFree(name);
  }
  return out;
}

struct DmoInstances::Entry {
  CLSID clsid;
  std::unique_ptr<ComDmo> dmo;
};

DmoInstances::DmoInstances() = default;
DmoInstances::~DmoInstances() = default;

IDmo& DmoInstances::object(const CLSID& clsid) {
  for (const auto& e : entries_)
    if (IsEqualCLSID(e->clsid, clsid)) return *e->dmo;
  ComPtr<IMediaObject> created;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IMediaObject, created.outVoid())) ||
      !created) {
    static UnavailableDmo unavailable;
    return unavailable;
  }
  auto entry = std::make_unique<Entry>();
  entry->clsid = clsid;
  entry->dmo = std::make_unique<ComDmo>(created.get());
  entries_.push_back(std::move(entry));
  return *entries_.back()->dmo;
}

bool DmoInstances::showProperties(HWND owner, const CLSID& clsid) {
  object(clsid);
  ComDmo* dmo = nullptr;
  for (const auto& e : entries_)
    if (IsEqualCLSID(e->clsid, clsid)) dmo = e->dmo.get();
  if (!dmo) return false;
  ComPtr<ISpecifyPropertyPages> pages;
  if (FAILED(dmo->object()->QueryInterface(IID_ISpecifyPropertyPages, pages.outVoid())) || !pages) return false;
  CAUUID ids = {};
  if (FAILED(pages->GetPages(&ids))) return false;
  bool shown = false;
  if (ids.cElems > 0) {
    IUnknown* objects[] = {dmo->object()};
    shown = SUCCEEDED(OleCreatePropertyFrame(owner, 0, 0, kPropertyFrameTitle, 1, objects, ids.cElems, ids.pElems, 0, 0, nullptr));
  }
  CoTaskMemFree(ids.pElems);
  return shown;
}

size_t DmoInstances::size() const { return entries_.size(); }

DmoInstances& editorDmoInstances() {
  static DmoInstances instances;
  return instances;
}

}  // namespace tv
